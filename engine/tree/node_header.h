// The copy of a member's header that a tree node keeps (TREE_KEEP_RECORD),
// and that an update keeps of each member it adds. A member record is built for moving data and holds two
// fixed path buffers and every extension field; an archive of many
// thousands of members would keep all of that per member. The copy keeps
// the numbers and the common extension fields inline and whatever few
// members have (a link target, owners, a Unix tar member's own header
// blocks, a sparse map) apart, so a member costs under a hundred bytes, and
// it gives back exactly the header it was made from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "archive/tar_member.h"

class NodeHeader {
public:
    // The header fields of member, as TARMEMBER::copy_header takes them:
    // the archive is not part of the copy.
    static std::unique_ptr<NodeHeader> of(const TARMEMBER& member);
    NodeHeader(const NodeHeader&) = delete;
    NodeHeader& operator=(const NodeHeader&) = delete;
    ~NodeHeader();

    // Puts the header back into member, as copy_header would from the
    // record it was made from.
    void restore(TARMEMBER& member) const;

    const char* name() const;      // the member's name (a new member's: its disk path)
    const char* linkname() const;  // the link target, "" when there is none

    uint32_t attr = 0;
    int32_t nm1 = 0;

private:
    NodeHeader() = default;
    struct Rare;

    enum : uint8_t {
        HAS_MTIME = 1,
        HAS_MODE = 2,
        HAS_PART_CRC = 4,
        HAS_FILE_CRC = 8,
        DATA_DAMAGED = 16,
    };

    // The fields are laid out to fill no more than 88 bytes, the size of an
    // allocation of 96 (a tree holds one per member). The broken-down time,
    // the level, the system kind and where the data begins are kept in
    // narrow fields; a header whose values do not fit them keeps all four
    // in its rare part instead.
    int64_t hdr_pos_ = 0;
    int64_t mtime_ = 0;
    std::unique_ptr<Rare> rare_;  // only for a member that has any of it
    int32_t size_ = 0;
    int32_t size_of_file_ = 0;
    int32_t tardate_ = 0;
    uint32_t tartime_ = 0;
    uint32_t start_from_ = 0;
    uint32_t mode_ = 0;
    uint32_t part_crc_ = 0;
    uint32_t file_crc_ = 0;
    uint32_t header_length_ = 0;  // data_pos - hdr_pos
    int16_t year_ = 0;
    int8_t month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0;
    int8_t level_ = 0;
    int8_t os_kind_ = 0;
    uint8_t flags_ = 0;
};
