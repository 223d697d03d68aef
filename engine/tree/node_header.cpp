/*
 * Packs a member's header fields into a small object and writes them back into a member record.
 * of() keeps the common numbers inline and gathers names, owners, raw header data and sparse
 * details in a Rare part, which it drops when nothing in it is set. restore() reverses this, so
 * the two must be changed together: a field handled in one but not in the other is lost on the
 * way.
 */
#include "tree/node_header.h"

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

struct NodeHeader::Rare {
    std::string name;
    std::string linkname;
    bool has_owner = false;
    int64_t uid = 0, gid = 0;
    std::string uname, gname;
    std::string raw_header, raw_name;
    int32_t raw_size = 0;
    bool sparse = false;
    int64_t sparse_size = 0;
    std::vector<std::pair<int64_t, int64_t>> sparse_map;
    std::string shown_name;
    // The narrow fields' values when any of them does not fit.
    bool wide = false;
    TARTIME time{};
    int32_t level = 0, os_kind = 0;
    int64_t data_pos = 0;

    // time, level, os_kind and data_pos are not tested, because they are filled only together with
    // wide. A field added to Rare needs a test here, or a header with nothing else rare would lose
    // it.
    bool empty() const {
        return !wide && name.empty() && linkname.empty() && !has_owner && uid == 0 && gid == 0 &&
               uname.empty() && gname.empty() && raw_header.empty() && raw_name.empty() && raw_size == 0 &&
               !sparse && sparse_size == 0 && sparse_map.empty() && shown_name.empty();
    }
};

// Defined here, where Rare is complete, because destroying rare_ needs the full type.
NodeHeader::~NodeHeader() = default;

namespace {

template <typename Narrow>
bool fits(int64_t value) {
    // The comparison is made before narrowing, so 200 fails for int8_t, whose largest value is
    // 127, instead of turning negative.
    return value >= std::numeric_limits<Narrow>::min() && value <= std::numeric_limits<Narrow>::max();
}

}  // namespace

std::unique_ptr<NodeHeader> NodeHeader::of(const TARMEMBER& m) {
    // The constructor is private, so make_unique could not call it.
    std::unique_ptr<NodeHeader> c(new NodeHeader);
    c->attr = m.attr;
    c->nm1 = m.nm1;
    c->hdr_pos_ = m.hdr_pos;
    c->size_ = m.size;
    c->size_of_file_ = m.size_of_file;
    c->tardate_ = m.tardate;
    c->tartime_ = m.tartime;
    c->start_from_ = m.start_from;
    const MemberMeta& meta = m.meta;
    c->mtime_ = meta.mtime;
    c->mode_ = meta.mode;
    c->part_crc_ = meta.part_crc;
    c->file_crc_ = meta.file_crc;
    // The length is bounded by the buffer, so a name that fills it without a terminator is not
    // read past its end.
    const size_t n = ::strnlen(m.name, sizeof m.name);
    // The values above are copied even when their flag is off, so restore() gives back the same
    // numbers either way.
    c->flags_ =
        static_cast<uint8_t>((meta.has_mtime ? HAS_MTIME : 0) | (meta.has_mode ? HAS_MODE : 0) |
                             (meta.has_part_crc ? HAS_PART_CRC : 0) | (meta.has_file_crc ? HAS_FILE_CRC : 0) |
                             (meta.data_damaged ? DATA_DAMAGED : 0));

    auto rare = std::make_unique<Rare>();
    const TARTIME& t = m.time;
    // The difference is taken unsigned, which is exact once data_pos is the
    // larger.
    const bool header_length_fits =
        m.data_pos >= m.hdr_pos && static_cast<uint64_t>(m.data_pos) - static_cast<uint64_t>(m.hdr_pos) <=
                                       std::numeric_limits<uint32_t>::max();
    // It is all or nothing: a level of 200 sends the time, the system kind and data_pos to the
    // rare part too, even when they would fit.
    if (header_length_fits && fits<int16_t>(t.year) && fits<int8_t>(t.month) && fits<int8_t>(t.day) &&
        fits<int8_t>(t.hour) && fits<int8_t>(t.minute) && fits<int8_t>(t.second) && fits<int8_t>(m.level) &&
        fits<int8_t>(m.os_kind)) {
        // With hdr_pos 1024 and data_pos 1536 this holds 512, which restore() adds to hdr_pos
        // again.
        c->header_length_ =
            static_cast<uint32_t>(static_cast<uint64_t>(m.data_pos) - static_cast<uint64_t>(m.hdr_pos));
        c->year_ = static_cast<int16_t>(t.year);
        c->month_ = static_cast<int8_t>(t.month);
        c->day_ = static_cast<int8_t>(t.day);
        c->hour_ = static_cast<int8_t>(t.hour);
        c->minute_ = static_cast<int8_t>(t.minute);
        c->second_ = static_cast<int8_t>(t.second);
        c->level_ = static_cast<int8_t>(m.level);
        c->os_kind_ = static_cast<int8_t>(m.os_kind);
    } else {
        rare->wide = true;
        rare->time = t;
        rare->level = m.level;
        rare->os_kind = m.os_kind;
        rare->data_pos = m.data_pos;
    }
    rare->name.assign(m.name, n);
    rare->linkname.assign(m.linkname, ::strnlen(m.linkname, sizeof m.linkname));
    rare->has_owner = meta.has_owner;
    rare->uid = meta.uid;
    rare->gid = meta.gid;
    rare->uname = meta.uname;
    rare->gname = meta.gname;
    rare->raw_header = meta.raw_header;
    rare->raw_name = meta.raw_name;
    rare->raw_size = meta.raw_size;
    rare->sparse = meta.sparse;
    rare->sparse_size = meta.sparse_size;
    rare->sparse_map = meta.sparse_map;
    rare->shown_name = meta.shown_name;
    // A name that is not empty is enough to keep the rare part.
    if (!rare->empty()) c->rare_ = std::move(rare);
    return c;
}

