/*
 * Keeps a tree of numbered nodes in fixed blocks, with names packed into shared character blocks
 * and a hash index from parent and name to node. Stored names are split at separators and resolved
 * from the root, one child lookup per part. Index slots hold node numbers alone, so a node's
 * parent and name key must not change while it is indexed. Flags tell whether a node's record is a
 * position in the archive, an index into the kept header copies, or absent.
 */
#include "tree/member_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/hash_mix.h"
#include "core/probe_erase.h"
#include "osdep/file_attrs.h"
#include "osdep/file_names.h"
#include "osdep/name_key.h"
#include "osdep/paths.h"
#include "osdep/platform.h"
#include "tree/node_header.h"

namespace {

constexpr size_t FIRST_SLOTS = 1024;

// The parts of a stored name one by one: calls part for each, stops at the
// first that answers false and says whether all were taken.
template <typename Take>
bool each_part(std::string_view stored, Take part) {
    // Empty parts are skipped: with '/' as separator, "a//b" gives "a" and "b", and "" gives no
    // part and answers true.
    size_t begin = 0;
    while (begin <= stored.size()) {
        size_t end = begin;
        while (end < stored.size() && !is_path_separator(static_cast<unsigned char>(stored[end]))) ++end;
        if (end > begin && !part(stored.substr(begin, end - begin))) return false;
        begin = end + 1;
    }
    return true;
}

}  // namespace

MemberTable::MemberTable() { clear(); }

MemberTable::~MemberTable() = default;

void MemberTable::clear() {
    node_blocks_.clear();
    name_blocks_.clear();
    name_end_ = 0;
    count_ = 0;
    slots_.reset();
    mask_ = 0;
    used_ = 0;
    added_.clear();
    links_.clear();
    // The root must be the first node made once count_ is back at 0, so that it gets the number
    // ROOT. Its parent stays NONE, which is how remove() knows to leave it alone.
    const Id root = make_node();
    at(root).attr = FA_DIREC;
}

MemberTable::Id MemberTable::make_node() {
    // NONE marks empty slots and missing links, so the numbering stops short of it.
    if (count_ >= NONE - 1) throw std::length_error("too many members");
    // A block holds 4096 nodes: node 5000 is entry 904 of block 1. Growing the vector moves only
    // the block pointers, so a Node& stays valid while more nodes are made.
    const size_t block = count_ >> NODE_BLOCK_BITS;
    if (block == node_blocks_.size())
        node_blocks_.push_back(std::make_unique<Node[]>(size_t{1} << NODE_BLOCK_BITS));
    return static_cast<Id>(count_++);
}

uint32_t MemberTable::store_name(std::string_view name) {
    constexpr uint32_t block_size = 1u << NAME_BLOCK_BITS;
    if (name.size() > block_size) throw std::length_error("name too long");
    auto block = static_cast<size_t>(name_end_ >> NAME_BLOCK_BITS);
    auto offset = static_cast<uint32_t>(name_end_ & (block_size - 1));
    // A name never straddles two blocks: one that would not fit begins the
    // next block.
    if (offset + name.size() > block_size) {
        // With name_end_ at 65530, a name of 10 bytes goes to position 65536, the start of block
        // 1, and the last 6 bytes of block 0 stay unused.
        ++block;
        offset = 0;
    }
    // A position has 32 bits, 16 for the block and 16 for the offset, so block 65536 could not be
    // expressed.
    if (block >= (size_t{1} << (32 - NAME_BLOCK_BITS))) throw std::length_error("too many names");
    if (block == name_blocks_.size()) name_blocks_.push_back(std::make_unique<char[]>(block_size));
    std::memcpy(&name_blocks_[block][offset], name.data(), name.size());
    const auto at_name = static_cast<uint32_t>((block << NAME_BLOCK_BITS) | offset);
    name_end_ = uint64_t{at_name} + name.size();
    return at_name;
}

