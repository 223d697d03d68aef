// Starting a program directly from its argument words, with no command
// interpreter in between: a word is handed to the program exactly as it
// stands, whatever characters (";", "$(...)", quotes, blanks) it holds.
#pragma once

#include <string>
#include <vector>

// Runs words[0] with words as its argument vector and waits for it to end.
// A program name without a separator is looked up on the PATH. Returns 0
// when the program ran (its exit status, or 128 + the signal that ended it,
// goes to *exit_status), else the errno of the failure to start it
// (ENOENT when there is no such program).
int spawn_and_wait(const std::vector<std::string>& words, int* exit_status);
