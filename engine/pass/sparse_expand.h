// A sparse member's stored pieces, written one after the other, put where
// they belong in the file: the gaps between them read as zeros and the file
// gets its full length.
#pragma once

#include <cstdint>

#include "archive/tar_member.h"

// Rearranges the file at path, which holds the member's stored bytes, into
// the file the member describes. 0, or the errno of the failure.
int expand_sparse_file(const char* path, const MemberMeta& meta);
