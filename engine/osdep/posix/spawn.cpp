#include "osdep/spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

int spawn_and_wait(const std::vector<std::string>& words, int* exit_status) {
    if (words.empty() || words[0].empty()) return ENOENT;
    std::vector<std::string> copies(words);
    std::vector<char*> argv;
    for (std::string& w : copies) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return rc;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return errno;
    }
    // glibc reports a program that cannot be executed as exit status 127
    // of the child; there is no better way to tell, so 127 stays a status.
    if (exit_status) {
        if (WIFEXITED(status))
            *exit_status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            *exit_status = 128 + WTERMSIG(status);
        else
            *exit_status = 1;
    }
    return 0;
}
