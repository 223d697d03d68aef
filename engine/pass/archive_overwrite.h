// The question put before an archive being created replaces a file.
#pragma once

// 1 when the file at path may be replaced: at once when nothing exists
// there, else after "%s exists, overwrite ? [(y)/n/Y/N]" under
// archive_overwrite_policy.
int ask_archive_overwrite(const char* path);
