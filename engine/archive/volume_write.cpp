// Room on the volume being written, and the length of the part of a member
// that still fits there.
#include "archive/volume_write.h"

#include <cstdio>

#include "archive/archive_ops.h"
#include "archive/tar_file.h"
#include "osdep/disk_space.h"
#include "osdep/file_io.h"

const int32_t disk_sizes[DISK_TYPE_COUNT] = {362496, 1213952, 720000, 1457664};

namespace {

constexpr int32_t SMALLEST_PART = 9;  // less than this is not worth a header
constexpr int FIT_PASSES = 17;
constexpr unsigned char PROBE_BYTE = 0xF3;

int32_t clamp32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The kind a part gets when it holds the rest of the member.
void mark_whole_or_final(TARMEMBER* m) {
    m->nm1 = (m->nm1 & ~NM1_KIND_MASK) | (m->start_from == 0 ? NM1_WHOLE : NM1_FINAL_PART);
}

// A part that the next volume continues.
void mark_continued(TARMEMBER* m) { m->nm1 = (m->nm1 & ~0xF8) | 0x07; }

}  // namespace

int is_measuring(const TARFILE* archive) {
    return (archive->mode & OPEN_KIND_MASK) == OPEN_NO_STREAM ? 1 : 0;
}

int32_t member_part_size(TARMEMBER* member, int32_t n) {
    TARFILE* a = member->archive;
    int64_t head = a ? a->constru_head(member, n, nullptr) : 0;
    int64_t tail = a ? a->constru_tail(member, n, nullptr) : 0;
    return clamp32(head + tail + n);
}

int can_write(TARFILE* archive, int32_t n) {
    if (is_measuring(archive)) return archive->room >= n ? 1 : 0;
    if (n <= 0) return 1;
    if (!archive->file) return 0;
    std::fflush(archive->file);
    int fd = stream_fd(archive->file);
    int64_t p = qx_lseek(fd, 0, SEEK_CUR);
    if (p < 0) return 0;
    if (volume_limit > 0 && p + n > volume_limit) return 0;
    const int64_t size = qx_fd_size(fd);
    if (qx_lseek(fd, p + n - 1, SEEK_SET) < 0) return 0;
    const unsigned char probe = PROBE_BYTE;
    long written = qx_write(fd, &probe, 1);
    // A probe past the end has made the file longer. The part about to be
    // written covers it, but when less is written here (nothing fits, or a
    // shorter part) the file would end in bytes that belong to no member:
    // the file is cut back to what it held.
    if (size >= 0 && p + n > size) qx_ftruncate(fd, size);
    qx_lseek(fd, p, SEEK_SET);
    return written == 1 ? 1 : 0;
}

int32_t space_left(TARFILE* archive, int32_t) {
    if (is_measuring(archive)) return archive->room;
    if (!archive->file) return 0;
    // Flushed, the system's free-space figure counts everything written so
    // far; the stream stays open (nothing is gained by reopening it, and a
    // reopen that failed would lose the archive).
    std::fflush(archive->file);
    int fd = stream_fd(archive->file);
    int64_t p = qx_lseek(fd, 0, SEEK_CUR);
    int64_t size = qx_fd_size(fd);
    if (p < 0 || size < 0) return 0;
    uint32_t cluster = DEFAULT_CLUSTER;
    int64_t free_bytes = disk_free(archive->path, &cluster);
    if (cluster == 0) cluster = DEFAULT_CLUSTER;
    // The file's last cluster has room that the free figure does not count.
    if (size % cluster) free_bytes += cluster - size % cluster;
    int64_t left = free_bytes + (size - p);
    if (volume_limit > 0 && volume_limit - p < left) left = volume_limit - p;
    return clamp32(left);
}

int32_t fit_part(TARFILE* archive, TARMEMBER* member, int32_t remaining) {
    int64_t fit;
    if (!can_write(archive, SMALLEST_PART)) {
        fit = 0;
    } else if (can_write(archive, member_part_size(member, remaining))) {
        fit = remaining;
    } else if (archive->variant == VARIANT_UNIX_TAR) {
        // A tar header has no part offset: the member waits for a volume
        // that holds it whole.
        fit = 0;
    } else {
        const int32_t space = space_left(archive, member_part_size(member, remaining));
        mark_continued(member);
        // The header and trailer grow with the digits of the part length:
        // settle the length whose part fills the space. Lowering the target
        // twice ends an alternation between two lengths.
        int64_t target = space;
        fit = space;
        for (int pass = 1; pass <= FIT_PASSES; ++pass) {
            int64_t total = member_part_size(member, clamp32(fit));
            fit = fit + target - total;
            if (pass == FIT_PASSES) break;
            if (pass == 9 || pass == 13) --target;
            if (target == total) break;
        }
        // The settling can stop on a length whose part is a byte or two
        // larger than the space: a volume never holds more than it has room
        // for.
        for (int64_t over; fit > 0 && (over = member_part_size(member, clamp32(fit)) - space) > 0;)
            fit -= over;
        if (fit >= remaining) {
            // All the rest fits, but only as a part continued elsewhere. As
            // the member's last part its kind may take a digit more; when
            // that digit is what does not fit, one byte waits for the next
            // volume, so that the member still ends with its final part.
            fit = remaining;
            mark_whole_or_final(member);
            if (member_part_size(member, clamp32(fit)) > space) {
                mark_continued(member);
                fit = remaining - 1;
            }
        }
    }
    if (fit < 0) fit = 0;
    member->fit = static_cast<int32_t>(fit);
    return member->fit;
}

void next_measure_volume(TARFILE* archive) {
    if (!is_measuring(archive)) return;
    int type = archive->disk_type;
    archive->room = type >= 0 && type < DISK_TYPE_COUNT ? disk_sizes[type] : 0;
    archive->volumes += 1;
}
