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
    return text;
}

std::string desktop_file_name(const std::string& link_name) {
    const std::string lnk = ".lnk";
    std::string base = link_name;
    if (base.size() >= lnk.size() && base.compare(base.size() - lnk.size(), lnk.size(), lnk) == 0)
        base.resize(base.size() - lnk.size());
    return base + ".desktop";
}
