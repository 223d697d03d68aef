// What a member takes from the file it is made of besides the bytes: exact
// time, mode, owner, and whether it is a directory entry, a symbolic link
// or a second name of a file already stored.
#pragma once

#include <string>

#include "archive/tar_member.h"
#include "osdep/dir_search.h"

// Exact time, mode and owner from what the search found; the DOS words are
// held to the years they can show, with a note the first time.
void take_file_meta(TARMEMBER* m, const dta* found);
// A symbolic link found by a walk that keeps links: kind 18 with its text.
// False, reported, when the link cannot be read.
bool make_symlink_member(TARMEMBER* m);
// A directory entry: kind 16, no data, the name ending in a separator.
void make_directory_member(TARMEMBER* m);
// Hard links: a file whose (device, inode) was stored earlier in this run
// becomes kind 17 naming that member. remember_stored records a member once
// written.
bool make_hard_link_member(TARMEMBER* m, const dta* found);
void remember_stored(const TARMEMBER& m, const dta* found);
