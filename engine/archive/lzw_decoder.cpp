// Archives packed by the Unix compress program: adaptive LZW with codes of
// 9 up to 16 bits. The compressor writes codes in groups of eight; when the
// code width grows or the table is cleared, the rest of the current group is
// padding and is skipped.
#include <cstdint>
#include <vector>

#include "archive/packed_archive.h"
#include "core/errors.h"
#include "osdep/file_io.h"

namespace {

constexpr int INIT_BITS = 9;
constexpr int MAX_BITS = 16;
constexpr int BLOCK_MODE = 0x80;  // code 256 clears the table
constexpr int BITS_MASK = 0x1F;
constexpr uint32_t CLEAR = 256;
constexpr size_t CHUNK = 1 << 16;

// Reads codes of a given width from the descriptor, counting how many were
// read at the current width so that padding can be skipped.
class CodeReader {
public:
    explicit CodeReader(int fd) : fd_(fd) {}

    // False at the end of the data (fewer bits left than one code).
    bool next(int width, uint32_t* code) {
        if (!have_bits(width)) return false;
        uint32_t v = 0;
        for (int i = 0; i < width; ++i, ++bit_) {
            const size_t byte = static_cast<size_t>(bit_ >> 3);
            v |= static_cast<uint32_t>((buf_[byte] >> (bit_ & 7)) & 1) << i;
        }
        *code = v;
        ++in_group_;
        return true;
    }
    // Skips what is left of the group of eight codes of width.
    void skip_group(int width) {
        const uint64_t left = (8 - in_group_ % 8) % 8;
        bit_ += left * static_cast<uint64_t>(width);
        in_group_ = 0;
    }
    bool read_failed() const { return failed_; }

private:
    bool have_bits(int width) {
        while (bit_ + static_cast<uint64_t>(width) > static_cast<uint64_t>(buf_.size()) * 8) {
            // Keep the unread bytes, fetch more.
            const size_t keep_from = static_cast<size_t>(bit_ >> 3);
            if (keep_from > buf_.size()) return false;
            buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(keep_from));
            bit_ -= static_cast<uint64_t>(keep_from) * 8;
            const size_t old = buf_.size();
            buf_.resize(old + CHUNK);
            long n = qx_read(fd_, buf_.data() + old, CHUNK);
            buf_.resize(old + (n > 0 ? static_cast<size_t>(n) : 0));
            if (n < 0) failed_ = true;
            if (n <= 0) return false;
        }
        return true;
    }

    int fd_;
    std::vector<unsigned char> buf_;
    uint64_t bit_ = 0;
    uint64_t in_group_ = 0;
    bool failed_ = false;
};

class Output {
public:
    Output(int fd, uint64_t limit) : fd_(fd), left_(limit) { buf_.reserve(CHUNK); }
    bool too_large() const { return too_large_; }
    bool put(const unsigned char* p, size_t n) {
        if (n > left_) {
            too_large_ = true;
            return false;
        }
        left_ -= n;
        for (size_t i = 0; i < n; ++i) {
            buf_.push_back(p[i]);
            if (buf_.size() == CHUNK && !flush()) return false;
        }
        return true;
    }
    bool flush() {
        if (buf_.empty()) return true;
        bool ok = qx_write(fd_, buf_.data(), buf_.size()) == static_cast<long>(buf_.size());
        buf_.clear();
        return ok;
    }

private:
    int fd_;
    uint64_t left_;
    bool too_large_ = false;
    std::vector<unsigned char> buf_;
};

}  // namespace

int uncompress_fd(int in, int out, uint64_t limit) {
    unsigned char head[3];
    if (qx_read(in, head, 3) != 3) return ERR_UNEXPECTED_EOF;
    const int max_bits = head[2] & BITS_MASK;
    const bool block_mode = (head[2] & BLOCK_MODE) != 0;
    if (max_bits < INIT_BITS || max_bits > MAX_BITS) return ERR_BAD_TAR;
    const uint32_t max_max_code = 1u << max_bits;

    std::vector<uint16_t> prefix(max_max_code, 0);
    std::vector<unsigned char> suffix(max_max_code, 0);
    for (uint32_t i = 0; i < 256; ++i) suffix[i] = static_cast<unsigned char>(i);
    std::vector<unsigned char> stack(max_max_code + 1);

    CodeReader reader(in);
    Output output(out, limit);
    // At the widest code the table may fill completely.
    auto top_code = [&](int w) { return w == max_bits ? max_max_code : (1u << w) - 1; };
    int width = INIT_BITS;
    uint32_t max_code = top_code(width);
    uint32_t free_ent = block_mode ? CLEAR + 1 : CLEAR;
    int64_t old_code = -1;
    unsigned char fin_char = 0;
    uint32_t code;

    for (;;) {
        if (free_ent > max_code && width < max_bits) {
            reader.skip_group(width);
            ++width;
            max_code = top_code(width);
        }
        if (!reader.next(width, &code)) break;
        if (old_code == -1) {
            if (code >= 256) return ERR_BAD_TAR;
            old_code = code;
            fin_char = static_cast<unsigned char>(code);
            if (!output.put(&fin_char, 1)) return output.too_large() ? UNPACK_TOO_LARGE : ERR_WRITE;
            continue;
        }
        if (code == CLEAR && block_mode) {
            reader.skip_group(width);
            free_ent = CLEAR;  // the next entry made lands on 256 and is never used
            width = INIT_BITS;
            max_code = top_code(width);
            continue;
        }
        const uint32_t in_code = code;
        size_t sp = 0;
        if (code >= free_ent) {
            if (code > free_ent) return ERR_BAD_TAR;
            stack[sp++] = fin_char;
            code = static_cast<uint32_t>(old_code);
        }
        while (code >= 256) {
            if (sp >= stack.size() - 1) return ERR_BAD_TAR;
            stack[sp++] = suffix[code];
            code = prefix[code];
        }
        fin_char = suffix[code];
        stack[sp++] = fin_char;
        for (size_t i = 0; i < sp / 2; ++i) std::swap(stack[i], stack[sp - 1 - i]);
        if (!output.put(stack.data(), sp)) return output.too_large() ? UNPACK_TOO_LARGE : ERR_WRITE;
        if (free_ent < max_max_code) {
            prefix[free_ent] = static_cast<uint16_t>(old_code);
            suffix[free_ent] = fin_char;
            ++free_ent;
        }
        old_code = in_code;
    }
    if (reader.read_failed()) return ERR_UNEXPECTED_EOF;
    return output.flush() ? 0 : ERR_WRITE;
}
