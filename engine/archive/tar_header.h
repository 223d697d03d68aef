// The fields of a Unix tar header block and its checksum.
#pragma once

#include <cstdint>
#include <string>

constexpr int TAR_NAME_LEN = 100;
constexpr int TAR_PREFIX_LEN = 155;
constexpr int TAR_CHKSUM_OFF = 148;
constexpr int TAR_CHKSUM_LEN = 8;

struct TarFields {
    std::string name;      // with the ustar prefix joined in front
    std::string linkname;
    int64_t size = 0;
    int64_t mtime = 0;
    char typeflag = 0;
    int64_t mode = 0, uid = 0, gid = 0;  // 0 where the field is damaged: these never frame data
    std::string uname, gname;
};

// The sum of the block with the checksum field taken as spaces, each byte
// counted as a signed (or unsigned) 8-bit value.
int64_t tar_checksum(const unsigned char* block, bool signed_bytes);
// The stored checksum matches the signed or the unsigned sum. Writers differ
// in which sum they store; both are accepted.
bool tar_checksum_ok(const unsigned char* block);
// Parses a numeric field: spaces, octal digits, then space or NUL (or GNU
// base-256 when the first byte has its top bit set). False for anything else.
bool tar_number(const unsigned char* field, int len, int64_t* out);
// Name, link name, size, mtime, typeflag of a header block. False when a
// number field is damaged.
bool tar_parse_fields(const unsigned char* block, TarFields* out);
// A plain non-negative decimal text (pax values; a fraction is dropped).
bool parse_decimal(const std::string& text, int64_t* out);
// The same with an optional leading "-" (pax times before 1970).
bool parse_signed_decimal(const std::string& text, int64_t* out);
