// The compressed member of RIRAZO archives: its data passes through the
// temporary file lz_temp_path, compressed into it before storing and
// collected in it before decoding into the target.
#pragma once

#include "archive/tar_member.h"

class LZTARMEMBER : public TARMEMBER {
public:
    explicit LZTARMEMBER(TARFILE* owner) : TARMEMBER(owner) {}
    ~LZTARMEMBER() override;
    LZTARMEMBER(const LZTARMEMBER&) = delete;
    LZTARMEMBER& operator=(const LZTARMEMBER&) = delete;

    // Compresses name into the temporary file, which becomes file; size
    // becomes the stored length and NM1_COMPRESSED is set. Data that does
    // not shrink is stored as it is: file is then name itself and the flag
    // is clear. 1, or 0 when a file cannot be opened.
    int open_source() override;
    // Opens the temporary file instead of name: afresh, or, for a later part
    // of a split member, the file that holds the parts collected so far.
    int open_target(const char* mode) override;
    // The check value that a worker took of a stream compressed ahead, when
    // the part is the whole stream; else the stream is read for it.
    bool part_check(int32_t length, uint32_t* crc) override;
    // Frees the memory of a stream compressed ahead (its file is closed).
    void drop_ahead();
    // Adding: closes and removes the temporary file. Extracting a whole
    // member or a final part: decodes the temporary file into name and
    // removes it; a part continued on the next volume keeps it. 0 on
    // success; EOF when the target cannot be opened, the data does not
    // decode, or the copy into the temporary file had already failed.
    int close() override;

    int source_open = 0;           // 1 after open_source, 0 after open_target
    bool ahead = false;            // file is a stream compressed ahead: it has no name
    char* ahead_memory = nullptr;  // the bytes file reads, when it reads memory
    bool ahead_crc_known = false;  // ahead_crc is the check value of all of it
    uint32_t ahead_crc = 0;
};
