#include "product_info.h"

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
        if (u < 0x20 || std::string("\\/:*?\"<>|").find(c) != std::string::npos) continue;
        out += c;
    }
    return out.empty() ? "Product" : out;
}

}  // namespace

ProductTexts texts_for(const ProductInfo& info) {
    ProductTexts t;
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
    t.welcome =
        "Welcome to the setup program of " + n + ". This program will install " + n + " on your computer.";
    t.select = "Please select the directory to install " + n + ":";
    t.done_headline = "The installation of " + n + " is complete!";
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
