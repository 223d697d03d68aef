/*
 * Hashes a key to a home slot and walks forward, wrapping round, to the matching node or the first
 * empty slot. Insertions make room first, which also creates the table, while lookup and removal
 * check that there is one. Keys are read from the nodes at each probe, so a node must stay alive
 * and keep its key while it is indexed.
 */
#include "tree/child_index.h"

#include <functional>

#include "core/probe_erase.h"
#include "tree/tree_node.h"

namespace {

constexpr size_t FIRST_SLOTS = 16;

}  // namespace

std::unique_ptr<ChildIndex> ChildIndex::of_list(TREENODE* head) {
    auto index = std::make_unique<ChildIndex>();
    for (TREENODE* n = head; n; n = n->next) index->put_if_absent(n);
    return index;
}

size_t ChildIndex::home_of(std::string_view key) const { return std::hash<std::string_view>()(key) & mask_; }

size_t ChildIndex::slot_of(std::string_view key) const {
    size_t i = home_of(key);
    while (slots_[i] && slots_[i]->index_key() != key) i = (i + 1) & mask_;
    return i;
}

TREENODE* ChildIndex::find(std::string_view key) const { return slots_ ? slots_[slot_of(key)] : nullptr; }

void ChildIndex::make_room() {
    // At most half full, so that a search for a missing name (every new
    // member's) ends after a probe or two.
    if (slots_ && (used_ + 1) * 2 <= mask_ + 1) return;
    const size_t old_count = slots_ ? mask_ + 1 : 0;
    std::unique_ptr<TREENODE*[]> old = std::move(slots_);
    // With 16 slots and eight entries held, the next put doubles the table to 32, even one that
    // only replaces.
    const size_t count = old_count ? old_count * 2 : FIRST_SLOTS;
    slots_ = std::make_unique<TREENODE*[]>(count);  // all null
    mask_ = count - 1;
    // slot_of probes the new slots_ and mask_, so both must be set before this.
    for (size_t i = 0; i < old_count; ++i)
        if (old[i]) slots_[slot_of(old[i]->index_key())] = old[i];
}

void ChildIndex::put(TREENODE* node) {
    make_room();
    const size_t i = slot_of(node->index_key());
    if (!slots_[i]) ++used_;
    slots_[i] = node;
}

void ChildIndex::put_if_absent(TREENODE* node) {
    make_room();
    const size_t i = slot_of(node->index_key());
    if (slots_[i]) return;
    slots_[i] = node;
    ++used_;
}

bool ChildIndex::erase(std::string_view key, const TREENODE* node) {
    if (!slots_) return false;
    size_t hole = slot_of(key);
    // Another node may hold the key by now, and its entry must stay.
    if (slots_[hole] != node) return false;
    probe_erase(slots_.get(), mask_, hole, static_cast<TREENODE*>(nullptr),
                [this](const TREENODE* n) { return home_of(n->index_key()); });
    --used_;
    return true;
}
