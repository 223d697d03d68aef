// The parts of a member split over volumes, as extraction meets them: a
// part that goes on with a member is only written when the parts before it
// were, into the same target, up to its offset.
#pragma once

class TARMEMBER;

enum class PartCheck {
    Extract,  // write it as usual
    Skip,     // the member's first part was passed over by choice: so is this one
    Refuse,   // it does not go on with what came before: writing it would spoil the target
};

// Decides on a member (target path) before anything of it is written. A
// member's first part always passes; a later one must follow the part just
// handled, of the same target, or, with nothing in transit, be a stored
// part whose target already holds the bytes before it (a file finished one
// volume per run). *left_incomplete is set when a member whose parts were
// being written will get no more of them.
PartCheck check_part(const TARMEMBER* member, const char* path, bool* left_incomplete);
// Records how the part went: written, or passed over.
void note_part(const TARMEMBER* member, const char* path, bool written);
// At the end of a pass: true (and the member is told as not complete) when
// a member whose parts were being written got no final part. Forgets it.
bool part_left_in_transit();
