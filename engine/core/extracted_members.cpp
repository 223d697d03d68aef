/*
 * Maps member names to written paths with byte blocks and an open-addressing table of 64-bit
 * slots. note hashes the key, finds its slot, appends an entry to the last block and stores the
 * entry's location in the slot; find takes the same way and puts the shared start back before the
 * path. Entries are not freed singly: noting a key again leaves its old bytes in place until
 * clear.
 */
#include "core/extracted_members.h"

#include <cstring>

#include "core/hash_mix.h"
#include "osdep/paths.h"

namespace {

constexpr size_t BLOCK = size_t{1} << 16;
constexpr uint64_t OFFSET_BITS = 20;  // an offset within a block, and one past it
// The low 40 bits of a slot hold the location, 20 for the offset and 20 for the block number,
// which leaves 24 bits for the hash tag.
constexpr uint64_t LOCATION_BITS = 40;
constexpr uint64_t LOCATION_MASK = (uint64_t{1} << LOCATION_BITS) - 1;
// The flag takes the top bit of the rest's length field, so a length has 15 bits.
constexpr uint16_t SHARES_START = 0x8000;
constexpr size_t LENGTH_MOST = 0x7fff;

// Copied bytewise, since entries lie back to back and a length may stand at an odd address.
uint16_t load16(const char* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store16(char* p, uint16_t v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

uint64_t ExtractedMembers::hash(std::string_view key) {
    uint64_t h = FNV_OFFSET;
    for (char c : key) h = fnv_step(h, static_cast<unsigned char>(c));
    return final_mix(h);
}

ExtractedMembers::Entry ExtractedMembers::entry_at(uint64_t at) const {
    // The views returned point into the block itself and hold until clear; adding blocks moves
    // only the pointers to them.
    const char* p = blocks_[at >> OFFSET_BITS].get() + (at & ((uint64_t{1} << OFFSET_BITS) - 1));
    const uint16_t key_length = load16(p);
    const uint16_t rest_field = load16(p + 2);
    const uint16_t rest_length = rest_field & ~SHARES_START;
    return Entry{std::string_view(p + 4, key_length), std::string_view(p + 4 + key_length, rest_length),
                 (rest_field & SHARES_START) != 0};
}

uint64_t ExtractedMembers::append(std::string_view key, std::string_view path) {
    if (!start_set_) {
        // The path is most often the destination and then the key, its
        // separators the system's own: what stands before the key is the start.
        size_t end = path.size();
        // For key "a/b" and path "out/a/b", end is 7 - 3 = 4, the tails agree, and the start
        // becomes "out/".
        if (key.size() <= path.size()) {
            end = path.size() - key.size();
            for (size_t i = 0; i < key.size(); ++i) {
                const char a = key[i], b = path[end + i];
                if (a != b && !(is_path_separator(a) && is_path_separator(b))) {
                    end = path.size();
                    break;
                }
            }
        }
        // The path does not end in the key: cut back to just after its last separator. With no
        // separator the start is empty and every path is stored whole.
        if (end == path.size())
            while (end > 0 && !is_path_separator(path[end - 1])) --end;
        start_.assign(path.data(), end);
        start_set_ = true;
    }
    const bool shares =
        !start_.empty() && path.size() >= start_.size() && path.compare(0, start_.size(), start_) == 0;
    const std::string_view rest = shares ? path.substr(start_.size()) : path;
    const size_t need = 4 + key.size() + rest.size();
    if (blocks_.empty() || block_used_ + need > BLOCK) {
        // Two strings of 32767 bytes need 65538 with the length fields, more than BLOCK, so such
        // an entry gets a larger block to itself.
        blocks_.push_back(std::make_unique<char[]>(need > BLOCK ? need : BLOCK));
        block_used_ = 0;
    }
    char* p = blocks_.back().get() + block_used_;
    store16(p, static_cast<uint16_t>(key.size()));
    store16(p + 2, static_cast<uint16_t>(rest.size() | (shares ? SHARES_START : 0)));
    std::memcpy(p + 4, key.data(), key.size());
    std::memcpy(p + 4 + key.size(), rest.data(), rest.size());
    const uint64_t at = (static_cast<uint64_t>(blocks_.size() - 1) << OFFSET_BITS) | block_used_;
    block_used_ += need;
    return at;
}

size_t ExtractedMembers::slot_of(std::string_view key, uint64_t h) const {
    // The mask works because the slot count is a power of two: 1024, then doubled. The table must
    // not be empty here, and the probe ends only because a slot is always free.
    const size_t mask = slots_.size() - 1;
    const uint64_t tag = h & ~LOCATION_MASK;
    size_t i = static_cast<size_t>(h) & mask;
    while (slots_[i] != 0) {
        // The tag is compared first, so the entry's bytes are read only when 24 hash bits agree;
        // the key itself then decides.
        if ((slots_[i] & ~LOCATION_MASK) == tag && entry_at((slots_[i] & LOCATION_MASK) - 1).key == key)
            return i;
        i = (i + 1) & mask;
    }
    return i;
}

void ExtractedMembers::note(std::string_view key, std::string_view path) {
    // Longer than any path the system takes: such a member was never written.
    if (key.size() > LENGTH_MOST || path.size() > LENGTH_MOST) return;
    // At most seven tenths full, so that a probe ends soon.
    if (10 * (count_ + 1) > 7 * slots_.size()) grow();
    // The slot is sought after growing, which moves the slots. A table of 1024 takes 716 names;
    // the 717th doubles it, as 7170 > 7168.
    const uint64_t h = hash(key);
    const size_t i = slot_of(key, h);
    if (slots_[i] == 0) ++count_;
    slots_[i] = (h & ~LOCATION_MASK) | (append(key, path) + 1);
}

bool ExtractedMembers::find(std::string_view key, std::string* path) const {
    if (slots_.empty()) return false;
    const uint64_t s = slots_[slot_of(key, hash(key))];
    if (s == 0) return false;
    const Entry e = entry_at((s & LOCATION_MASK) - 1);
    if (e.shares_start)
        *path = start_ + std::string(e.rest);
    else
        path->assign(e.rest.data(), e.rest.size());
    return true;
}

void ExtractedMembers::grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    for (uint64_t s : old) {
        if (s == 0) continue;
        const Entry e = entry_at((s & LOCATION_MASK) - 1);
        // The slot value stays as it is, but its place depends on low hash bits it does not hold,
        // so the key is hashed again.
        slots_[slot_of(e.key, hash(e.key))] = s;
    }
}

void ExtractedMembers::clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    block_used_ = 0;
    start_.clear();
    start_set_ = false;
    slots_.clear();
    slots_.shrink_to_fit();
    count_ = 0;
}
