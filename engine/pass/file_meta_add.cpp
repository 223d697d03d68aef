/*
 * Fills a member record from a search result and turns it into a symbolic link, directory or hard
 * link entry. The three entry makers set the kind in nm1 and zero both sizes. Hard links rest on
 * stored_files, which maps device and inode to a member name: it is filled once a member is
 * written and consulted for later files, so the calls must keep that order.
 */
#include "pass/file_meta_add.h"

#include <cstring>
#include <map>
#include <utility>

#include "archive/archive_times.h"
#include "core/engine_state.h"
#include "core/output.h"
#include "osdep/dos_dates.h"
#include "osdep/file_meta.h"
#include "osdep/paths.h"

namespace {

// The nearest dates the DOS words can hold (2107 itself reads back as 1980).
constexpr int32_t DOS_FIRST_DATE = (0 << 9) | (1 << 5) | 1;
constexpr uint32_t DOS_FIRST_TIME = 0;
constexpr int32_t DOS_LAST_DATE = (126 << 9) | (12 << 5) | 31;
// Seconds are held halved, so 29 stands for 58 and the last time is 23:59:58.
constexpr uint32_t DOS_LAST_TIME = (23 << 11) | (59 << 5) | 29;
constexpr int64_t FIRST_DOS_SECONDS = 315532800;  // 1980-01-01 UTC, near enough to pick a side

bool is_link_mode(uint32_t mode) { return (mode & STMODE_TYPE_MASK) == STMODE_LINK; }

}  // namespace

void take_file_meta(TARMEMBER* m, const dta* found) {
    if (found->ffblk.time_write == 0 && found->time != 0) {
        // A record that carries only the packed time: nothing more exact.
        const int64_t seconds = unpack_dos_time(found->time);
        if (seconds < 0) return;
        m->meta.has_mtime = true;
        m->meta.mtime = seconds;
        return;
    }
    m->meta.has_mtime = true;
    m->meta.mtime = found->ffblk.time_write;
    if (platform_has_posix_meta() && found->ffblk.mode != 0) {
        m->meta.has_mode = true;
        m->meta.mode = found->ffblk.mode;
        m->meta.has_owner = true;
        m->meta.uid = found->ffblk.uid;
        m->meta.gid = found->ffblk.gid;
        m->meta.uname = user_name(m->meta.uid);
        m->meta.gname = group_name(m->meta.gid);
    }
    // Zero from pack_dos_time is taken as out of range: time 0 (1970) lies below 315532800 and
    // gets 1980-01-01, a time in 2110 gets 2106-12-31. Other times leave tardate and tartime
    // alone.
    if (pack_dos_time(found->ffblk.time_write) == 0) {
        const bool early = found->ffblk.time_write < FIRST_DOS_SECONDS;
        m->tardate = early ? DOS_FIRST_DATE : DOS_LAST_DATE;
        m->tartime = early ? DOS_FIRST_TIME : DOS_LAST_TIME;
        if (!dos_clamp_noted) {
            eng_printf(
                "qxeng: %s: its time lies outside 1980-2106; the DOS date shows the nearest "
                "one, the exact time is kept beside it.\n",
                m->name);
            dos_clamp_noted = true;
        }
    }
    unixtime2TARTIME(&m->time, m->meta.mtime);
}

bool make_symlink_member(TARMEMBER* m) {
    std::string target;
    const int err = read_symlink(m->name, &target);
    // The text must be shorter than the field to leave a byte for the terminator; the member is
    // changed only after this check.
    if (err != 0 || target.size() >= sizeof m->linkname) {
        eng_printf("qxeng: %s: %s, not added.\n", m->name,
                   err != 0 ? std::strerror(err) : "the link's text is too long");
        return false;
    }
    std::memcpy(m->linkname, target.c_str(), target.size() + 1);
    m->nm1 = NM1_SYMLINK;
    m->size = m->size_of_file = 0;
    m->attr = 0;
    return true;
}

void make_directory_member(TARMEMBER* m) {
    const size_t n = std::strlen(m->name);
    // Separator and terminator take bytes n and n + 1; a name without room for both stays as it
    // is.
    if (n > 0 && !is_path_separator(static_cast<unsigned char>(m->name[n - 1])) && n + 1 < sizeof m->name) {
        m->name[n] = PATH_SEP;
        m->name[n + 1] = '\0';
    }
    m->nm1 = NM1_NO_DATA;
    m->size = m->size_of_file = 0;
}

bool make_hard_link_member(TARMEMBER* m, const dta* found) {
    if (found->ffblk.nlink < 2 || is_link_mode(found->ffblk.mode)) return false;
    auto it = stored_files.find({found->ffblk.device, found->ffblk.inode});
    if (it == stored_files.end() || it->second.size() >= sizeof m->linkname) return false;
    std::memcpy(m->linkname, it->second.c_str(), it->second.size() + 1);
    m->nm1 = NM1_HARD_LINK;
    m->size = m->size_of_file = 0;
    return true;
}

void remember_stored(const TARMEMBER& m, const dta* found) {
    // A file split over volumes has the kind of its final part by now.
    const int32_t kind = m.nm1 & NM1_KIND_MASK;
    if (found->ffblk.nlink < 2 || (kind != NM1_WHOLE && kind != NM1_FINAL_PART)) return;
    // The first name recorded for a key stays. If a, b and c share an inode and a is stored whole,
    // b and c both become links to a.
    stored_files.emplace(std::make_pair(found->ffblk.device, found->ffblk.inode), m.name);
}
