// The members an extraction has put on disk, by stored name, with the path
// each went to: a hard link of the run goes only to one of them. Kept
// compact, since a run notes every member it extracts: the names and paths
// lie back to back in blocks of bytes, a path without the start it shares
// with the others, and the table that finds them holds one number a name
// (about 40 bytes a member in all, where a map of strings took 150).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ExtractedMembers {
public:
    // Notes that the member stored as key is at path, in place of what an
    // earlier member of that key noted.
    void note(std::string_view key, std::string_view path);
    // The path noted for key into *path; false when none was.
    bool find(std::string_view key, std::string* path) const;
    void clear();
    size_t size() const { return count_; }

private:
    struct Entry {
        std::string_view key;
        std::string_view rest;  // the path after the shared start, when it has that start
        bool shares_start;
    };
    Entry entry_at(uint64_t at) const;
    uint64_t append(std::string_view key, std::string_view path);
    size_t slot_of(std::string_view key, uint64_t h) const;
    void grow();
    static uint64_t hash(std::string_view key);

    // Entries: the key's length and the rest's (two bytes each, the top bit
    // of the rest's saying whether the path has the shared start), then the
    // bytes of both. An entry never spans two blocks.
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t block_used_ = 0;  // bytes used of the last block
    // What the first path noted has before its key (the destination, most
    // often), or else up to its last separator: the start most paths share.
    std::string start_;
    bool start_set_ = false;
    // Where each entry is (block << 20 | offset, plus one; 0 empty), and the
    // top bits of its hash, which spare most comparisons of keys.
    std::vector<uint64_t> slots_;
    size_t count_ = 0;
};
