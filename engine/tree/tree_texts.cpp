// The right part of a tree line: the counts text and the date range text.
#include <cstdio>
#include <ctime>
#include <string>

#include "osdep/local_time.h"
#include "tree/tree_node.h"

namespace {

// The abbreviations asctime writes.
constexpr const char* WEEKDAYS[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Short years are written with two digits: the years from 2000 read "00",
// "01", ... rather than "100", "101".
int short_year(const std::tm& t) { return (t.tm_year + 1900) % 100; }

}  // namespace

std::string with_commas(int64_t value) {
    const bool negative = value < 0;
    // Negating as unsigned keeps INT64_MIN defined, whose magnitude does not fit int64_t.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: "1234567" gets one at i = 1
        // and i = 4, giving "1,234,567".
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

int TREENODE::count_text(std::string* text) const {
    text->clear();
    // In a file node files holds a time, not a count, so only directories get this text.
    if (!is_dir() || files == 0) return 0;
    const std::string number = std::to_string(files);
    *text = " " + number + " file" + (files > 1 ? "s" : "");
    // The two differ once printing has added the subtree's bytes to bytes; the directory's own
    // share is then shown too.
    if (own_bytes != bytes) *text += " " + with_commas(own_bytes) + " bytes";
    // The number and a blank on each side: 12 files give 4, which place_right subtracts so that
    // the word "file" starts at its count column.
    return static_cast<int>(number.size()) + 2;
}

std::string TREENODE::date_text() const {
    if (is_dir() && files > 1 && newest == oldest) return " No activity.";
    // Leaves before TREE_NO_OLDEST, the start value of oldest, could be converted as a time.
    if (is_dir() && (!children || children->list_files() < 1) && files < 1) return "";
    // A file's single time serves as both ends, so it takes the one-day form below.
    const int64_t first = is_dir() ? oldest : files;
    const int64_t last = is_dir() ? newest : files;
    std::tm a, b;
    if (!local_time(first, &a) || !local_time(last, &b)) return "";
    char text[96];
    // The form shortens with what both ends share: " Tue Mar 5 2024" for one day, " Mar 5-9 24"
    // within a month, " 3/5-4/9/24" within a year, else " 12/30/99-1/2/00".
    if (a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday) {
        std::snprintf(text, sizeof text, " %s %s %d %d", WEEKDAYS[a.tm_wday % 7], MONTHS[a.tm_mon % 12],
                      a.tm_mday, a.tm_year + 1900);
    } else if (a.tm_year == b.tm_year && a.tm_mon == b.tm_mon) {
        std::snprintf(text, sizeof text, " %s %d-%d %02d", MONTHS[a.tm_mon % 12], a.tm_mday, b.tm_mday,
                      short_year(a));
    } else if (a.tm_year == b.tm_year) {
        std::snprintf(text, sizeof text, " %d/%d-%d/%d/%02d", a.tm_mon + 1, a.tm_mday, b.tm_mon + 1,
                      b.tm_mday, short_year(a));
    } else {
        std::snprintf(text, sizeof text, " %d/%d/%02d-%d/%d/%02d", a.tm_mon + 1, a.tm_mday, short_year(a),
                      b.tm_mon + 1, b.tm_mday, short_year(b));
    }
    return text;
}
