// Reading answers in the terminal form: lines of text, and a choice among
// the buttons of a dialog or message box.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct PromptButton {
    const char* label;  // the button's text, "&" before its key letter
    int result;
};

// One line without its end; false at the end of input with nothing read.
bool read_terminal_line(FILE* in, std::string& line);

// "&Continue" as "[C]ontinue"; a label without "&" gets its first letter.
std::string button_prompt_label(const char* label);

// Asks until an answer names a button (its key letter or its whole label,
// in either case). An empty answer picks fallback when that is not -1.
// Returns the button's result, or at_end at the end of input.
int choose_button(FILE* in, FILE* out, const std::vector<PromptButton>& buttons, int fallback, int at_end);

// The text with every control character but new line and tab shown as "?",
// so that names from an archive cannot drive the terminal.
std::string terminal_safe(const std::string& text);
