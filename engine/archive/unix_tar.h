// Unix tar archives: 512-byte header blocks with octal fields and a
// checksum, data padded to 512 bytes, two zero blocks at the end.
#pragma once

#include <cstdint>
#include <string>

#include "archive/tar_file.h"

constexpr int TAR_BLOCK = 512;

class UNIXTARFILE : public TARFILE {
public:
    UNIXTARFILE();
    const ArchiveClass* runtime_class() const override;
    int probe() override;
    int read_header(TARMEMBER* member) override;
    int end_member(TARMEMBER* member) override;
    int32_t constru_head(TARMEMBER* member, int32_t part_len, ArchiveBlock* out) override;
    int32_t constru_tail(TARMEMBER* member, int32_t part_len, ArchiveBlock* out) override;
    int write_end() override;

    static const ArchiveClass class_record;

private:
    // One header: 1 a member, 2 a member passed over (the next follows),
    // 0 with the error set.
    int read_one_header(TARMEMBER* member);
    // Reports a member this engine does not extract, counts it as failed and
    // moves past its data_size bytes of data.
    void pass_over(const std::string& name, const char* why, int64_t data_size);
    void pass_over_quietly(int64_t data_size);
};
