/*
 * Turns a ProductInfo into "key=value" lines and back. The writer leaves out the library,
 * directory and icon when empty, and the parser reads a missing key as an empty field. Parsed
 * paths go through is_inner_path before the caller's struct is touched.
 */
#include "archive/product_description.h"

#include <sstream>

std::string product_description(const ProductInfo& info) {
    std::string text = "name=" + info.name + "\n";
    text += "shortcut=" + info.shortcut + "\n";
    if (!info.library.empty()) text += "register=" + info.library + "\n";
    if (!info.default_dir.empty()) text += "dir=" + info.default_dir + "\n";
    if (!info.icon.empty()) text += "icon=" + info.icon + "\n";
    return text;
}

bool is_inner_path(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
    if (path.size() >= 2 && path[1] == ':') return false;
    std::string part;
    // Runs one step past the end, because the last part has no separator after it: in "a/.." the
    // ".." is only compared at i == path.size().
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (part == "..") return false;
            part.clear();
        } else {
            part += path[i];
        }
    }
    return true;
}

bool parse_product_description(const std::string& text, ProductInfo& info, std::string& why) {
    ProductInfo parsed;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Splits at the first '=', so a value may hold more of them: "dir=a=b" gives "a=b". Of a
        // repeated key the last line wins.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // Keys we do not know come from a newer builder: passed over.
        if (key == "name")
            parsed.name = value;
        else if (key == "shortcut")
            parsed.shortcut = value;
        else if (key == "register")
            parsed.library = value;
        else if (key == "dir")
            parsed.default_dir = value;
        else if (key == "icon")
            parsed.icon = value;
    }
    if (parsed.name.empty()) {
        why = "the product has no name";
        return false;
    }
    // default_dir is not checked here and may be absolute.
    for (const std::string* p : {&parsed.shortcut, &parsed.library, &parsed.icon}) {
        if (!p->empty() && !is_inner_path(*p)) {
            why = "'" + *p + "' is not inside the installation directory";
            return false;
        }
    }
    // Assigned only after every check, so a refused description leaves info as it was.
    info = parsed;
    return true;
}
