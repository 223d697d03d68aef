// The pass flags, the pass context handed to every per-member routine, and
// the routine's shape.
#pragma once

#include <cstdint>

#include "archive/open_modes.h"

class TARFILE;
class TARMEMBER;
class TAROPERATION;

// Open kind in the low byte (read, create, measure): the open kinds of
// taropen, which takes the flags as they are.
constexpr uint32_t PASS_READ = OPEN_READ;
constexpr uint32_t PASS_CREATE = OPEN_CREATE;
constexpr uint32_t PASS_MEASURE = OPEN_NO_STREAM;
constexpr uint32_t PASS_OPEN_MASK = OPEN_KIND_MASK;
// Per-member routine: exactly one of these, else the operation's op_member.
constexpr uint32_t PASS_ADD = 0x10000;
constexpr uint32_t PASS_MOVE = 0x20000;
constexpr uint32_t PASS_RUN = 0x40000;
constexpr uint32_t PASS_EXTRACT = 0x80000;
constexpr uint32_t PASS_ROUTINE_MASK = 0xF0000;
constexpr uint32_t PASS_KEEP_OPEN = 0x100000;  // the caller closes the archive
constexpr uint32_t PASS_QUIET = 0x200000;      // no report when opening fails
// Every member reaches the operation, whatever the selection (a volume label
// included): an update that left one out would remove it.
constexpr uint32_t PASS_EVERY_MEMBER = 0x1000000;
constexpr uint32_t PASS_PLAIN_STREAM = MODE_PLAIN_STREAM;
constexpr uint32_t PASS_NO_ASK = MODE_NO_ASK;  // create without asking to overwrite

// The flags of the extraction that the setup program runs.
constexpr uint32_t PASS_EXTRACT_READ = PASS_EXTRACT | PASS_READ;

struct pass_ctx {
    // The names given to the pass (destination directory, or paths), ended by
    // a null entry; a routine that consumes several names advances it.
    const char** names;
    uint32_t flags;
    const char* tar_name;  // archive name before volume naming
};

// A per-member routine: 0 goes on with the next member, non-zero ends the
// pass. op is the operation argument of the pass (an operation object, other
// data a caller hands through, or null).
using member_routine = int (*)(void* op, TARFILE* archive, TARMEMBER* member, pass_ctx* ctx);
