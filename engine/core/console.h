// The console that serves the engine when no host is registered (and the
// allocation check always): output with con_printf, answers with input_line.
// The program chooses where it goes by installing a backend; the default one
// is the terminal: diagnostics and questions on the standard error, the data
// of a run (listings, member lines) on the standard output, answers from the
// standard input.
#pragma once

#include "core/output.h"

class ConsoleBackend {
public:
    virtual ~ConsoleBackend() = default;
    // Diagnostics and questions.
    virtual int write(const char* text) = 0;
    // Listings and member lines; a backend with one place for everything
    // takes them with the rest.
    virtual int write_data(const char* text) { return write(text); }
    // A progress display line; only shown where someone watches it.
    virtual int write_progress(const char*) { return 0; }
    // Reads one line (at most 255 characters, no new line) into answer
    // (256 bytes); an empty answer when nothing can be read.
    virtual char* read_line(char* answer) = 0;
};

// Installs a backend (null restores the terminal); returns the previous one.
ConsoleBackend* set_console_backend(ConsoleBackend* backend);

// How the terminal backend routes, set by the program before its run:
// data to the standard error when the standard output carries an archive;
// answers from the terminal itself when the standard input carries one.
void console_data_to_stderr(bool on);
void console_answers_from_terminal(bool on);
// Whether the terminal backend shows progress (the program turns it off for
// -q; it is never shown when the standard error is not a terminal).
void console_progress(bool on);
bool console_progress_shown();

int con_write(const char* text);
int con_write_data(const char* text);
int con_write_progress(const char* text);
int con_printf(const char* format, ...) QX_PRINTF(1, 2);
char* input_line(char* answer);
