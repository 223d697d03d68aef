// The member record: one member's header fields, and the small stream object
// through which the member's data moves between its own file and an archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "osdep/platform.h"

class TARFILE;

// A member's time, broken down. Months count from 0.
struct TARTIME {
    int32_t year;   // full year, e.g. 1995
    int32_t month;  // 0 to 11
    int32_t day;    // 1 to 31
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// Member kinds: the low byte of nm1.
constexpr int32_t NM1_WHOLE = 13;       // all the member's data follows this header
constexpr int32_t NM1_FINAL_PART = 15;  // last part of a member split over volumes
constexpr int32_t NM1_CONTINUED = 7;    // part continued on the next volume
constexpr int32_t NM1_NO_DATA = 16;     // entry without data of its own
constexpr int32_t NM1_HARD_LINK = 17;   // linkname holds the target, no data
constexpr int32_t NM1_SYMLINK = 18;     // linkname holds the target, no data
constexpr int32_t NM1_KIND_MASK = 0xFF;
constexpr int32_t NM1_COMPRESSED = 0x100;  // stored data is lh5-compressed

// Member record selectors of new_member / make_member_record (stream/member_records.h).
constexpr int MEMBER_PLAIN = 0;
constexpr int MEMBER_COMPRESSED = 1;

// What a member says beyond the nine numbers: the extension fields of our
// own headers, and what a Unix tar header holds. Each value counts only
// when its has_ flag is set; archives without them read as before.
struct MemberMeta {
    bool has_mtime = false;
    int64_t mtime = 0;  // seconds since 1970, UTC, any year
    bool has_mode = false;
    uint32_t mode = 0;  // POSIX st_mode: file type and permission bits
    bool has_part_crc = false;
    uint32_t part_crc = 0;  // CRC-32 of this part's stored bytes
    bool has_file_crc = false;
    uint32_t file_crc = 0;  // CRC-32 of the whole file's plain bytes
    bool has_owner = false;
    int64_t uid = 0, gid = 0;
    std::string uname, gname;
    // Unix tar: the member's header blocks exactly as read (extension
    // records included), so that an update can copy them unchanged while
    // the member keeps the name it was read under (raw_name).
    std::string raw_header;
    std::string raw_name;
    int32_t raw_size = 0;
    // Unix tar sparse member: the stored bytes are these (offset, length)
    // pieces of a file of sparse_size bytes; the rest of it is zeros.
    bool sparse = false;
    int64_t sparse_size = 0;
    std::vector<std::pair<int64_t, int64_t>> sparse_map;
    // Extraction: the stored bytes read did not match the part's check value.
    bool data_damaged = false;
    // Extraction: the target the member is written to, for reports made
    // while the record names the file beside it.
    std::string shown_name;
};

// st_mode file types as the formats store them (the same numbers on every
// platform, whatever the host's own headers say).
constexpr uint32_t STMODE_TYPE_MASK = 0170000;
constexpr uint32_t STMODE_DIR = 0040000;
constexpr uint32_t STMODE_FILE = 0100000;
constexpr uint32_t STMODE_LINK = 0120000;
constexpr uint32_t STMODE_PERMS = 07777;
constexpr uint32_t STMODE_SPECIAL = 07000;  // set-user-id, set-group-id, sticky

class TARMEMBER {
public:
    TARMEMBER();                         // every field cleared
    explicit TARMEMBER(TARFILE* owner);  // cleared, archive := owner
    TARMEMBER(const TARMEMBER&) = delete;
    TARMEMBER& operator=(const TARMEMBER&) = delete;

    // Virtual operations, in this order. Their behaviour per member class
    // belongs to the member stream classes (plain, compressed, copying).
    virtual ~TARMEMBER();
    // Opens the disk file to be added (name) as file. 1 on success, else 0.
    virtual int open_source();
    // Opens the file to extract into with the given stdio mode. 1 / 0.
    virtual int open_target(const char* mode);
    // Copies length stored bytes of the member into the archive stream out.
    virtual int store(FILE* out, int32_t length, const char* tag);
    // Positions file at start_from and copies length bytes from the archive
    // (through tar_read) into it; path names the target for messages.
    virtual int extract(TARFILE* from, int32_t length, const char* path);
    virtual int close();
    // The CRC-32 of the next length stored bytes that store would copy,
    // leaving the source where it is. False when they cannot be read.
    virtual bool part_check(int32_t length, uint32_t* crc);

    // Copies the header fields of other (name, link name, the nine header
    // numbers, time and positions); file, archive and derived fields stay.
    void copy_header(const TARMEMBER& other);
    // Clears the header fields, file and the write-side counters.
    void clear_header();

    char name[PATH_BUF];      // stored form after reading; the disk path when adding
    char linkname[PATH_BUF];  // link target of kinds 17 and 18, else empty
    int32_t level;            // first header number
    int32_t os_kind;          // kind of system that made the member (2: Unix tar)
    int32_t nm1;              // kind (low byte) and NM1_COMPRESSED
    int32_t size;             // stored data bytes of this part
    int32_t size_of_file;     // length of the file itself
    uint32_t tartime;         // DOS time word; Unix tar: seconds since 1970
    int32_t tardate;          // DOS date word; 0 for Unix tar
    uint32_t attr;            // DOS attribute bits
    uint32_t start_from;      // offset of this part's data in the member's stored data
    TARTIME time;             // the member's time, broken down
    int64_t hdr_pos;          // archive position of this member's header
    int64_t data_pos;         // stream position right after the header was read
    int32_t done;             // write side: stored bytes written in earlier parts
    int32_t fit;              // write side: length of the part that fits this volume
    MemberMeta meta;          // extension fields; copied with the header
    FILE* file;               // the member's own file while data moves
    TARFILE* archive;         // the archive the record belongs to
    // Extraction: set while the member's target holds data from extract, and
    // the CRC-32 of the part's bytes as they were read.
    bool extracted_ = false;
    uint32_t running_crc_ = 0;
    // Derived member classes add their own fields after these.
};
