// Error codes of the engine and their report.
#pragma once

#include <cstdint>

enum ErrorCode : int32_t {
    ERR_NONE = 0,
    ERR_EOF = 1,
    ERR_BAD_SIGNATURE = 2,
    ERR_BAD_TAR = 3,
    ERR_UNEXPECTED_EOF = 4,
    ERR_OPEN = 5,
    ERR_WRITE = 6,
    ERR_METHOD = 7,
    ERR_INTERNAL = 8,
    ERR_CD = 9,
    ERR_OVERFLOW = 10,
    ERR_SYSTEM = 11,
    ERR_ERRNO = 12,
};
constexpr int ERROR_COUNT = 13;

// The caption under which the engine's error reports are shown.
constexpr const char* ERROR_CAPTION = "QXENG ERROR";

// The table text of an error code ("" for codes out of range).
const char* error_text(int code);

// Reports engine_state->error: nothing for 0; perror for 12; else
// "qxeng: <text> <table text>.\n" (or "qxeng: <table text>.\n") to the host as
// a notice, or printed as plain text on the console. Never clears the code.
// When the system's reason for that code was noted, it follows the table
// text: "qxeng: <text> <table text>: <reason>.\n".
int report_error(const char* text);

// Notes the system's reason (an errno value, by default the current one)
// for the failure with the given code, met just now: the report of that
// code says why, long after errno has moved on. A report uses the note once.
void note_system_reason(int32_t code, int err);
void note_system_reason(int32_t code);
// The noted reason's text when code is the code it was noted for, else "".
const char* system_reason(int32_t code);

// How many errors were reported in this run (errors_reported of the run
// state): a run that reported one did not go as asked, whatever code the
// last pass ended with.
int reported_errors();
