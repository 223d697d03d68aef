// The fields of a Unix tar header block and its checksum.
#pragma once

#include <cstdint>
#include <string>

constexpr int TAR_NAME_LEN = 100;
constexpr int TAR_PREFIX_LEN = 155;
constexpr int TAR_CHKSUM_OFF = 148;
constexpr int TAR_CHKSUM_LEN = 8;
// Where the fields lie in a header block.
constexpr int TAR_MODE_OFF = 100;
constexpr int TAR_UID_OFF = 108;
constexpr int TAR_GID_OFF = 116;
constexpr int TAR_SIZE_OFF = 124;
constexpr int TAR_MTIME_OFF = 136;
constexpr int TAR_TYPE_OFF = 156;
constexpr int TAR_LINKNAME_OFF = 157;
constexpr int TAR_MAGIC_OFF = 257;
constexpr int TAR_UNAME_OFF = 265;
constexpr int TAR_GNAME_OFF = 297;
constexpr int TAR_OWNER_NAME_LEN = 32;
constexpr int TAR_DEVMAJOR_OFF = 329;
constexpr int TAR_DEVMINOR_OFF = 337;
constexpr int TAR_PREFIX_OFF = 345;
// Old GNU headers: the sparse map and the real size where ustar keeps the prefix.
constexpr int GNU_SPARSE_OFF = 386;
constexpr int GNU_SPARSE_ENTRIES = 4;
constexpr int GNU_IS_EXTENDED_OFF = 482;
constexpr int GNU_REALSIZE_OFF = 483;
constexpr int GNU_EXT_ENTRIES = 21;  // map entries of an extension block
constexpr int GNU_EXT_IS_EXTENDED_OFF = 504;

// Type flags.
constexpr char TAR_TYPE_FILE = '0';
constexpr char TAR_TYPE_OLD_FILE = '\0';
constexpr char TAR_TYPE_HARD_LINK = '1';
constexpr char TAR_TYPE_SYMLINK = '2';
constexpr char TAR_TYPE_CHAR_DEV = '3';
constexpr char TAR_TYPE_BLOCK_DEV = '4';
constexpr char TAR_TYPE_DIR = '5';
constexpr char TAR_TYPE_FIFO = '6';
constexpr char TAR_TYPE_CONTIGUOUS = '7';
constexpr char TAR_TYPE_PAX = 'x';
constexpr char TAR_TYPE_PAX_GLOBAL = 'g';
constexpr char TAR_TYPE_GNU_LONG_NAME = 'L';
constexpr char TAR_TYPE_GNU_LONG_LINK = 'K';
constexpr char TAR_TYPE_GNU_SPARSE = 'S';
constexpr char TAR_TYPE_GNU_DUMPDIR = 'D';    // a directory with a list of its contents as data
constexpr char TAR_TYPE_GNU_VOLUME = 'V';     // the archive's label
constexpr char TAR_TYPE_GNU_MULTIVOL = 'M';   // a member continued from the previous volume
constexpr char TAR_TYPE_GNU_OLD_NAMES = 'N';  // names too long for old headers, as a script

struct TarFields {
    std::string name;  // with the ustar prefix joined in front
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
// The text of a field: up to its first NUL or its end.
std::string tar_field_text(const unsigned char* field, int len);
// A plain non-negative decimal text (pax values; a fraction is dropped).
bool parse_decimal(const std::string& text, int64_t* out);
// The same with an optional leading "-" (pax times before 1970).
bool parse_signed_decimal(const std::string& text, int64_t* out);
