// The platform half of the directory search: each platform folder fills an
// ffblk per found entry; dir_search.cpp builds the search records on top.
#pragma once

#include "osdep/dir_search.h"

// Opens a search for a path with a name pattern and fills ff with the first entry. The handle (or
// null when nothing matched) goes to *handle. 1 when something matched.
int platform_find_first(const char* search, ffblk* ff, PlatformSearch** handle);
// 1 with the next entry in ff, 0 at the end.
int platform_find_next(PlatformSearch* handle, ffblk* ff);
void platform_find_close(PlatformSearch* handle);
