#include "archive/copy_loop.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/progress_meter.h"
#include "core/questions.h"
#include "osdep/file_io.h"

namespace {
int write_errno = 0;

struct FreeBlock {
    void operator()(char* p) const { std::free(p); }
};
using Block = std::unique_ptr<char, FreeBlock>;

struct Filled {
    Block data;
    size_t bytes = 0;
};

// Writes one block with one descriptor write per try, asking whether to try
// again when the write falls short. false when the user gives up.
bool write_block(int fd, const char* data, size_t bytes) {
    int64_t position = qx_lseek(fd, 0, SEEK_CUR);
    size_t done = 0;  // only used where the destination cannot be repositioned
    for (;;) {
        long written = qx_write(fd, data + done, bytes - done);
        if (written >= 0 && static_cast<size_t>(written) == bytes - done) return true;
        write_errno = written < 0 ? errno : ENOSPC;
        char question[256];
        if (written < 0)
            std::snprintf(question, sizeof question, "Unable to write %u bytes. %s, retry ? [y/N]",
                          static_cast<unsigned>(bytes), std::strerror(errno));
        else
            std::snprintf(question, sizeof question,
                          "Unable to write %u bytes, written %u bytes, retry ? [y/N]",
                          static_cast<unsigned>(bytes), static_cast<unsigned>(done + written));
        if (!ask_confirm(question, nullptr)) return false;
        if (position >= 0) {
            // Rewrite the whole block over what the short write left.
            if (qx_lseek(fd, position, SEEK_SET) < 0) return false;
            done = 0;
        } else if (written > 0) {
            // A pipe cannot go back: carry on after what did get through.
            done += static_cast<size_t>(written);
        }
    }
}
}  // namespace

long stream_read(void* dest, size_t size, size_t count, void* source, const char*) {
    if (size == 0) return 0;
    return static_cast<long>(std::fread(dest, size, count / size, static_cast<FILE*>(source)) * size);
}

int tar_copy(void* source, FILE* dest, uint64_t count, const char* name, BlockReader reader) {
    engine_state->error = ERR_NONE;
    write_errno = 0;
    if (count == 0) return 0;
    // The blocks go straight to the descriptor: what the stream still holds
    // must reach it first.
    std::fflush(dest);
    int fd = fileno(dest);
    Filled blocks[COPY_BLOCKS_HELD];
    uint64_t remaining = count;
    bool source_ended = false;
    size_t in_fill = 0;    // blocks of the current fill read so far
    bool refused = false;  // a write of this fill was given up: the rest is only read
    while (remaining > 0 && !source_ended) {
        if (in_fill == COPY_BLOCKS_PER_FILL) {
            in_fill = 0;
            refused = false;
        }
        size_t filled = 0;
        while (remaining > 0 && filled < COPY_BLOCKS_HELD && in_fill + filled < COPY_BLOCKS_PER_FILL) {
            Filled& b = blocks[filled];
            if (!b.data) {
                // Without even one block the copy cannot be done at all: that is
                // the engine's allocation failure. Later blocks are a bonus.
                b.data.reset(filled == 0 ? static_cast<char*>(eng_alloc(COPY_BLOCK, "copy buffer"))
                                         : static_cast<char*>(std::malloc(COPY_BLOCK)));
                if (!b.data) break;
            }
            size_t want = remaining < COPY_BLOCK ? static_cast<size_t>(remaining) : COPY_BLOCK;
            long got = reader(b.data.get(), 1, want, source, name);
            if (got <= 0) {
                source_ended = true;
                break;
            }
            if (static_cast<size_t>(got) > want) got = static_cast<long>(want);  // a reader that overshoots
            b.bytes = static_cast<size_t>(got);
            remaining -= b.bytes;
            ++filled;
        }
        in_fill += filled;
        for (size_t i = 0; i < filled && !refused; ++i) {
            if (!write_block(fd, blocks[i].data.get(), blocks[i].bytes)) {
                engine_state->error = ERR_WRITE;
                refused = true;
                break;
            }
            progress_meter_advance(blocks[i].bytes);
        }
    }
    // An archive that ends inside the data leaves the target short.
    if (source_ended && engine_state->error == ERR_NONE) engine_state->error = ERR_UNEXPECTED_EOF;
    return 0;
}

int copy_write_errno() { return write_errno; }
