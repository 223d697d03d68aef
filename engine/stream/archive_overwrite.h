// The question put before an archive being created replaces a file.
#pragma once

#include <cstdint>

class TARFILE;

// 1 when the file at path may be replaced: at once when nothing exists
// there, else after "%s exists, overwrite ? [(y)/n/Y/N]" under
// archive_overwrite_policy.
int ask_archive_overwrite(const char* path);

// taropen, with the question first when the open creates an archive in a
// file (not standard output) and flags lack MODE_NO_ASK. A refused
// question ends the run with status 0, as a user who says no expects.
TARFILE* open_archive_asking(const char* path, int32_t flags, int32_t new_kind);
