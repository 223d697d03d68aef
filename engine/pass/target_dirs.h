// The directories on the way to the targets of an extraction. Each is looked
// at once: an extraction removes no directory, and one that someone else
// removes meanwhile is made again when a file in it cannot be made (the
// caller forgets what it knew and builds the way once more).
#pragma once

// Makes the missing directories of path's directory part (all of path when
// it ends in a separator), looking only at those this run has not found or
// made yet. 0, or 1 after build_path_dirs's message.
int build_target_dirs(const char* path);
// Forgets every directory found or made, so that the next way is looked at
// from its start.
void forget_target_dirs();
