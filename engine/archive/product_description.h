// The description of the product an installer carries: a small member of the
// payload that `qxeng sfx --name` writes and the setup program reads (and
// never installs). One "key=value" a line; keys a reader does not know come
// from a newer builder and are passed over.
#pragma once

#include <string>

// The description member's name inside the payload.
constexpr const char* PRODUCT_MEMBER = ".setup-product";

struct ProductInfo {
    std::string name;      // empty: the VEXLOR product
    std::string shortcut;  // the shortcut's target, relative to the installation
    std::string library;   // the library to register, relative; may be empty
    std::string default_dir;
    std::string icon;  // relative path of the desktop entry's icon; may be empty
};

// The description's text.
std::string product_description(const ProductInfo& info);
// Parses a description. False (with why) when it is not one: a value that
// names a file outside the installation directory is refused.
bool parse_product_description(const std::string& text, ProductInfo& info, std::string& why);
// A path inside the installation directory: relative, without "..".
bool is_inner_path(const std::string& path);
