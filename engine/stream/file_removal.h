// Removing a file or an empty directory, with the read-only question.
#pragma once

// Removes a directory (when empty) or a file. A read-only file is removed
// only after "%s readonly attribute set, delete ? [(y)/n/Y/N]" is answered
// yes (or readonly_delete_policy holds yes for all); its attributes are
// cleared first. Other failures are silent.
void remove_path(const char* path);
