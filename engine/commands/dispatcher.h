// The command dispatcher: runs one expanded command line for one directory
// entry, through a built-in command when one takes it, else by starting the
// program directly (never through a command interpreter).
#pragma once

#include <string>
#include <vector>

class TARMEMBER;
struct dta;

// Kinds of directory entry, from the search record.
constexpr int ENTRY_FILE = 1;        // not a directory
constexpr int ENTRY_DIR_FIRST = 2;   // a directory before its contents
constexpr int ENTRY_DIR_SECOND = 3;  // a directory again after its contents
// A null record is taken as a file.
int entry_kind(const dta* record);

// Bits of a built-in's kind mask.
constexpr unsigned KIND_MASK_FILE = 4;
constexpr unsigned KIND_MASK_DIR_SECOND = 2;
constexpr unsigned KIND_MASK_DIR_FIRST = 1;
bool kind_allowed(unsigned mask, int kind);

struct BuiltinCommand {
    const char* name;
    int (*routine)(int count, char** words);
    unsigned kind_mask;
};
// chtime (files), rm (files, directories after their contents), touch (files).
// A line whose first word begins with a row's name belongs to that row.
const BuiltinCommand* find_builtin(const char* first_word);

// The names the DOS command interpreter carries inside itself. They cannot be
// started as programs where no such program exists.
bool is_interpreter_command(const char* word);

// The member record of the file a command runs for: chtime reads its time.
void set_command_member(TARMEMBER* member);
TARMEMBER* command_member();

// Runs the words for the entry. With verbose on, "[cmd] LINE" is printed
// first. Returns 0 when the command ran (or a built-in took the line);
// non-zero when the program could not be started, which is reported with
// the program's name and counted: every later file would fail the same way.
// A program's own exit status does not end the run; a failure is counted.
int run_command_words(const std::vector<std::string>& words, const dta* record);
// Programs that could not be started in this run (start_failures of the
// run state).
int command_start_failures();
// Commands that ran and ended with a failure status (a program's non-zero
// exit, a built-in that failed on a file).
int command_exit_failures();

// The same for a command line, split into words as the command line
// splitting rules say.
int run_command(const char* line, const dta* record);
