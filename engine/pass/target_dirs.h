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

// Whether nothing can hold the name path yet, with no look at it: its
// directory is one this run made, no target of the run had the name, and
// no directory on a way was made under it. Then notes path as met, so that
// the answer for the same name is never yes twice. Someone else may still
// take a name meanwhile; a new file takes only a free name, so theirs stays.
bool claim_target_name(const char* path);
