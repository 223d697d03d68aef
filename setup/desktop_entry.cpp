/*
 * Builds the text of a desktop entry and later recognises entries by their lines. Each outside
 * value is escaped before it is joined into a line, and is_own_desktop_entry escapes the directory
 * the same way before comparing. A change to the escaping or to the Path line therefore has to
 * suit both sides.
 */
#include "desktop_entry.h"

std::string desktop_string(const std::string& value) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// Quoting comes first and string escaping second, so a reader undoes them in reverse. For a$b the
// quoting gives "a\$b", and desktop_string then doubles the backslash: "a\\$b".
std::string desktop_exec_argument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The string escapes apply on top of the quoting.
    return desktop_string(quoted);
}

std::string desktop_entry_text(const std::string& name, const std::string& comment, const std::string& target,
                               const std::string& directory, const std::string& icon) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + desktop_string(name) + "\n";
    text += "Comment=" + desktop_string(comment) + "\n";
    text += "Exec=" + desktop_exec_argument(target) + "\n";
    text += "Path=" + desktop_string(directory) + "\n";
    if (!icon.empty()) text += "Icon=" + desktop_string(icon) + "\n";
    text += "Terminal=false\n";
    text += std::string(DESKTOP_MARK) + "\n";
    return text;
}

const char* const DESKTOP_MARK = "X-Vexlor-Setup=true";

namespace {

// Compares whole lines, so a longer line that merely contains the text does not match. A last line
// without a line feed still counts; a carriage return before the line feed prevents a match.
bool has_line(const std::string& text, const std::string& line) {
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, end - at, line) == 0) return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

bool is_own_desktop_entry(const std::string& text, const std::string& directory) {
    if (!has_line(text, DESKTOP_MARK)) return false;
    return directory.empty() || has_line(text, "Path=" + desktop_string(directory));
}

std::string desktop_file_name(const std::string& link_name) {
    const std::string lnk = ".lnk";
    std::string base = link_name;
    // The ending is matched in lower case only: "A.LNK" becomes "A.LNK.desktop".
    if (base.size() >= lnk.size() && base.compare(base.size() - lnk.size(), lnk.size(), lnk) == 0)
        base.resize(base.size() - lnk.size());
    return base + ".desktop";
}
