// The directory walk over the search records of osdep/dir_search.h, and the
// expansion of a user's path argument (a path or pattern, "@listfile",
// "@@VARIABLE") into the walks of single paths.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "pass/pass_ctx.h"

struct dta;

// Answers of a per-entry routine.
constexpr int WALK_STOP = 0;  // stop the whole walk
constexpr int WALK_GO_ON = 1;
constexpr int WALK_NO_DESCEND = 2;  // go on, but do not enter this directory

// Depth words of a walk.
constexpr int32_t DEPTH_UNLIMITED = -1;
constexpr int32_t DEPTH_BELOW_MATCH = -2;  // every entry below this level is taken

// A per-entry routine: (user data, directory prefix, search record). Files
// come with their directory in prefix and their name in found->name. A
// directory comes with its own full path in prefix and an empty name, once
// with found->visit 0 before its contents and once with 1 after them; its
// found->ffblk is still the one the search found it with, ffblk.name its own
// name.
using walk_routine = int (*)(void* data, const char* prefix, dta* found);

// Whether the name a walk read for an entry (a file, or a directory with
// all it holds) holds a "\" where that is an ordinary character of names:
// wherever "/" is the separator. Every path the engine handles reads "\" as
// a separator too, so the entry's path would name another file (a\b.txt the
// file b.txt in a, ..\x.txt the file x.txt above the tree): the operations
// that take found files as paths pass such an entry over by name. The last
// part of a path the user typed is never such a name: "\" splits it there.
bool found_name_holds_backslash(const dta* found);

// Says, with the entry's path, that it is passed over for its name; outcome
// ends the line: what is not done with it ("not added").
void report_backslash_name(const char* prefix, const dta* found, const char* outcome);

// Walks path: an existing directory is reported, its contents walked and it
// is reported again; "." and a path ending in a separator walk the contents
// only; otherwise the last component is a name pattern matched in its
// directory, and a directory it matches is walked whole. depth: -1 no limit,
// n > 0 levels. 1 when at least one entry was reported, else 0 with errno
// ENOENT.
int path_walk(const char* path, int32_t depth, walk_routine routine, void* data);

// Walks one path with the engine's max_depth (one less for "."). A path that
// finds nothing is reported with the system's text (error 12, cleared
// afterwards). 1 when something was found, else 0.
int traverse_one_path(const char* path, walk_routine routine, void* data);

// Expands one path argument and walks each path it stands for:
// "@@NAME" the ";"-separated list in the environment variable NAME (upper
// case; unset: nothing), "@FILE" the lines of a list file ("@" alone: the
// standard input; empty lines skipped), anything else the path itself. When
// root_len is given it is set to the piece's length + 1 for variable pieces
// and to 0 for list lines. Returns the number of walked paths that found
// nothing (each already reported).
int atPathTraverse(const char* path, int32_t* root_len, walk_routine routine, void* data);

// A per-entry routine that holds entries back to handle them later (the
// adding pass, while members are compressed ahead) lets them go before the
// walk itself says anything, so that every line comes in the order of a walk
// that held nothing back. release returns false when the pass has ended on
// one of them: the walks then say nothing more. Null: nothing is held.
using walk_release = bool (*)(void* data);
void set_walk_release(walk_release release, void* data);

// An object that takes over every walk of atPathTraverse while it is
// installed in the engine's path_walker and enabled.
struct PathWalker {
    virtual ~PathWalker() = default;
    virtual void walk(const char* path, walk_routine routine, void* data) = 0;
    int32_t enable = 1;
};

// The walk record of the operations that take files from disk and hand
// them to a per-member routine.
struct TARWALK {
    const char* tar_name = nullptr;    // the archive name of the pass context
    uint32_t flags = 0;                // the pass flags
    TARFILE* archive = nullptr;        // the archive (or destination object) written to
    int32_t root_len = 0;              // characters of each found path that belong to the argument
    int32_t copy = 0;                  // move/copy: 0 rename, 1 copy
    member_routine routine = nullptr;  // move/copy: the routine run for each file
    // move/copy: the directories this walk made, by their target path, that
    // still wait for their permission bits and time (after their contents)
    std::set<std::string> made_dirs;
};
