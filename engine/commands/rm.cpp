// rm: removes each named file or empty directory.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands/builtins.h"
#include "core/printable.h"
#include "stream/file_removal.h"

int rm(int count, char** words) {
    // No options: every word after the name is a path, even one that begins
    // with "-".
    int failed = 0;
    for (int i = 1; i < count; ++i) {
        const int err = remove_path(words[i]);
        // A path with nothing at it is left as it was before: nothing to
        // remove, and nothing to report.
        if (err == 0 || err == ENOENT) continue;
        std::fprintf(stderr, "rm: cannot remove %s: %s\n", printable_name(words[i]).c_str(),
                     std::strerror(err));
        failed = 1;
    }
    return failed;
}
