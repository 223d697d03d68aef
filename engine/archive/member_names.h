// How stored member names are brought to the form of the running system.
#pragma once

#include "archive/tar_member.h"

// Turns the stored separators into the system's, and folds short upper-case
// DOS names to lower case when the engine asks for it.
void normalize_member_name(TARMEMBER* member);
// Lower-cases, in place, each component of text that looks like a DOS name.
void lower_dos_names(char* text);
