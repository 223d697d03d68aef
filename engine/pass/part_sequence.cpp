// Extraction writes each part of a split member at its offset in the
// target. A part taken out of its set (the extraction began at a later
// volume, a volume is out of order, or the member's first part was kept
// out at the overwrite question) would write into a file that holds
// something else, or decode into nonsense: it is passed over instead.
#include "pass/part_sequence.h"

#include <cstdint>
#include <string>

#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "core/output.h"
#include "osdep/file_attrs.h"
#include "osdep/file_identity.h"

namespace {

bool is_continuation(const TARMEMBER* m) { return m->start_from != 0; }

}  // namespace

PartCheck check_part(const TARMEMBER* member, const char* path, bool* left_incomplete) {
    *left_incomplete = false;
    const InTransit pending = in_transit;
    in_transit = {};
    const bool follows =
        pending.active && pending.path == path && pending.next == static_cast<int64_t>(member->start_from);
    if (is_continuation(member) && follows) {
        in_transit = pending;  // note_part moves it on
        return pending.written ? PartCheck::Extract : PartCheck::Skip;
    }
    if (pending.active && pending.written) {
        eng_printf("qxeng: %s is not complete: the rest of it did not follow.\n", pending.path.c_str());
        *left_incomplete = true;
    }
    if (!is_continuation(member)) return PartCheck::Extract;
    // A part met with nothing in transit may finish a stored file begun by
    // an earlier run, one volume at a time: it goes into a target that
    // already holds the bytes before it. Compressed parts are collected
    // within one run only, and decoding a part without them gives nonsense.
    FileStatus target;
    if (!pending.active && !(member->nm1 & NM1_COMPRESSED) && !is_symbolic_link(path) &&
        file_status(path, &target) == 0 && target.is_regular &&
        target.size == static_cast<int64_t>(member->start_from)) {
        note_part(member, path, true);
        return PartCheck::Extract;
    }
    eng_printf(
        "qxeng: %s: the part from byte %lu does not follow a part before it "
        "(a volume missing or out of order); not extracted.\n",
        path, static_cast<unsigned long>(member->start_from));
    return PartCheck::Refuse;
}

void note_part(const TARMEMBER* member, const char* path, bool written) {
    if ((member->nm1 & NM1_KIND_MASK) != NM1_CONTINUED) {
        in_transit = {};
        return;
    }
    in_transit.active = true;
    in_transit.written = written;
    in_transit.path = path;
    in_transit.next = static_cast<int64_t>(member->start_from) + (member->size > 0 ? member->size : 0);
}

bool part_left_in_transit() {
    const InTransit pending = in_transit;
    in_transit = {};
    if (!pending.active || !pending.written) return false;
    eng_printf("qxeng: %s is not complete: the archive ends inside it.\n", pending.path.c_str());
    return true;
}
