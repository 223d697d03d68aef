// A whole compressed member decoded straight from the archive into the new
// file beside its target, with no copy of its packed bytes on the way. With
// more than one decoding thread the pass hands the member to a worker and
// reads on; each member is settled (its line, its errors, the file put in
// place and stamped) on the pass's thread and in member order, so that a run
// says and leaves the same as one that decodes every member itself.
#pragma once

#include <cstdint>

class TARFILE;
class TARMEMBER;
struct TargetWrite;

// True for the members decoded this way: compressed data whole in this
// volume. The rest (parts of a member split over volumes) collect their
// packed bytes in the member temporary file first.
bool decodes_directly(const TARMEMBER* member);

// Decodes member, whose data the archive stands at, into fd, the open new
// file of w (taken over: it is closed here or by the worker). The archive
// is left past the data, before the trailer. Whatever becomes of the member
// is settled as the routine's own: with workers later, but always before
// anything else is printed or asked.
void decode_into_target(TARFILE* archive, TARMEMBER* member, TargetWrite* w, int fd);

// Settles every member still in the workers' hands, in order. Called
// before anything the members ahead could touch is looked at; the workers
// wait for more.
void settle_decoded_members();

// The same, and the workers stop and let go of the archive file: called
// before the pass closes it, and where a pass ends.
void end_member_decoding();

// True when any member is still in the workers' hands.
bool decoding_members();

// True when a member still in the workers' hands goes to path, or to a
// directory on the way to it.
bool decoding_towards(const char* path);
// Gives up the members still being decoded (the run ends): the workers stop
// and each target stays as it was.
void abandon_decoded_members();
