/*
 * Packs names into byte blocks, each record holding two numbers and some text: the length shared
 * with the previous name, the length of the rest, and the rest. A name can only be rebuilt from
 * the ones before it, so append writes a whole name at regular intervals and notes its position,
 * and at decodes forward from there.
 */
#include "archive/member_name_store.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t BLOCK_BYTES = 16384;
// Every this many names one is kept whole, so that finding a name decodes
// at most this many records.
constexpr size_t WHOLE_EVERY = 16;
constexpr size_t MAX_NUMBER_BYTES = 10;  // a 64-bit number, 7 bits a byte

unsigned char* put_number(unsigned char* out, uint64_t value) {
    // Low seven bits go first, and the high bit says that more follow: 300 is written as 0xAC
    // 0x02.
    while (value >= 0x80) {
        *out++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<unsigned char>(value);
    return out;
}

const unsigned char* get_number(const unsigned char* in, uint64_t* value) {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = *in++;
        v |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) break;
    }
    *value = v;
    return in;
}

}  // namespace

void MemberNameStore::append(std::string_view name) {
    const bool whole = count_ % WHOLE_EVERY == 0;
    size_t shared = 0;
    if (!whole) {
        const size_t limit = std::min(last_.size(), name.size());
        while (shared < limit && last_[shared] == name[shared]) ++shared;
    }
    const size_t rest = name.size() - shared;
    // Room is reserved for both numbers at their longest, so a record never runs over the end of
    // its block.
    const size_t need = 2 * MAX_NUMBER_BYTES + rest;
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < need) {
        Block block;
        block.size = std::max(BLOCK_BYTES, need);
        block.bytes = std::make_unique<unsigned char[]>(block.size);
        blocks_.push_back(std::move(block));
    }
    Block& block = blocks_.back();
    if (whole) whole_.push_back(Position{blocks_.size() - 1, block.used});
    unsigned char* const start = block.bytes.get() + block.used;
    unsigned char* out = put_number(start, shared);
    out = put_number(out, rest);
    std::memcpy(out, name.data() + shared, rest);
    out += rest;
    block.used += static_cast<size_t>(out - start);
    last_.assign(name.data(), name.size());
    ++count_;
}

void MemberNameStore::decode(Position* at, std::string* name) const {
    // A block's unused tail holds no record, so reaching used means that the next one starts the
    // following block.
    if (at->offset == blocks_[at->block].used) *at = Position{at->block + 1, 0};
    const unsigned char* const start = blocks_[at->block].bytes.get() + at->offset;
    uint64_t shared = 0, rest = 0;
    const unsigned char* in = get_number(start, &shared);
    in = get_number(in, &rest);
    // Cutting the previous name to the shared length leaves the prefix; a whole name has shared 0
    // and clears it.
    name->resize(static_cast<size_t>(shared));
    name->append(reinterpret_cast<const char*>(in), static_cast<size_t>(rest));
    at->offset += static_cast<size_t>(in - start) + static_cast<size_t>(rest);
}

std::string MemberNameStore::at(size_t index) const {
    std::string name;
    Position position = whole_[index / WHOLE_EVERY];
    // For index 35, decoding starts at whole_[2], which is name 32, and runs through four records.
    for (size_t i = index - index % WHOLE_EVERY; i <= index; ++i) decode(&position, &name);
    return name;
}
