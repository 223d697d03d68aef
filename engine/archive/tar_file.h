// The archive object and the runtime class records through which taropen
// finds the class of an existing archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_lock.h"
#include "archive/member_name_store.h"
#include "archive/open_modes.h"
#include "archive/tar_member.h"
#include "core/archive_kind.h"
#include "core/engine_state.h"
#include "osdep/platform.h"

class TARFILE;

// What an archive keeps of each member part it wrote: its numbers and its
// stored name (in the archive's member_names, at the same index), not the
// whole record (two path buffers each), so that an archive of a hundred
// thousand files costs a megabyte or two, not sixty.
struct HeaderCopy {
    int32_t nm1 = 0;
    int32_t size = 0;
    int32_t size_of_file = 0;
    uint32_t attr = 0;
};

// A runtime class record: how the archive layer creates objects by class.
struct ArchiveClass {
    const char* name;          // "TARFILE", "RIRAZOFILE", "UNIXTARFILE"
    size_t size;               // object size
    uint32_t schema;           // 0xFFFF
    const ArchiveClass* base;  // null for TARFILE
    TARFILE* (*factory)();     // null for TARFILE
};
constexpr uint32_t CLASS_SCHEMA = 0xFFFF;

// Read-side state: the member flagged as last has been seen.
constexpr int32_t STATE_LAST_SEEN = 2;
// Write-side state: a member part has been written to this volume.
constexpr int32_t STATE_WRITTEN = 1;

// Frees a block that the archive layer allocated (constru_head, constru_tail).
struct ArchiveBlockFree {
    void operator()(char* p) const;
};
using ArchiveBlock = std::unique_ptr<char[], ArchiveBlockFree>;
// A block of size bytes from the engine's allocator under tag.
ArchiveBlock make_archive_block(size_t size, const char* tag);

class TARFILE {
public:
    TARFILE();
    TARFILE(const TARFILE&) = delete;
    TARFILE& operator=(const TARFILE&) = delete;

    // Virtual operations, in slot order.
    virtual const ArchiveClass* runtime_class() const;
    virtual ~TARFILE();
    // Copies the object's fields (not its header copies) into dest.
    virtual void copy_to(TARFILE* dest) const;
    // temp_path when a decompressed copy is read, else path.
    virtual const char* work_name() const;
    // 1 when the stream is empty and path carries tar_ext (go_on := 0 then).
    virtual int is_empty_new();
    // 1 when the data at the current position is of this class.
    virtual int probe();
    // Reads the next header into member: 1, or 0 with the error code set.
    virtual int read_header(TARMEMBER* member);
    // Finishes a member after its data: trailer or padding. 0.
    virtual int end_member(TARMEMBER* member);
    // Finds the next member after an error: 1 found, 0 not.
    virtual int resync();
    // Byte count of a part's header (trailer) for part_len data bytes; when
    // out is not null also the bytes themselves, for zfwrite. A member the
    // format cannot store gives 0 with the error code set and out empty.
    virtual int32_t constru_head(TARMEMBER* member, int32_t part_len, ArchiveBlock* out);
    virtual int32_t constru_tail(TARMEMBER* member, int32_t part_len, ArchiveBlock* out);
    // Writes the format's end marker after the last member. 0.
    virtual int write_end();
    // The member record selector for selector (the selector itself).
    virtual int member_class(int selector);
    // The compression engine on one member's data. 0 on success.
    virtual int encode(FILE* in, FILE* out, int32_t length, TARMEMBER* member);
    virtual int decode(FILE* in, FILE* out, int32_t stored_len, int32_t file_len, TARMEMBER* member);
    virtual int spare();
    // The next header is read out of turn (a member read again): what one
    // member's reading leaves for the next is forgotten.
    virtual void restart_reading();

    // Appends a copy of member's header fields to members.
    void add_header_copy(const TARMEMBER& member);
    // The stored name of the header copy at index.
    std::string member_name(size_t index) const { return member_names.at(index); }

    int32_t mode = OPEN_NO_STREAM;  // open kind (low byte), MODE_* bits, pass flags
    FILE* file = nullptr;           // the archive's stream
    int32_t state = 0;
    int32_t variant = VARIANT_RIRAZO;
    int32_t disk_type = 0;  // measuring: index into the disk sizes
    int32_t room = 0;       // measuring: bytes free on the simulated volume
    int32_t volumes = 0;    // measuring: simulated volumes begun
    int32_t overhead = 0;   // measuring: header and trailer bytes counted
    char path[PATH_BUF] = {};
    char temp_path[PATH_BUF] = {};  // decompressed copy being read; removed on close
    char tar_ext[8] = {};           // extension of an acceptable empty archive
    // An archive being created is written under this name beside path, and
    // takes path's place on close unless abandoned is set (a pass that
    // failed): until then an archive that was there before is whole.
    char write_temp[PATH_BUF] = {};
    bool abandoned = false;
    // A volume of a set written side by side: complete, it waits for the
    // rest of the set before it takes its name (archive/volume_set.h).
    bool held_for_set = false;
    // Held on the archive this one replaces, until it is in place.
    ArchiveLock write_lock;
    // Header copies, in writing order; a deque, so that growing never holds
    // the old and the new array at once.
    std::deque<HeaderCopy> members;
    MemberNameStore member_names;  // their names
    // File position at which the archive begins (after a program image it is
    // appended to); Unix tar padding counts from here.
    int64_t base_offset = 0;
    // On a stream that cannot be read back (the standard output) the last
    // trailer written waits here until the next header or the end, so that
    // the end flag still goes into it.
    bool holds_trailer = false;
    std::string held_trailer;

    static const ArchiveClass class_record;
};

// f_stdio_ (core/engine_state.h) is set when the archive path is "-": the
// archive is the standard input (read) or the standard output (create).

// Descriptor of an archive stream.
int stream_fd(FILE* stream);
// Writes the trailer the archive holds back, if any. false when it could
// not be written.
bool write_held_trailer(TARFILE* archive);
