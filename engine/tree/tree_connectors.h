// The connector texts of the tree listing and the width of printed text.
#pragma once

#include <string>

// Each text is four columns wide on screen.
struct TreeConnectors {
    const char* continuation;  // an ancestor with siblings still to come
    const char* middle;        // a child with siblings after it
    const char* last;          // the last child of its list
};
constexpr const char* TREE_NO_CONTINUATION = "    ";
constexpr int TREE_CONNECTOR_WIDTH = 4;

// Standard output redirected to a file: plain ASCII ("|   ", "+---",
// "\---"), so the file reads the same anywhere. Otherwise line drawing:
// UTF-8 (│ ├ └ ─) under a UTF-8 locale, else the code page 437 bytes.
const TreeConnectors& tree_connectors();
const TreeConnectors& ascii_connectors();
const TreeConnectors& cp437_connectors();
const TreeConnectors& utf8_connectors();

// The locale of the environment (LC_ALL, else LC_CTYPE, else LANG) names
// UTF-8.
bool locale_is_utf8();

// Columns that text takes: characters under a UTF-8 locale, else bytes.
int display_width(const std::string& text);
