// The member whose data is read straight from another open archive, for
// copying members between archives.
#pragma once

#include "archive/tar_member.h"

class COPYTARMEMBER : public TARMEMBER {
public:
    // owner is the archive the data is read from.
    explicit COPYTARMEMBER(TARFILE* owner) : TARMEMBER(owner) {}
    ~COPYTARMEMBER() override;

    // file := the source archive's stream, and the archive's position :=
    // data_pos. 1 when the archive has a stream.
    int open_source() override;
    // Copies length bytes from the source archive, through its reads, so
    // that the archive's own position ends right after the member's data
    // and its trailer is read from the right place.
    int store(FILE* out, int32_t length, const char* tag) override;
    // As the compressed member's, with copy_temp_path.
    int open_target(const char* mode) override;
    // The archive's stream stays open (it is the archive's); a temporary
    // file opened as target is closed and removed. 0 on success.
    int close() override;
    bool part_check(int32_t length, uint32_t* crc) override;

    int source_open = 0;
};
