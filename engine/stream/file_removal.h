// Removing a file or an empty directory, with the read-only question.
#pragma once

// Removes a directory (when empty) or a file. A read-only file is removed
// only after "%s readonly attribute set, delete ? [(y)/n/Y/N]" is answered
// yes (or readonly_delete_policy holds yes for all); its attributes are
// cleared first. Nothing is printed about a removal that fails.
// Returns 0 when the path was removed, when it is a directory that is not
// empty (it stays, and that is no failure) or when the question was answered
// no; otherwise the system's error code for the removal that failed (ENOENT
// when nothing stood at the path).
int remove_path(const char* path);
