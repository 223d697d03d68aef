// The member record: one member's header fields, and the small stream object
// through which the member's data moves between its own file and an archive.
#pragma once

#include <cstdint>
#include <cstdio>

#include "osdep/platform.h"

class TARFILE;

// A member's time, broken down. Months count from 0.
struct TARTIME {
    int32_t year;    // full year, e.g. 1995
    int32_t month;   // 0 to 11
    int32_t day;     // 1 to 31
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// Member kinds: the low byte of nm1.
constexpr int32_t NM1_WHOLE = 13;      // all the member's data follows this header
constexpr int32_t NM1_FINAL_PART = 15; // last part of a member split over volumes
constexpr int32_t NM1_CONTINUED = 7;   // part continued on the next volume
constexpr int32_t NM1_NO_DATA = 16;    // entry without data of its own
constexpr int32_t NM1_HARD_LINK = 17;  // linkname holds the target, no data
constexpr int32_t NM1_SYMLINK = 18;    // linkname holds the target, no data
constexpr int32_t NM1_KIND_MASK = 0xFF;
constexpr int32_t NM1_COMPRESSED = 0x100;  // stored data is lh5-compressed

// Member record selectors of new_member / make_member_record (stream/member_records.h).
constexpr int MEMBER_PLAIN = 0;
constexpr int MEMBER_COMPRESSED = 1;

class TARMEMBER {
public:
    TARMEMBER();                           // every field cleared
    explicit TARMEMBER(TARFILE* owner);    // cleared, archive := owner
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
    FILE* file;               // the member's own file while data moves
    TARFILE* archive;         // the archive the record belongs to
    // Derived member classes add their own fields after these.
};
