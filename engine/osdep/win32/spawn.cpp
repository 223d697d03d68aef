#include "osdep/spawn.h"

#include <windows.h>

#include <cerrno>

namespace {

// Quotes one argument so that the program's runtime splits it back into
// exactly this word: blanks and quotes inside are kept, backslashes before a
// quote are doubled.
void append_quoted(std::string& line, const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += word;
        return;
    }
    line += '"';
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            line.append(backslashes * 2 + 1, '\\');
        else
            line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return ENOENT;
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_BAD_EXE_FORMAT: return ENOEXEC;
        default: return EINVAL;
    }
}

}  // namespace

int spawn_and_wait(const std::vector<std::string>& words, int* exit_status) {
    if (words.empty() || words[0].empty()) return ENOENT;
    std::string line;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) line += ' ';
        append_quoted(line, words[i]);
    }
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    // No application name: the system finds the program on the PATH from the
    // first (quoted) word; no command interpreter is involved.
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return errno_of(GetLastError());
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (exit_status) *exit_status = static_cast<int>(code);
    return 0;
}
