// How extraction puts a member's bytes on disk without harming what is
// there: new content for an existing target goes into a file of its own
// beside it and takes the target's place only once it is complete, so that a
// member that fails (bad data, a full disk, an interrupt) leaves the old file
// as it was. Where the old file's tail is to be kept, it is copied after the
// new bytes just before the new file takes the target's place. A target that
// did not exist is decoded under its own name where the system can remove it
// while it is open, taking the name only while it is free; a member that
// fails or is interrupted removes it again. Only the later parts of a split
// member are written into an existing target itself.
#pragma once

#include "osdep/platform.h"

class TARFILE;

struct TargetWrite {
    char final_path[PATH_BUF] = {};
    char temp_path[PATH_BUF] = {};  // empty: the target itself is written
    bool target_was_new = false;    // nothing held the target's name before
    // A new target, open here while it is decoded: under the target's name
    // already (new_named: removed again should the member fail), or in a
    // file that has no name yet and takes the target's name when complete.
    int new_fd = -1;
    bool new_named = false;
    bool keep_tail = false;  // the old file's bytes past the new ones stay
};

// Creation mode of a new file: what opening the target afresh would have
// given it, so that the file in place has the permissions it always had.
constexpr int NEW_FILE_MODE = 0666;

// Checks made before anything of a member is written; each refusal is
// reported by name. True when the member must not be written at path:
// the path is the archive being read (any name of it), or a directory on
// the way is a symbolic link that this run made.
// existed says whether anything holds the name (a look at it is spared
// when nothing does).
bool target_refused(const char* path, const TARFILE* archive, bool existed = true);
// Whether the way to path leads through a symbolic link this run made.
bool through_link_made(const char* path);
// Chooses the file to write: the target itself when in_place, else a fresh
// file in the target's directory; keep_tail asks that what the old file
// holds past the new bytes be kept. existed says whether anything held the
// target's name. The chosen name is left in write_name (PATH_BUF bytes).
// With fd, a fresh file is left open there (read/write) for the caller to
// write; else it is closed. A target that did not exist is then made under
// its own name while that is free (where the system allows), or else as an
// unnamed file where the system has them: its descriptor stays w's (new_fd)
// and the caller leaves it open. False, with errno saying why, when no file
// can be made.
bool begin_target_write(TargetWrite* w, const char* path, bool in_place, bool keep_tail, char* write_name,
                        bool existed, int* fd = nullptr);
// Puts the completed file in the target's place (the old tail copied first
// when it is kept). 0, or the errno of the failure (reported; the new file
// is removed, the old one stays).
int commit_target_write(TargetWrite* w);
// Throws away what was written (a failed member); the target stays as it was.
void abandon_target_write(TargetWrite* w);

// A plain member split over volumes: its file waits beside the target for
// the later parts and takes the target's place with the final one.
void hold_split_write(TargetWrite* w);
// Takes up the held file when path is the target it was held for; its name
// goes to write_name. False when nothing is held for path.
bool resume_split_write(TargetWrite* w, const char* path, char* write_name);
// Ends a held file whose member will not be completed: where it replaces
// nothing it is put in place, so that a later run can finish it from the
// next volume (it never gets the member's time); otherwise it is thrown
// away and the old file stays.
void drop_split_write();

// A symbolic link this run made at path: no later member goes through it.
void note_link_made(const char* path);
// Whether path itself is a symbolic link this run made.
bool is_link_made(const char* path);
