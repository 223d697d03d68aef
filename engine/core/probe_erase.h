// Taking an entry out of an open-addressed table with linear probing, where
// no mark is left for removed entries: the entries after the hole whose home
// is not between the hole and them move back into it, so that every entry
// stays reachable from its home.
#pragma once

#include <cstddef>

// slots holds mask + 1 entries; empty is the value of a free slot; home_of
// gives an entry's home slot. The entry at hole goes.
template <typename Slot, typename HomeOf>
void probe_erase(Slot* slots, size_t mask, size_t hole, const Slot& empty, HomeOf home_of) {
    for (size_t j = (hole + 1) & mask; slots[j] != empty; j = (j + 1) & mask) {
        const size_t home = home_of(slots[j]);
        const bool home_after_hole = ((home - hole) & mask) <= ((j - hole) & mask) && home != hole;
        if (home_after_hole) continue;
        slots[hole] = slots[j];
        hole = j;
    }
    slots[hole] = empty;
}
