// Placeholder member streams until the real member stream classes land: every
// record is a plain record whose file operations do nothing useful.
#include "archive/tar_member.h"

#include <new>

TARMEMBER::~TARMEMBER() = default;
int TARMEMBER::open_source() { return 0; }
int TARMEMBER::open_target(const char*) { return 0; }
int TARMEMBER::store(FILE*, int32_t, const char*) { return 0; }
int TARMEMBER::extract(TARFILE*, int32_t, const char*) { return 0; }
int TARMEMBER::close() { return 0; }

TARMEMBER* make_member_record(int, TARFILE* archive) {
    return new (std::nothrow) TARMEMBER(archive);
}
