// A set of path names kept as 64-bit hashes, 16 bytes a name at most: it
// may say a name was met when only one of the same hash was, never that a
// name was not met when it was. Names are taken as a file system that
// ignores letters' case would take them, with runs of separators as one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class NameHashes {
public:
    // Whether name (or one of its hash) is in the set.
    bool contains(const char* name) const;
    // Adds name; false when it (or one of its hash) was there already.
    bool insert(const char* name);
    void clear();
    size_t size() const { return count_; }

private:
    static uint64_t hash(const char* name);
    size_t slot_of(uint64_t h) const;
    void grow();

    std::vector<uint64_t> slots_;  // 0: empty
    size_t count_ = 0;
};
