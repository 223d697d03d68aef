// Path qualification, target names under a destination, directory building
// and temporary names. Everything works on caller-owned buffers of PATH_BUF
// bytes unless a capacity is given; both "\" and "/" are read as separators
// and PATH_SEP is the one added.
#pragma once

#include <cstddef>
#include <cstdint>

#include "osdep/file_attrs.h"
#include "osdep/path_text.h"
#include "osdep/platform.h"
#include "osdep/temp_names.h"

// The result of test_path.
struct PATHSPEC {
    int error;                // 0 when the path exists, else the errno of the failed status query
    FileStatus status;        // filled when the path exists, zero otherwise
    int drive;                // 1 for A; 0 where the platform has no drives
    char fullspec[PATH_BUF];  // fully qualified path; empty when it does not exist
    char location[PATH_BUF];  // qualified directory that holds the path
};

// Writes the fully qualified form of path into dest (PATH_BUF bytes) and
// notes the path's drive in record. When record->status marks a directory
// the path is entered as a whole; otherwise its directory part is. Never fails:
// an unreachable directory leaves dest alone (directory case) or gives the
// current directory (file case). The current directory is the same after
// the call as before. Returns 0; -1 with dest emptied when the qualified
// form is longer than the engine's paths (never a cut-off name).
int get_qualify(PATHSPEC* record, char* dest, const char* path);
// Fills record for path and returns it.
PATHSPEC* test_path(PATHSPEC* record, const char* path);
// Qualified form of an existing directory; 0, or -1 when it cannot be entered
// (dest is then untouched). An empty directory writes nothing and gives 0.
int qualify_directory(char* dest, const char* directory);

// What magic_strcat_slash did with the name.
enum MagicResult : int {
    MAGIC_OK = 0,        // dest holds the target path
    MAGIC_SKIP = 1,      // the name would lead outside the destination ("..");
                         // reported, dest unchanged: the caller skips the member
    MAGIC_TOO_LONG = 2,  // the target does not fit in dest; reported, dest unchanged
};
// Extends the destination directory in dest (cap bytes) with a stored name.
// name_prefix 0: a member name from an archive: a leading drive ("C:",
// "C:\") and leading separators are dropped, so the target always lies below
// the destination; a ".." component gives MAGIC_SKIP with a report naming
// the member. name_prefix n > 0: name is a file found under a path argument
// of n characters, and the argument's last component is kept under dest.
// Separators of the appended part become PATH_SEP.
int magic_strcat_slash(char* dest, const char* name, int name_prefix, size_t cap = PATH_BUF);

// Creates every missing directory of the directory part of path (never a
// drive or a root). 0 on success; 1 after "Error constructing ==> %s\n".
// The directories whose names end within the first known_length bytes of
// path are taken to be there. With made_from, the length of the first
// directory it made is left there (every later one lies inside it, so it
// was made too); SIZE_MAX when it made none.
int build_path_dirs(const char* path, size_t known_length = 0, size_t* made_from = nullptr);
// Makes sure one directory exists: 0 when it does or was created; made (if
// given) says whether this call created it.
int build_dir(const char* directory, bool* made = nullptr);
