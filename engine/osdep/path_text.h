// Small tests and cuts of path text that path qualification and extraction
// rest on. Cuts work in place and never lengthen the text.
#pragma once

// Cuts path in place to its directory part (a\b\c.txt -> a\b, \x -> "").
void path_only(char* path);
// 1 when path has an empty name part (ends in a separator, "." or ".."), else 0.
int pathnameisdir(const char* path);
// Removes one trailing separator.
void strip_trailing_separator(char* path);
// 1 when the text after the last "." of path equals ext, whatever the case;
// out (PATH_BUF bytes or null) receives the path's extension in upper case.
int has_extension(const char* path, const char* ext, char* out);
