/*
 * Sets up and duplicates the header state of a member record. Both constructors start from
 * clear_header and then set archive, because clearing leaves that pointer as it was.
 */
#include "archive/tar_member.h"

#include <cstring>

TARMEMBER::TARMEMBER() {
    clear_header();
    archive = nullptr;
}

TARMEMBER::TARMEMBER(TARFILE* owner) {
    clear_header();
    archive = owner;
}

void TARMEMBER::clear_header() {
    name[0] = '\0';
    linkname[0] = '\0';
    level = os_kind = nm1 = size = size_of_file = 0;
    tartime = 0;
    tardate = 0;
    attr = start_from = 0;
    time = TARTIME{};
    hdr_pos = data_pos = 0;
    meta = MemberMeta{};
    done = fit = 0;
    file = nullptr;
}

void TARMEMBER::copy_header(const TARMEMBER& other) {
    // memcpy must not be given overlapping ranges, so a record copied onto itself stops here.
    if (&other == this) return;
    std::memcpy(name, other.name, sizeof name);
    std::memcpy(linkname, other.linkname, sizeof linkname);
    level = other.level;
    os_kind = other.os_kind;
    nm1 = other.nm1;
    size = other.size;
    size_of_file = other.size_of_file;
    tartime = other.tartime;
    tardate = other.tardate;
    attr = other.attr;
    start_from = other.start_from;
    time = other.time;
    hdr_pos = other.hdr_pos;
    data_pos = other.data_pos;
    meta = other.meta;
}
