// Dispatch of one command line: built-ins by their exact name and entry kind, any
// other command started directly with its words.
#include "commands/dispatcher.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands/builtins.h"
#include "commands/command_template.h"
#include "commands/option_parser.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/printable.h"
#include "osdep/dir_search.h"
#include "osdep/file_attrs.h"
#include "osdep/spawn.h"

namespace {

constexpr BuiltinCommand BUILTIN_COMMANDS[] = {
    {"chtime", chtime, KIND_MASK_FILE},
    {"rm", rm, KIND_MASK_FILE | KIND_MASK_DIR_SECOND},
    {"touch", touch, KIND_MASK_FILE},
};

// The list keeps "mk" (not "md") and has no "cd" or "rd", as the original
// interpreter list did.
constexpr const char* INTERPRETER_COMMANDS[] = {
    "dir",  "call",  "chcp",  "rename", "ren", "erase", "del",  "rmdir",    "type",
    "copy", "pause", "chdir", "mkdir",  "mk",  "path",  "echo", "truename",
};

TARMEMBER* current_command_member = nullptr;

bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

}  // namespace

int entry_kind(const dta* record) {
    if (!record || !(record->attr & FA_DIREC)) return ENTRY_FILE;
    return record->visit ? ENTRY_DIR_SECOND : ENTRY_DIR_FIRST;
}

bool kind_allowed(unsigned mask, int kind) {
    switch (kind) {
        case ENTRY_FILE: return mask & KIND_MASK_FILE;
        case ENTRY_DIR_SECOND: return mask & KIND_MASK_DIR_SECOND;
        case ENTRY_DIR_FIRST: return mask & KIND_MASK_DIR_FIRST;
        default: return false;
    }
}

const BuiltinCommand* find_builtin(const char* first_word) {
    for (const BuiltinCommand& row : BUILTIN_COMMANDS)
        // Only the exact word: "rmdir", "rms.sh" and "touchstone" are
        // programs of their own, and taking them for rm or touch destroys files.
        if (std::strcmp(first_word, row.name) == 0) return &row;
    return nullptr;
}

bool is_interpreter_command(const char* word) {
    for (const char* name : INTERPRETER_COMMANDS)
        if (equal_ignoring_case(word, name)) return true;
    return false;
}

int command_start_failures() { return start_failures; }
int command_exit_failures() { return command_failures; }

void set_command_member(TARMEMBER* member) { current_command_member = member; }
TARMEMBER* command_member() { return current_command_member; }

namespace {

int dispatch(const std::vector<std::string>& words, const dta* record) {
    if (words.empty()) return 0;

    if (const BuiltinCommand* row = find_builtin(words[0].c_str())) {
        // The line is the row's even when the entry is of a kind the command
        // is not meant for: then nothing at all happens.
        if (kind_allowed(row->kind_mask, entry_kind(record))) {
            std::vector<std::string> texts(words);
            std::vector<char*> table;
            for (std::string& t : texts) table.push_back(&t[0]);
            table.push_back(nullptr);
            opt_reset();
            if (row->routine(static_cast<int>(texts.size()), table.data()) != 0) ++command_failures;
        }
        return 0;
    }

    // What the engine printed so far comes before what the program prints.
    std::fflush(nullptr);
    int status = 0;
    int rc = spawn_and_wait(words, &status);
    if (rc == 0) {
        // The run goes on to the next file; its status tells of this one.
        if (status != 0) ++command_failures;
        return 0;
    }
    // Reported here, with the program's name; the engine error is left as
    // it was, so that the end of the pass does not report it a second time.
    const int saved_error = engine_state->error;
    errno = rc;
    engine_state->error = ERR_ERRNO;
    report_error(words[0].c_str());
    engine_state->error = saved_error;
    if (is_interpreter_command(words[0].c_str()))
        eng_printf(
            "'%s' is a command of the command interpreter, which is not started "
            "for each file.\n",
            words[0].c_str());
    ++start_failures;
    return 1;
}

}  // namespace

int run_command_words(const std::vector<std::string>& words, const dta* record) {
    if (engine_state->verbose) eng_list("[cmd] %s\n", printable_name(command_line_text(words)).c_str());
    return dispatch(words, record);
}

int run_command(const char* line, const dta* record) {
    if (engine_state->verbose) eng_list("[cmd] %s\n", printable_name(line).c_str());
    return dispatch(split_words(line), record);
}
