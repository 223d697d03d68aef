// Pax global headers of Unix tar archives: a header block of type 'g' and
// its records, which set defaults for every member after them. The reader
// keeps them with the header blocks of the member they come before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TARFILE;

// The length of the global header a header block begins, its records'
// blocks included; 0 when the block begins none (or is damaged).
int64_t global_header_length(const unsigned char* block);

// The length of the global headers that a member's header blocks, as read,
// begin with (0 for none).
size_t leading_global_headers(const std::string& blocks);

// The global headers an archive of Unix tar begins with ("" for none, or for
// an archive of another format). Reads from the archive's start.
std::string archive_global_headers(TARFILE* archive);
