// The console that serves the engine when no host is registered (and the
// allocation check always): output with con_printf, answers with input_line.
// The program chooses where it goes by installing a backend; the default one
// is the terminal (standard output and standard input).
#pragma once

#include "core/output.h"

class ConsoleBackend {
public:
    virtual ~ConsoleBackend() = default;
    virtual int write(const char* text) = 0;
    // Reads one line (at most 255 characters, no new line) into answer
    // (256 bytes); an empty answer when nothing can be read.
    virtual char* read_line(char* answer) = 0;
};

// Installs a backend (null restores the terminal); returns the previous one.
ConsoleBackend* set_console_backend(ConsoleBackend* backend);

int con_write(const char* text);
int con_printf(const char* format, ...) QX_PRINTF(1, 2);
char* input_line(char* answer);
