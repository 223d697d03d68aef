// The stored names of the member parts an archive has written, in writing
// order. An archive keeps them for as long as it is open, so a run over a
// hundred thousand files would hold every full path once more; the store
// keeps each name as the length of what it shares with the name before it
// and the rest (names come out of a tree walk, so most share their whole
// directory), in blocks that are never moved, so that it neither holds the
// paths whole nor copies them all whenever it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MemberNameStore {
public:
    void append(std::string_view name);
    std::string at(size_t index) const;  // index < size()
    size_t size() const { return count_; }

private:
    struct Block {
        std::unique_ptr<unsigned char[]> bytes;
        size_t size = 0;
        size_t used = 0;
    };
    struct Position {
        size_t block = 0;
        size_t offset = 0;
    };
    // Decodes the record at *at onto name (which holds the name before it)
    // and moves *at to the record after it.
    void decode(Position* at, std::string* name) const;

    std::vector<Block> blocks_;
    std::vector<Position> whole_;  // where each name kept whole begins
    size_t count_ = 0;
    std::string last_;
};
