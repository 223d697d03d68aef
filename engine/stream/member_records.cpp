/*
 * Builds member records on the heap, letting the archive, when given, turn the selector into a
 * class.
 */
#include "stream/member_records.h"

#include <new>

#include "archive/tar_file.h"
#include "stream/lz_member.h"

TARMEMBER* make_member_record(int selector, TARFILE* archive) {
    if (selector == MEMBER_COMPRESSED) return new (std::nothrow) LZTARMEMBER(archive);
    // Every selector but MEMBER_COMPRESSED ends up here.
    return new (std::nothrow) TARMEMBER(archive);
}

TARMEMBER* new_member(TARFILE* a, intptr_t selector) {
    const int kind = a ? a->member_class(static_cast<int>(selector)) : static_cast<int>(selector);
    if (kind == MEMBER_PLAIN || kind == MEMBER_COMPRESSED) return make_member_record(kind, a);
    // Nothing is allocated: the caller's own pointer, carried as an integer, comes back.
    return reinterpret_cast<TARMEMBER*>(selector);
}
