// GNU sparse members of Unix tar archives: the map of the pieces of a file
// that are stored (offset, length); the rest of the file is zeros. Old GNU
// headers ('S') hold the map in the header and extension blocks after it;
// pax writers describe it in GNU.sparse.* records (formats 0.0 and 0.1) or
// put it at the start of the member's data (format 1.0).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TARFILE;

using SparseMap = std::vector<std::pair<int64_t, int64_t>>;

// What GNU.sparse.* records said.
struct PaxSparse {
    bool present = false;
    int64_t major = -1, minor = -1;
    std::string name;  // the file's real name (the header's is made up)
    int64_t real_size = -1;
    int64_t numblocks = -1;
    int64_t pending_offset = -1;  // 0.0: an offset waiting for its numbytes
    SparseMap map;
};

// Takes one GNU.sparse.* record. False when its value is damage.
bool pax_sparse_record(const std::string& key, const std::string& value, PaxSparse* sparse);
// The map of an old GNU sparse header (and its extension blocks, read from
// archive and added to raw) and the file's real size.
bool read_old_gnu_sparse(TARFILE* archive, const unsigned char* header, SparseMap* map, int64_t* real_size,
                         std::string* raw);
// The map and real size from the records; for format 1.0 the map is read
// from the start of the member's data (its blocks go to raw, their length
// to map_bytes).
bool finish_pax_sparse(TARFILE* archive, PaxSparse* sparse, SparseMap* map, int64_t* real_size,
                       int64_t* map_bytes, std::string* raw);
// The pieces lie in order inside a file of real_size bytes and add up to the
// stored bytes.
bool sparse_map_fits(const SparseMap& map, int64_t stored, int64_t real_size);
