// DOS-style directory search over the platform's find-first/find-next. The
// layer keeps one current search record; a walk that nests listings saves it
// (save_search) before each one and puts it back afterwards.
#pragma once

#include <cstdint>

#include "osdep/platform.h"

struct PlatformSearch;  // an open search of the platform

constexpr int FFBLK_NAME = 260;

// What the platform reports of one found entry.
struct ffblk {
    uint32_t attributes;    // FA_* of osdep/file_attrs.h
    int64_t creation_time;  // calendar seconds
    int64_t access_time;
    int64_t time_write;
    uint32_t size;  // low 32 bits of the size
    char name[FFBLK_NAME];
    // POSIX only (0 on Windows): st_mode, and what tells hard links apart.
    uint32_t mode;
    uint32_t nlink;
    uint64_t device, inode;
    int64_t uid, gid;
};

// When set, the directory search describes a symbolic link by itself (its
// mode says link) instead of by what it points to.
extern bool search_keeps_links;
// When set (tar's -h), every link is described by what it points to, a link
// to a directory in a listing too (the walk keeps itself out of circles); a
// link that cannot be followed, its target missing, is still described by
// itself instead of being left out without a word.
extern bool search_follows_all_links;

// The search record.
struct dta {
    uint32_t attr;  // copy of ffblk.attributes
    uint32_t time;  // time_write packed as DOS date (high) and time (low)
    uint32_t size;
    char name[PATH_BUF];
    int visit;               // directories in a walk: 0 first report, 1 second
    ::ffblk ffblk;           // what the platform reported
    PlatformSearch* handle;  // the open search of this record, or null
};

// The current search record.
dta* current_dta();
// A copy of the current record, and putting one back as the current record.
dta save_search();
void restore_search(const dta& saved);

// Opens a search: a directory part and a name pattern of "*" and "?" ("*.*"
// matches every name; a pattern without wildcards names one entry). 1 with
// the first name in name (PATH_BUF bytes, or null) and its attributes in
// attr (or null), else 0.
int find_first(const char* search, char* name, uint32_t* attr);
// 1 with the next entry, else 0 (the search is then closed).
int find_next(char* name, uint32_t* attr);
// Closes the current record's search, if one is open.
void find_close();
// The current record's attributes, packed time and size; each may be null.
void find_info(uint32_t* attr, uint32_t* time, uint32_t* size);