std::string_view MemberTable::name(Id node) const {
    const Node& n = at(node);
    if (n.name_length == 0) return {};
    const char* block = name_blocks_[n.name_at >> NAME_BLOCK_BITS].get();
    return std::string_view(block + (n.name_at & ((1u << NAME_BLOCK_BITS) - 1)), n.name_length);
}

void MemberTable::rename(Id node, std::string_view new_name) {
    if (name(node) == new_name) return;
    Node& n = at(node);
    // The index is not touched, so the new name must have the same key, or the node could no
    // longer be found from its home slot. The old bytes stay in their block until clear().
    n.name_at = store_name(new_name);
    n.name_length = static_cast<uint16_t>(new_name.size());
}

uint64_t MemberTable::hash_of(Id dir, std::string_view name) const {
    uint64_t h = FNV_OFFSET;
    // The directory's number goes in first, so that one name used in many directories does not
    // pile up on one home slot. Names that same_file_name takes as equal need equal keys here, or
    // child() would miss them.
    for (int i = 0; i < 4; ++i) h = fnv_step(h, static_cast<unsigned char>(dir >> (8 * i)));
    for (unsigned char c : file_name_key(name)) h = fnv_step(h, c);
    return final_mix(h);
}

size_t MemberTable::home_of(Id node) const { return hash_of(at(node).parent, name(node)) & mask_; }

MemberTable::Id MemberTable::child(Id dir, std::string_view wanted) const {
    if (!slots_) return NONE;
    // The walk ends because a table at most half full has an empty slot. Both parent and name are
    // compared, since different pairs can share a run of slots.
    for (size_t i = hash_of(dir, wanted) & mask_; slots_[i] != NONE; i = (i + 1) & mask_) {
        const Id node = slots_[i];
        if (at(node).parent == dir && same_file_name(name(node), wanted)) return node;
    }
    return NONE;
}

void MemberTable::grow_index() {
    // At most half full, so that a search for a missing name (every new
    // member's) ends after a probe or two.
    if (slots_ && (used_ + 1) * 2 <= mask_ + 1) return;
    const size_t old_count = slots_ ? mask_ + 1 : 0;
    std::unique_ptr<Id[]> old = std::move(slots_);
    // 1024 slots take 512 nodes; the next one doubles the table to 2048.
    const size_t count = old_count ? old_count * 2 : FIRST_SLOTS;
    slots_.reset(new Id[count]);
    std::fill(slots_.get(), slots_.get() + count, NONE);
    mask_ = count - 1;
    for (size_t i = 0; i < old_count; ++i) {
        if (old[i] == NONE) continue;
        // The nodes are already known to be distinct, so the first free slot will do and no names
        // are compared.
        size_t j = home_of(old[i]);
        while (slots_[j] != NONE) j = (j + 1) & mask_;
        slots_[j] = old[i];
    }
}

void MemberTable::index(Id node) {
    grow_index();
    size_t i = home_of(node);
    while (slots_[i] != NONE) i = (i + 1) & mask_;
    slots_[i] = node;
    ++used_;
}

void MemberTable::unindex(Id node) {
    if (!slots_) return;
    size_t hole = home_of(node);
    // Node numbers are compared, not names, so that of two siblings with one key the right one
    // goes. Reaching an empty slot means that node was not indexed.
    while (slots_[hole] != node) {
        if (slots_[hole] == NONE) return;
        hole = (hole + 1) & mask_;
    }
    // Searches stop at an empty slot, so a bare hole would cut off entries further along the run;
    // closing it takes each entry's home.
    probe_erase(slots_.get(), mask_, hole, NONE, [this](Id n) { return home_of(n); });
    --used_;
}

MemberTable::Id MemberTable::add_child(Id dir, std::string_view child_name, uint32_t attr) {
    const Id node = make_node();
    Node& n = at(node);
    n.parent = dir;
    n.attr = attr;
    n.name_at = store_name(child_name);
    n.name_length = static_cast<uint16_t>(child_name.size());
    Node& d = at(dir);
    n.next = d.first_child;
    d.first_child = node;
    // This comes last, as the home slot is computed from the parent and name set above.
    index(node);
    return node;
}

