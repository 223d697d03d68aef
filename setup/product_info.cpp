/*
 * Writes a product's description as key=value lines, reads such lines back, and derives from the
 * result the texts that the dialogs and the shortcut use. use_product puts a new set of texts and
 * the named flag into two function-local statics, which product_texts and product_is_named then
 * read. Until it is called they hold the defaults. product_texts returns a reference to that one
 * shared object, so a later use_product changes the strings under whoever still holds it.
 */
#include "product_info.h"

#include <sstream>

#include "setup_texts.h"

namespace {

ProductTexts& current() {
    static ProductTexts texts = texts_for(ProductInfo{});
    return texts;
}

bool& named() {
    static bool is_named = false;
    return is_named;
}

// A name shown in a file name: the characters no file system takes go.
std::string file_safe(const std::string& name) {
    std::string out;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The unsigned value keeps bytes from 0x80 up, such as UTF-8 letters, which a signed char
        // would put below 0x20. "A/B: C" comes out as "AB C".
        if (u < 0x20 || std::string("\\/:*?\"<>|").find(c) != std::string::npos) continue;
        out += c;
    }
    return out.empty() ? "Product" : out;
}

}  // namespace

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
    // i runs one past the end so that the last part is checked too: "a/.." is refused, while
    // "a..b" passes because only a whole part counts.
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
    // Filled apart from info, so a refused description leaves the caller's product as it was.
    ProductInfo parsed;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // The first '=' splits, so "name=A=B" gives the value "A=B". A line without one is
        // skipped, and a repeated key keeps its last value.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // Keys we do not know come from a newer builder: passed over.
        if (key == "name") parsed.name = value;
        else if (key == "shortcut") parsed.shortcut = value;
        else if (key == "register") parsed.library = value;
        else if (key == "dir") parsed.default_dir = value;
        else if (key == "icon") parsed.icon = value;
    }
    if (parsed.name.empty()) {
        why = "the product has no name";
        return false;
    }
    // An empty value means the item is absent. is_inner_path would refuse it, so it is let through
    // before that call.
    for (const std::string* p : {&parsed.shortcut, &parsed.library, &parsed.icon}) {
        if (!p->empty() && !is_inner_path(*p)) {
            why = "'" + *p + "' is not inside the installation directory";
            return false;
        }
    }
    info = parsed;
    return true;
}

ProductTexts texts_for(const ProductInfo& info) {
    ProductTexts t;
    // Without a name the other fields of info are ignored, and icon and default_dir stay empty.
    if (info.name.empty()) {
        t.caption = SETUP_CAPTION;
        t.welcome = WELCOME_TEXT;
        t.select = SELECT_TEXT;
        t.done_headline = DONE_HEADLINE;
        t.done_detail = DONE_DETAIL;
        t.failed_headline = FAILED_HEADLINE;
        t.failed_detail = FAILED_DETAIL;
        t.link_name = LINK_NAME;
        t.target = TARGET_NAME;
        t.description = LINK_DESCRIPTION;
        t.library = LIBRARY_NAME;
        t.product = "VEXLOR";
        return t;
    }
    const std::string& n = info.name;
    t.caption = n + " Setup";
    t.welcome = "Welcome to the setup program of " + n + ". This program will install " + n +
                " on your computer.";
    t.select = "Please select the directory to install " + n + ":";
    t.done_headline = "The installation of " + n + " is complete!";
    // The %s stays in the text until format_with_directory puts the directory there.
    t.done_detail = n + " is installed in \"%s\".";
    t.failed_headline = "The installation of " + n + " did not complete!";
    t.failed_detail = "Some files could not be installed in \"%s\". Please run the setup program again.";
    t.link_name = file_safe(n) + ".lnk";
    t.target = info.shortcut;
    t.description = n;
    t.library = info.library;
    t.icon = info.icon;
    t.default_dir = info.default_dir;
    t.product = n;
    return t;
}

const ProductTexts& product_texts() { return current(); }
void use_product(const ProductInfo& info) {
    current() = texts_for(info);
    named() = !info.name.empty();
}

bool product_is_named() { return named(); }
