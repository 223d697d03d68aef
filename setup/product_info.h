// The product an installer carries. A setup executable built with a name
// (qxeng sfx --name) holds a small description member in its payload; the
// setup program reads it, never installs it, and speaks of that product in
// its captions and texts, makes its shortcut and registers its library.
// Without one, every text is the VEXLOR one.
#pragma once

#include <string>

// The description member's name inside the payload.
constexpr const char* PRODUCT_MEMBER = ".setup-product";

struct ProductInfo {
    std::string name;      // empty: the VEXLOR product
    std::string shortcut;  // the shortcut's target, relative to the installation
    std::string library;   // the library to register, relative; may be empty
    std::string default_dir;
    std::string icon;      // relative path of the desktop entry's icon; may be empty
};

// The description's text: one "key=value" a line.
std::string product_description(const ProductInfo& info);
// Parses a description. False (with why) when it is not one: a value that
// names a file outside the installation directory is refused.
bool parse_product_description(const std::string& text, ProductInfo& info, std::string& why);
// A path inside the installation directory: relative, without "..".
bool is_inner_path(const std::string& path);

// Everything the flow and the dialogs say or name for the product.
struct ProductTexts {
    std::string caption;
    std::string welcome;
    std::string select;
    std::string done_headline, done_detail;      // detail: "%s" is the directory
    std::string failed_headline, failed_detail;  // likewise
    std::string link_name;    // "Vexlor.lnk"
    std::string target;       // "vrdriv.exe"
    std::string description;  // "VEXLOR"
    std::string library;      // "vexlor.dll"
    std::string icon;
    std::string default_dir;
    std::string product;      // the product's name in questions and logs
};

ProductTexts texts_for(const ProductInfo& info);
// The texts of the product of this run; the VEXLOR ones until set.
const ProductTexts& product_texts();
void use_product(const ProductInfo& info);
// Whether the product of this run has a name of its own (not VEXLOR).
bool product_is_named();