MemberTable::Id MemberTable::find(std::string_view stored) const {
    Id node = ROOT;
    // The first missing part ends the walk with node at NONE, which is then the answer.
    each_part(stored, [&](std::string_view part) {
        node = child(node, part);
        return node != NONE;
    });
    return node;
}

MemberTable::Id MemberTable::make_dirs(std::string_view stored) {
    Id node = ROOT;
    each_part(stored, [&](std::string_view part) {
        const Id found = child(node, part);
        node = found != NONE ? found : add_child(node, part, FA_DIREC);
        return true;
    });
    return node;
}

std::string_view MemberTable::last_part(std::string_view stored) {
    size_t i = stored.size();
    while (i > 0 && !is_path_separator(static_cast<unsigned char>(stored[i - 1]))) --i;
    return stored.substr(i);
}

MemberTable::Id MemberTable::add_path(std::string_view stored, uint32_t attr) {
    const std::string_view last = last_part(stored);
    // For "a/b/c", last is "c" and make_dirs gets "a/b/", whose trailing separator adds no part.
    // The child is then added without a search for one of the same name.
    const Id dir = make_dirs(stored.substr(0, stored.size() - last.size()));
    return add_child(dir, last, attr);
}

void MemberTable::remove(Id node) {
    const Id dir = at(node).parent;
    if (dir == NONE) return;
    // link points at the field that holds the number, be it the list's head or a sibling's next,
    // so both are unlinked the same way.
    for (Id* link = &at(dir).first_child; *link != NONE; link = &at(*link).next) {
        if (*link != node) continue;
        *link = at(node).next;
        // unindex finds the slot from the node's parent and name, so these must still be in place.
        unindex(node);
        at(node).next = NONE;
        return;
    }
}

std::string MemberTable::path(Id node) const {
    std::vector<std::string_view> chain;
    // Names are gathered upwards and joined in reverse; the root adds none, so its own path is
    // empty.
    for (Id n = node; n != ROOT && n != NONE; n = at(n).parent) chain.push_back(name(n));
    std::string joined;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!joined.empty()) joined += PATH_SEP;
        joined += *it;
    }
    return joined;
}

bool MemberTable::is_dir(Id node) const { return (at(node).attr & FA_DIREC) != 0; }

void MemberTable::drop_record(Node& n) {
    // where must still hold the old index here, so callers overwrite it only afterwards. The
    // emptied entry stays in added_, as taking it out would shift the indexes that other nodes
    // hold.
    if (n.flags & ADDED) added_[static_cast<size_t>(n.where)].reset();
    n.flags &= static_cast<uint8_t>(~(LOADED | ADDED | HARD_LINK));
}

void MemberTable::set_loaded(Id node, int64_t hdr_pos, bool hard_link, std::string_view linkname) {
    Node& n = at(node);
    drop_record(n);
    n.where = hdr_pos;
    n.flags |= LOADED;
    if (hard_link) {
        n.flags |= HARD_LINK;
        links_[node] = std::string(linkname);
    } else {
        links_.erase(node);
    }
}

void MemberTable::set_added(Id node, std::unique_ptr<NodeHeader> header) {
    Node& n = at(node);
    drop_record(n);
    links_.erase(node);
    n.where = static_cast<int64_t>(added_.size());
    n.flags |= ADDED;
    added_.push_back(std::move(header));
}

const NodeHeader* MemberTable::added(Id node) const {
    const Node& n = at(node);
    // For a loaded node where is an archive position, so the flag has to be tested before it
    // serves as an index.
    return (n.flags & ADDED) ? added_[static_cast<size_t>(n.where)].get() : nullptr;
}

bool MemberTable::is_hard_link(Id node) const {
    if (const NodeHeader* header = added(node)) return (header->nm1 & NM1_KIND_MASK) == NM1_HARD_LINK;
    return (at(node).flags & HARD_LINK) != 0;
}

std::string MemberTable::linkname(Id node) const {
    if (const NodeHeader* header = added(node)) return header->linkname();
    auto it = links_.find(node);
    return it == links_.end() ? std::string() : it->second;
}
