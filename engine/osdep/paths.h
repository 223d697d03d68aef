// Path text: joining, splitting, separators, current-directory segments,
// wildcard patterns, command words and the command shell. All routines work
// in place on NUL-terminated buffers and allocate nothing. Both "\" and "/"
// separate; a separator the engine adds is PATH_SEP.
#pragma once

#include <cstddef>

#include "osdep/platform.h"

// Appends name to dir (a buffer of cap bytes). Returns 0, or -1 when the
// result would not fit (dir is then unchanged).
int join_path(char* dir, const char* name, size_t cap = PATH_BUF);
// Splits path into its directory and name (either output may be null);
// outputs must be at least as large as the path. A name "." or ".." is
// joined to the directory and the name left empty.
int dirsplit(const char* path, char* dir, char* name);
int is_path_separator(int c);
int remove_dot_segments(char* path);
// Case-insensitive match of name against a pattern of "*" and "?".
int wildcard_match(const char* pattern, const char* name);
int has_wildcards(const char* text);
// Splits line in place into at most max_words - 1 words; words[count] is an
// empty entry. Returns the count.
int split_command_line(char** words, size_t max_words, char* line);
// Runs the command interpreter and waits for it.
void run_shell();
// 1 when the standard input is a terminal.
int stdin_is_terminal();
// 1 when the standard output is a terminal.
int stdout_is_terminal();
// 1 when the standard error is a terminal (where a progress display may go).
int stderr_is_terminal();
// The terminal itself, opened for reading answers when the standard input
// carries data (an archive read from "-"): /dev/tty, or CONIN$ on Windows.
// Null when the process has no terminal.
void* open_terminal_input();
// Puts a standard stream (stdin or stdout) into binary mode: an archive read
// from or written to it must pass byte for byte (Windows would otherwise
// turn line ends around). Nothing to do on POSIX.
void use_binary_mode(void* stream);
