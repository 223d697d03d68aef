// The engine's own option parser, used by the built-in commands and by the
// qxeng verbs.
//
// Usage:
//
//     opt_reset();                       // before every new word table
//     int c;
//     while ((c = opt_parse(argc, argv, "t:d:v")) != -1) {
//         switch (c) {
//         case 't': use(opt_state.optarg); break;
//         case 'v': ++verbose; break;
//         case '?': ++errors; break;     // already reported (when opterr)
//         }
//     }
//     // argv[opt_state.optind] .. argv[argc - 1] are the operands.
//
// Options are marked with "-" (on Windows also "/"); several letters may
// share a word ("-amc"); an argument may be attached ("-d01-02-96",
// "-d:01-02-96") or be the next word ("-d 01-02-96"). A word "--" ends the
// options. On the first call of a parse the options and their arguments are
// moved ahead of the operands, keeping their order, so options may come after
// operands on the command line ("touch FILE -m" works like "touch -m FILE").
// The word table itself (the pointers, not the texts) is reordered.
//
// Option string: letter entries ("t:" takes an argument, "v" does not) and
// quoted long entries 'CODE SEP NAME[:]' where CODE is one character, or a
// number (decimal, 0x hexadecimal, 0 octal) when it begins with a digit;
// "'1000 level:'" declares "-level ARG" returning 1000.
//
// Errors (an undeclared option, a missing argument) set errno to EINVAL, are
// printed to the standard error stream when opterr is set, and return '?'.
#pragma once

#include <string>
#include <vector>

#include "osdep/platform.h"

// The process-wide state of the parse in progress.
struct OptState {
    int optind = 1;            // next word to look at; after -1, the first operand
    char* optarg = nullptr;    // argument of the option just returned, or null
    int opterr = 1;            // report errors when not 0
    int permuted = 0;          // the words of this parse are already reordered
    char* position = nullptr;  // inside the word being scanned, or null
    int last_code = 0;         // code of the option last matched
    std::string option_name;   // text of the option last looked at, for messages
    // "/" marks an option as "-" does: on Windows, as at the DOS prompt; on
    // POSIX a leading "/" begins an absolute path, so only "-" marks options.
    bool slash_marks = PATH_SEP == '\\';
};

extern OptState opt_state;

// Starts a new parse: optind 1, no optarg, opterr 1, not permuted.
void opt_reset();

// Returns the next option's code, '?' on an error, or -1 when no option
// remains (opt_state.optind is then the index of the first operand).
int opt_parse(int count, char** words, const char* options);

// Internal steps of opt_parse, exposed for their tests.

struct OptMatch {
    bool found = false;
    int code = 0;  // the letter, or the long entry's code
    bool takes_argument = false;
    std::string name;  // the letter or the long name
};

// Finds the entry of options that the text at position names; *next is set to
// the character after the option's name.
OptMatch opt_match(const char* options, const char* position, const char** next);

// Moves the marked words (options and their arguments) to the front, right
// after word 0, keeping their order; the operands follow in their order.
void opt_permute(int count, char** words, const std::vector<unsigned char>& marks);
