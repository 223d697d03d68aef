/*
 * Holds what an installation created and converts it to and from lines of tab-separated text.
 * Saving builds the whole text and hands it over in one piece; loading parses it through the same
 * add methods an installation can use, so duplicates collapse there too. The lists are public and
 * can change without the path indexes knowing, so an index hit counts only once the entry at that
 * position is seen to match.
 */
#include "install_record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "osdep/whole_writes.h"

namespace fs = std::filesystem;

namespace {

// A path goes on one line between tabs: control characters and "%" are
// written as %XX (append_escaped).
bool needs_escape(char c) {
    // As a signed char, a byte of 0x80 or more would be negative and pass for a control character;
    // unsigned, UTF-8 names stay as they are.
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || c == '%' || u == 0x7f;
}

// Appends s to out as escaped gives it.
void append_escaped(std::string& out, const std::string& s) {
    size_t plain = 0;
    while (plain < s.size() && !needs_escape(s[plain])) ++plain;
    // The part before the first special character is copied at once; a path without any is
    // finished here.
    out.append(s, 0, plain);
    for (size_t i = plain; i < s.size(); ++i) {
        const char c = s[i];
        const unsigned char u = static_cast<unsigned char>(c);
        if (needs_escape(c)) {
            char hex[4];
            // A tab becomes %09 and a percent sign %25. The four bytes hold the sign, two digits
            // and the end.
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
}

std::string escaped(const std::string& s) {
    std::string out;
    append_escaped(out, s);
    return out;
}

std::string unescaped(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must be there: "%41" gives "A", while a cut "%4" at the end is copied as it
        // stands.
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::string part;
    // getline yields no empty field after a last tab: "dir" and a tab give one field, not two.
    // Empty fields in the middle are kept.
    std::istringstream in(line);
    while (std::getline(in, part, '\t')) out.push_back(part);
    return out;
}

}  // namespace

bool InstallRecord::has_file(const std::string& path) const {
    const auto at = index_.find(path);
    return at != index_.end() && at->second < files.size() && files[at->second].path == path;
}

void InstallRecord::add_file(const RecordedFile& file) {
    const auto at = index_.find(file.path);
    if (at != index_.end() && at->second < files.size() && files[at->second].path == file.path) {
        // A path recorded again takes its old place with the new size and time, so the list never
        // gains a second entry here.
        files[at->second] = file;
        return;
    }
    index_[file.path] = files.size();
    files.push_back(file);
}

void InstallRecord::add_directory(const std::string& path) {
    // Should the list have changed behind the index, the index is made anew.
    if (dir_indexed_ != directories.size()) {
        dir_index_.clear();
        // emplace keeps the first position when the list holds a path twice.
        for (size_t i = 0; i < directories.size(); ++i) dir_index_.emplace(directories[i], i);
        dir_indexed_ = directories.size();
    }
    const auto at = dir_index_.find(path);
    // Comparing the entry itself catches a list that was changed but kept its length, which the
    // count above cannot notice.
    if (at != dir_index_.end() && at->second < directories.size() && directories[at->second] == path) return;
    dir_index_[path] = directories.size();
    directories.push_back(path);
    dir_indexed_ = directories.size();
}

std::string InstallRecord::text() const {
    std::string t = "# setup record 1\n";
    // The installation directory itself is ".": an empty field would not
    // read back.
    for (const std::string& d : directories) t += "dir\t" + (d.empty() ? "." : escaped(d)) + "\n";
    // A record of a large product is made in one piece.
    size_t length = 0;
    // The 48 is an allowance for the tag, numbers and separators; it only sizes the reservation,
    // so a longer line still fits.
    for (const RecordedFile& f : files) length += f.path.size() + 48;
    t.reserve(t.size() + length);
    // A 64-bit number takes at most 20 characters, so the tag, two numbers and the tabs need 47
    // and the end.
    char numbers[64];
    for (const RecordedFile& f : files) {
        std::snprintf(numbers, sizeof numbers, "file\t%lld\t%lld\t", static_cast<long long>(f.size),
                      static_cast<long long>(f.mtime));
        t += numbers;
        append_escaped(t, f.path);
        t += '\n';
    }
    // Empty values get no line, and parse leaves them empty in turn.
    if (!shortcut.empty()) t += "shortcut\t" + escaped(shortcut) + "\n";
    if (!library.empty()) t += "register\t" + escaped(library) + "\n";
    if (!uninstall_key.empty()) t += "uninstall-key\t" + escaped(uninstall_key) + "\n";
    if (!product.empty()) t += "product\t" + escaped(product) + "\n";
    return t;
}

InstallRecord InstallRecord::parse(const std::string& text) {
    InstallRecord r;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Lines ending in CR LF are accepted; a carriage return within a path is written as %0D
        // and is not touched.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> f = fields(line);
        // A line counts only with a known tag and the exact number of fields; others, the heading
        // among them, are passed over. The fields "file", "12", "99", "a%09b" give size 12, time
        // 99 and a path with a tab in it.
        if (f.size() == 2 && f[0] == "dir")
            r.add_directory(f[1] == "." ? "" : unescaped(f[1]));
        else if (f.size() == 4 && f[0] == "file")
            r.add_file({unescaped(f[3]), std::strtoll(f[1].c_str(), nullptr, 10),
                        std::strtoll(f[2].c_str(), nullptr, 10)});
        else if (f.size() == 2 && f[0] == "shortcut")
            r.shortcut = unescaped(f[1]);
        else if (f.size() == 2 && f[0] == "register")
            r.library = unescaped(f[1]);
        else if (f.size() == 2 && f[0] == "uninstall-key")
            r.uninstall_key = unescaped(f[1]);
        else if (f.size() == 2 && f[0] == "product")
            r.product = unescaped(f[1]);
    }
    return r;
}

std::string record_path(const std::string& directory) { return (fs::path(directory) / RECORD_NAME).string(); }

bool load_record(const std::string& directory, InstallRecord& record) {
    std::ifstream in(record_path(directory), std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    // Assigned only once the file has been opened, so a missing record leaves the caller's object
    // unchanged.
    record = InstallRecord::parse(text.str());
    return true;
}

bool save_record(const std::string& directory, const InstallRecord& record, std::string* reason) {
    // Written under a fresh name made for it, never through whatever holds
    // a name chosen in advance (a link there would have the record written
    // over the file it leads to), and renamed into place once complete.
    const std::string text = record.text();
    const int err = replace_contents(record_path(directory).c_str(), text.data(), text.size());
    if (err != 0 && reason) *reason = std::strerror(err);
    return err == 0;
}
