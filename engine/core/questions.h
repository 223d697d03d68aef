// The three kinds of question the engine asks, and the console line reader
// behind them when no host is registered.
#pragma once

#include <cstdint>

constexpr int ANSWER_SIZE = 256;

// Empties answer (ANSWER_SIZE bytes), then prints the question and reads one
// line; an answer starting with "!" runs the command shell and asks again.
char* get_answer(const char* question, char* answer);
// "[y/N]" (or "[y/a/N]" with all_word): 1 for yes (or all given), else 0.
int ask_confirm(const char* question, int32_t* all_word);
// "[(y)/n/Y/N]" or "[y/(n)/Y/N]": updates the policy word, returns its yes bit.
int ask_policy(const char* question, int32_t* policy, int default_yes);
// 1 when the user answers "." (gives up), else 0.
int ask_cancel(const char* question);
