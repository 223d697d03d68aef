#include "core/name_hashes.h"

#include "core/hash_mix.h"
#include "osdep/paths.h"

uint64_t NameHashes::hash(const char* name) {
    // Over the name as described above (a last separator is no part of it).
    uint64_t h = FNV_OFFSET;
    bool separator = false;  // one is owed before the next name's bytes
    for (const char* p = name; *p; ++p) {
        if (is_path_separator(*p)) {
            separator = true;
            continue;
        }
        if (separator) h = fnv_step(h, '/');
        separator = false;
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        h = fnv_step(h, c);
    }
    h = final_mix(h);
    return h ? h : 1;
}

size_t NameHashes::slot_of(uint64_t h) const {
    const size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>(h) & mask;
    while (slots_[i] != 0 && slots_[i] != h) i = (i + 1) & mask;
    return i;
}

bool NameHashes::contains(const char* name) const {
    if (slots_.empty()) return false;
    return slots_[slot_of(hash(name))] != 0;
}

bool NameHashes::insert(const char* name) {
    // At most half full, so that a probe ends soon.
    if (2 * (count_ + 1) > slots_.size()) grow();
    const uint64_t h = hash(name);
    const size_t i = slot_of(h);
    if (slots_[i] != 0) return false;
    slots_[i] = h;
    ++count_;
    return true;
}

void NameHashes::grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    for (uint64_t h : old)
        if (h != 0) slots_[slot_of(h)] = h;
}

void NameHashes::clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    count_ = 0;
}
