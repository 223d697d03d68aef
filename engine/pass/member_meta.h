// What extraction makes besides a file's bytes: directories, symbolic and
// hard links, permission bits, owners and exact times. The extraction of one
// member calls in here; the rest of the pass knows nothing of it.
#pragma once

#include "archive/tar_member.h"

class TARFILE;

enum class SpecialResult {
    NotSpecial,  // a plain file: extract its data as usual
    Done,        // made (or answered for) here
    Failed,      // refused or failed, reported by name
};

// A directory entry, a symbolic link or a hard link, made at path.
// Refused by name where the extraction's safety checks refuse a file.
SpecialResult extract_special_member(TARMEMBER* m, const char* path, const TARFILE* archive);
// After a file's data is complete: mode, owner, exact time. 0, or -1 with
// errno saying why the time could not be set.
int apply_member_meta(const char* path, const TARMEMBER* m);
// What apply_member_meta sets, worked out beforehand (names to numbers), so
// that it can go onto a file by its descriptor on any thread.
struct FileMeta {
    bool owner = false;
    int64_t uid = 0, gid = 0;
    bool mode = false;
    uint32_t bits = 0;
    uint32_t new_file_bits = 0;  // what a file made afresh has, under the umask
    int64_t seconds = 0;
};
FileMeta member_file_meta(const TARMEMBER* m);
// Sets it on the file open on fd. 0, or the errno of the time's failure.
// made_afresh: this run made the file with NEW_FILE_MODE, so a mode it
// already has is not set again.
int apply_file_meta(int fd, const FileMeta& meta, bool made_afresh = false);
// The member, stored under stored_name, now exists at path: hard links of
// later members may point to it.
void note_extracted(const char* stored_name, const char* path);
// Directory modes and times, deepest first, once their contents are written.
void finish_extracted_directories();
