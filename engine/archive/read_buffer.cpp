// One buffer for the whole process: header parsers read a byte or a line at
// a time, the buffer turns that into large descriptor reads and still knows
// the exact logical position, so a parser may seek back inside what it read.
#include "archive/read_buffer.h"

#include <algorithm>
#include <cstring>

#include "archive/tar_file.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/fault.h"
#include "osdep/file_io.h"

namespace {

struct ReadBuffer {
    ArchiveBlock data;
    TARFILE* owner = nullptr;
    uint32_t read = 0;  // valid bytes; 0 = empty
    uint32_t cnt = 0;   // of those, consumed
    int64_t start = 0;  // archive position of data[0]
    int64_t cur = 0;    // logical position
    uint64_t fills = 0;
};

ReadBuffer rb;

bool plain_stream(const TARFILE* a) { return (a->mode & MODE_PLAIN_STREAM) != 0; }

bool holds(const TARFILE* a) { return rb.owner == a && rb.read != 0; }

void empty_buffer() { rb.read = rb.cnt = 0; }

// Where the next fill starts. A stream that cannot seek (standard input)
// continues from the logical position the buffer has counted.
int64_t fill_position(int fd) {
    int64_t pos = qx_lseek(fd, 0, SEEK_CUR);
    return pos < 0 ? rb.cur : pos;
}

}  // namespace

void tar_reset_buffer() {
    empty_buffer();
    rb.owner = nullptr;
    rb.start = rb.cur = 0;
}

void tar_forget_buffer(const TARFILE* a) {
    if (rb.owner == a) tar_reset_buffer();
}

uint64_t read_buffer_fills() { return rb.fills; }

long tar_read(void* dest, size_t, size_t count, TARFILE* a, const char*) {
    if (plain_stream(a)) return static_cast<long>(std::fread(dest, 1, count, a->file));
    if (!rb.data) {
        rb.data = make_archive_block(READ_BUFFER_SIZE, "Read buffer");
        empty_buffer();
    }
    if (rb.owner != a) {
        tar_reset_buffer();
        rb.owner = a;
    }
    const int fd = stream_fd(a->file);
    char* out = static_cast<char*>(dest);

    if (count == READ_BUFFER_SIZE) {
        // The copy loop's block: straight from the descriptor once drained.
        if (rb.read == 0) {
            long n = qx_read(fd, out, READ_BUFFER_SIZE);
            if (n <= 0) return 0;
            rb.cur += n;
            return n;
        }
        uint32_t n = rb.read - rb.cnt;
        std::memcpy(out, rb.data.get() + rb.cnt, n);
        rb.cur += n;
        empty_buffer();
        return static_cast<long>(n);
    }

    size_t total = 0;
    while (total < count) {
        if (rb.read == 0) {
            rb.start = fill_position(fd);
            rb.cur = rb.start;
            long n = qx_read(fd, rb.data.get(), READ_BUFFER_SIZE);
            if (n <= 0) break;
            rb.read = static_cast<uint32_t>(n);
            rb.cnt = 0;
            ++rb.fills;
        }
        size_t n = std::min<size_t>(rb.read - rb.cnt, count - total);
        std::memcpy(out + total, rb.data.get() + rb.cnt, n);
        rb.cnt += static_cast<uint32_t>(n);
        rb.cur += static_cast<int64_t>(n);
        if (rb.cnt == rb.read) empty_buffer();
        total += n;
    }
    return static_cast<long>(total);
}

int64_t tar_lseek(TARFILE* a, int64_t offset, int whence) {
    if (plain_stream(a)) return qx_fseek(a->file, offset, whence);
    const int fd = stream_fd(a->file);
    if (holds(a) && (whence == SEEK_SET || whence == SEEK_CUR)) {
        int64_t target = whence == SEEK_SET ? offset : rb.cur + offset;
        if (target >= rb.start && target < rb.start + rb.read) {
            rb.cur = target;
            rb.cnt = static_cast<uint32_t>(target - rb.start);
            return 0;
        }
        tar_reset_buffer();
        return qx_lseek(fd, target, SEEK_SET);
    }
    if (holds(a)) tar_reset_buffer();
    return qx_lseek(fd, offset, whence);
}

int64_t tar_tell(TARFILE* a) {
    if (plain_stream(a)) return qx_ftell(a->file);
    if (holds(a)) return rb.cur;
    int64_t pos = qx_lseek(stream_fd(a->file), 0, SEEK_CUR);
    if (pos < 0 && rb.owner == a) return rb.cur;
    return pos;
}

int tar_getc(TARFILE* a) {
    unsigned char c;
    return tar_read(&c, 1, 1, a, "") == 1 ? c : -1;
}

int tar_getline(TARFILE* a, char* buf, int max, int* line_end) {
    engine_state->error = ERR_NONE;
    if (max < 2) {
        engine_state->error = ERR_OVERFLOW;
        throw EngineFault(FAULT_ARRAY_BOUNDS);
    }
    // Bytes the line may still take before it overflows the caller's array.
    size_t room = static_cast<size_t>(max) - 1;
    int stored = 0;
    buf[0] = '\0';
    for (;;) {
        if (!plain_stream(a) && holds(a)) {
            // A header line lies mostly inside the buffer: take the run of
            // bytes up to the CR at once instead of a byte at a time.
            const char* from = rb.data.get() + rb.cnt;
            const size_t avail = rb.read - rb.cnt;
            const char* cr = static_cast<const char*>(std::memchr(from, '\r', avail));
            const size_t run = cr ? static_cast<size_t>(cr - from) : avail;
            const size_t take = std::min(run, room);
            std::memcpy(buf + stored, from, take);
            stored += static_cast<int>(take);
            buf[stored] = '\0';
            room -= take;
            // A full array overflows before its CR is read, as byte by byte.
            const bool at_cr = cr && take == run && room > 0;
            const uint32_t used = static_cast<uint32_t>(take) + (at_cr ? 1 : 0);
            rb.cnt += used;
            rb.cur += used;
            if (rb.cnt == rb.read) empty_buffer();
            if (room == 0) {
                engine_state->error = ERR_OVERFLOW;
                throw EngineFault(FAULT_ARRAY_BOUNDS);
            }
            if (at_cr) break;
            continue;
        }
        const int c = tar_getc(a);
        if (c == -1) return -1;
        if (c == '\r') break;
        buf[stored++] = static_cast<char>(c);
        buf[stored] = '\0';
        if (--room == 0) {
            engine_state->error = ERR_OVERFLOW;
            throw EngineFault(FAULT_ARRAY_BOUNDS);
        }
    }
    const int after = tar_getc(a);  // the LF after the CR, whatever it is
    if (line_end) *line_end = after;
    return stored;
}

long zfwrite(const void* data, size_t, size_t count, FILE* stream, const char*) {
    std::fflush(stream);
    return qx_write(stream_fd(stream), data, count);
}
