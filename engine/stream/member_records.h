// Fresh member records of the class an archive asks for: the plain member
// (TARMEMBER itself) or the compressed one.
#pragma once

#include <cstdint>

#include "archive/tar_member.h"

// Makes a fresh member record of the class the selector names (MEMBER_PLAIN,
// MEMBER_COMPRESSED) with its header cleared and archive set; null when
// memory runs out.
TARMEMBER* make_member_record(int selector, TARFILE* archive);
// A new member record for archive: member_class(selector) 0 plain, 1
// compressed; any other value is taken as the record itself.
TARMEMBER* new_member(TARFILE* archive, intptr_t selector);
