// Whether two paths lie on the same volume (drive or file system), so that a
// file can be renamed from one to the other instead of being copied.
#pragma once

// 1 on the same volume, 0 on different ones. A path that does not exist yet
// counts as lying where its nearest existing parent directory lies (the
// current directory for a bare name).
int same_volume(const char* a, const char* b);