void NodeHeader::restore(TARMEMBER& m) const {
    // A default Rare stands in for a missing one, so the code below needs no second path for it.
    const Rare empty_rare;
    const Rare& r = rare_ ? *rare_ : empty_rare;
    auto put = [](char* buffer, size_t size, const std::string& text) {
        // Both came out of buffers of this size, so they fit.
        const size_t n = text.size() < size ? text.size() : size - 1;
        // n is at most size - 1, so at least one zero follows the text, and the rest of the buffer
        // keeps nothing of an earlier header.
        std::memcpy(buffer, text.data(), n);
        std::memset(buffer + n, 0, size - n);
    };
    put(m.name, sizeof m.name, r.name);
    put(m.linkname, sizeof m.linkname, r.linkname);
    // nm1 and attr are public and are written as they stand now, so a change made to them since
    // of() reaches the member.
    m.nm1 = nm1;
    m.size = size_;
    m.size_of_file = size_of_file_;
    m.tartime = tartime_;
    m.tardate = tardate_;
    m.attr = attr;
    m.start_from = start_from_;
    m.hdr_pos = hdr_pos_;
    // When wide is set, the narrow fields were left at 0 and must not be used.
    if (r.wide) {
        m.time = r.time;
        m.level = r.level;
        m.os_kind = r.os_kind;
        m.data_pos = r.data_pos;
    } else {
        m.time = TARTIME{year_, month_, day_, hour_, minute_, second_};
        m.level = level_;
        m.os_kind = os_kind_;
        m.data_pos = static_cast<int64_t>(static_cast<uint64_t>(hdr_pos_) + header_length_);
    }
    MemberMeta& meta = m.meta;
    // Reset first, so that an extension field not set below falls back to its default instead of
    // keeping the member's earlier value.
    meta = MemberMeta();
    meta.has_mtime = (flags_ & HAS_MTIME) != 0;
    meta.mtime = mtime_;
    meta.has_mode = (flags_ & HAS_MODE) != 0;
    meta.mode = mode_;
    meta.has_part_crc = (flags_ & HAS_PART_CRC) != 0;
    meta.part_crc = part_crc_;
    meta.has_file_crc = (flags_ & HAS_FILE_CRC) != 0;
    meta.file_crc = file_crc_;
    meta.data_damaged = (flags_ & DATA_DAMAGED) != 0;
    meta.has_owner = r.has_owner;
    meta.uid = r.uid;
    meta.gid = r.gid;
    meta.uname = r.uname;
    meta.gname = r.gname;
    meta.raw_header = r.raw_header;
    meta.raw_name = r.raw_name;
    meta.raw_size = r.raw_size;
    meta.sparse = r.sparse;
    meta.sparse_size = r.sparse_size;
    meta.sparse_map = r.sparse_map;
    meta.shown_name = r.shown_name;
}

// The pointer leads into the rare part, so it must not be used after this object is gone.
const char* NodeHeader::name() const { return rare_ ? rare_->name.c_str() : ""; }

const char* NodeHeader::linkname() const { return rare_ ? rare_->linkname.c_str() : ""; }
