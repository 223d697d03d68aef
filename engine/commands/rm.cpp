// rm: removes each named file or empty directory.
#include "commands/builtins.h"
#include "stream/file_removal.h"

int rm(int count, char** words) {
    // No options: every word after the name is a path, even one that begins
    // with "-".
    for (int i = 1; i < count; ++i) remove_path(words[i]);
    return 0;
}
