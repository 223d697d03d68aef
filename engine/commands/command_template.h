// Command templates: a command given once, expanded for every file with parts
// of the file's path.
//
//   $d  the directory part (no trailing separator except for a root)
//   $n  the name part
//   $p  the whole path
//   $r  the path without its drive and its leading separator
//   $$  a single "$"
//
// Any other "$x" is dropped, as is a "$" at the very end. A template with no
// $d, $n, $p or $r gets the path appended as one more word.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "osdep/platform.h"

// The four path parts a template can name.
struct PathParts {
    std::string d, n, p, r;
};
PathParts path_parts(const char* path);

// Expands template_text for path; *substituted (when given) is set when any
// of $d, $n, $p, $r occurred.
std::string expand_template(const char* template_text, const char* path, bool* substituted);

// Rewrites the template in buffer (cap bytes) with its expansion for path.
// Returns 1 when any of $d, $n, $p, $r was substituted, 0 when none was, and
// -1 when the expansion does not fit (the buffer is then unchanged).
int expand_command(char* buffer, const char* path, size_t cap = PATH_BUF);

// The argument words of the command for path. The template is split into
// words first and each word is expanded on its own, so that a path lands in
// exactly the words that name it, whatever blanks, quotes or other
// characters it holds. Without any substitution the path is appended as a
// word of its own. A word that begins with a substituted "-" is prefixed with
// "." and the separator (and on Windows a leading "/" becomes "\"), so that a
// file name is never taken for an option.
std::vector<std::string> expand_command_words(const char* template_text, const char* path);

// The words as one line for messages: words with blanks or quotes are put
// in double quotes.
std::string command_line_text(const std::vector<std::string>& words);

// Splits a command line into words (blanks separate, double quotes group).
std::vector<std::string> split_words(const char* line);
