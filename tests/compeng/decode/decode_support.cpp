/*
 * Turns symbol lists or raw bytes into LH5 block streams, and runs the decoding entry over packed
 * bytes to collect what it writes and reports. Symbols made by hand or by lz_parse go through a
 * BlockMaker, which derives Huffman codes from their frequencies and puts tables and codes into a
 * BitSink. Blocks follow each other without byte alignment, so finish belongs after the last one.
 * model expands the same symbols without the decoder and so gives the expected output. decode
 * keeps the decoded bytes, while decode_digest hashes them as they arrive.
 */
#include "compeng/decode/decode_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "archive/engine_init.h"
#include "compeng/compeng.h"
#include "compeng/lh5_job.h"
#include "core/engine.h"
#include "support/recording_host.h"

// Bits gather in the low end of acc_ and leave as a byte once eight are pending, so fewer than
// eight wait between calls. With n of 0 nothing is written.
void BitSink::put(int n, uint32_t value) {
    for (int i = n - 1; i >= 0; --i) {
        acc_ = (acc_ << 1) | ((value >> i) & 1u);
        ++bits_;
        if (++pending_ == 8) {
            bytes_.push_back(static_cast<uint8_t>(acc_));
            acc_ = 0;
            pending_ = 0;
        }
    }
}

void BitSink::put_ones(int n) {
    for (int i = 0; i < n; ++i) put(1, 1);
}

Bytes BitSink::finish() {
    Bytes out = bytes_;
    // The waiting bits move to the top of the last byte: 101 with five bits missing becomes 0xA0.
    // The sink itself is unchanged, as the padding goes into the copy.
    if (pending_) out.push_back(static_cast<uint8_t>(acc_ << (8 - pending_)));
    return out;
}

Sym lit(uint8_t byte) { return {byte, 0}; }
Sym match(int length, int distance) {
    // Lengths 3..256 map to symbols 256..509, just above the literals, and distances are stored
    // less one, so 8192 becomes 8191. Neither argument is checked.
    return {static_cast<uint16_t>(length + 253), static_cast<uint16_t>(distance - 1)};
}

namespace {

// The position symbol is the number of significant bits: 0 gives 0, 1 gives 1, 2 and 3 give 2, and
// 8191 gives 13.
int pos_symbol(uint16_t p) {
    int k = 0;
    while (p) {
        ++k;
        p >>= 1;
    }
    return k;
}

// A job whose tables the block maker fills, as the encoder would.
struct BlockMaker : Lh5Job {
    BlockMaker() { huf_alloc_tables(); }

    // Code-length table (format A): count, then each length, with the 2-bit
    // zero run after the third when special is 3.
    void write_pt_len(BitSink& sink, int n, int nbit, int special) {
        while (n > 0 && ppt_len[n - 1] == 0) --n;
        // Trailing zero lengths are dropped, so the count ends at the last used symbol.
        sink.put(nbit, static_cast<uint32_t>(n));
        int i = 0;
        while (i < n) {
            int k = ppt_len[i++];
            if (k <= 6) {
                sink.put(3, static_cast<uint32_t>(k));
            } else {
                // Lengths from 7 up are unary: k - 4 ones and a closing zero, so 7 is 1110 and 8
                // is 11110. Three leading ones tell them from the plain 3-bit values 0..6.
                sink.put_ones(k - 4);
                sink.put(1, 0);
            }
            // i has already moved on, so this holds after the third length when special is 3.
            // Zeros up to index 5 are skipped and their number, 0..3, is sent. A special of -1
            // never matches.
            if (i == special) {
                while (i < 6 && ppt_len[i] == 0) ++i;
                sink.put(2, static_cast<uint32_t>(i - 3));
            }
        }
    }

    int c_len_count() {
        int n = LIT_SYMBOLS;
        while (n > 0 && p_len[n - 1] == 0) --n;
        return n;
    }

    // Calls emit(symbol, extra_bits, extra_value) for the literal/length lengths.
    template <typename Emit>
    void walk_c_len(Emit emit) {
        const int n = c_len_count();
        int i = 0;
        while (i < n) {
            int k = p_len[i++];
            if (k != 0) {
                // Symbols 0, 1 and 2 stand for runs of zeros, so a real length k is shifted up by
                // 2.
                emit(k + 2, 0, 0);
                continue;
            }
            int run = 1;
            while (i < n && p_len[i] == 0) {
                ++i;
                ++run;
            }
            if (run <= 2) {
                for (int r = 0; r < run; ++r) emit(0, 0, 0);
            } else if (run <= 18) {
                emit(1, 4, run - 3);
            } else if (run == 19) {
                // A run of 19 fits neither form: 19 - 3 is 16, too big for 4 bits, and the long
                // form starts at 20. It goes out as one zero and a run of 18.
                emit(0, 0, 0);
                emit(1, 4, 15);
            } else {
                emit(2, 9, run - 20);
            }
        }
    }

    static void put_code(BitSink& sink, int len, uint16_t code) {
        // Code words are left-aligned in 16 bits, so the top len bits are sent: 0xA000 with length
        // 3 gives 101.
        sink.put(len, static_cast<uint32_t>(code >> (16 - len)));
    }

    // The tables ppt_len and pt_code serve first the code-length code and then the position code.
    // The literal lengths must therefore be written out before the position tree is built over
    // them. The block size goes into 16 bits, so symbols may hold at most 65535 entries.
    void write_block(BitSink& sink, const std::vector<Sym>& symbols) {
        for (int i = 0; i < NODE_ENTRIES; ++i) c_freq[i] = 0;
        for (int i = 0; i < P_FREQ_ENTRIES; ++i) p_freq[i] = 0;
        for (const Sym& s : symbols) {
            ++c_freq[s.c];
            if (s.c >= 256) ++p_freq[pos_symbol(s.pos)];
        }
        int root = huf_make_tree(LIT_SYMBOLS, c_freq, p_len, c_code);
        sink.put(16, static_cast<uint32_t>(symbols.size()));
        // A root of LIT_SYMBOLS or more is a real tree. A smaller one is the only symbol used (0
        // for an empty list); all lengths are then 0, and the table names that symbol instead.
        if (root >= LIT_SYMBOLS) {
            for (int i = 0; i < T_FREQ_ENTRIES; ++i) t_freq[i] = 0;
            walk_c_len([this](int s, int, int) { ++t_freq[s]; });
            int troot = huf_make_tree(LEN_SYMBOLS, t_freq, ppt_len, pt_code);
            // One length symbol can be enough even with a real literal tree: if just symbols 0 and
            // 1 occur, both have length 1 and the walk emits 3 twice. ppt_len is then all 0, and
            // the walk below writes no code bits for them.
            if (troot >= LEN_SYMBOLS) {
                write_pt_len(sink, LEN_SYMBOLS, LEN_COUNT_BITS, LEN_SPECIAL);
            } else {
                sink.put(5, 0);
                sink.put(5, static_cast<uint32_t>(troot));
            }
            sink.put(9, static_cast<uint32_t>(c_len_count()));
            walk_c_len([&, this](int s, int bits, int value) {
                if (ppt_len[s]) put_code(sink, ppt_len[s], pt_code[s]);
                if (bits) sink.put(bits, static_cast<uint32_t>(value));
            });
        } else {
            sink.put(5, 0);
            sink.put(5, 0);
            sink.put(9, 0);
            sink.put(9, static_cast<uint32_t>(root));
        }
        int proot = huf_make_tree(POS_SYMBOLS, p_freq, ppt_len, pt_code);
        if (proot >= POS_SYMBOLS) {
            write_pt_len(sink, POS_SYMBOLS, POS_COUNT_BITS, -1);
        } else {
            sink.put(4, 0);
            sink.put(4, static_cast<uint32_t>(proot));
        }
        for (const Sym& s : symbols) {
            if (p_len[s.c]) put_code(sink, p_len[s.c], c_code[s.c]);
            if (s.c < 256) continue;
            int k = pos_symbol(s.pos);
            if (ppt_len[k]) put_code(sink, ppt_len[k], pt_code[k]);
            // The top set bit is implied by k, so just the k - 1 bits under it follow. Position 5
            // has k = 3 and sends 01.
            if (k > 1) sink.put(k - 1, s.pos & ((1u << (k - 1)) - 1));
        }
    }
};

}  // namespace

Bytes model(const std::vector<Sym>& symbols) {
    Bytes out;
    for (const Sym& s : symbols) {
        if (s.c < 256) {
            out.push_back(static_cast<uint8_t>(s.c));
            continue;
        }
        const size_t distance = s.pos + 1u;
        // Copying byte by byte lets a match read bytes it has just produced, as a distance shorter
        // than the length requires.
        for (int k = 0; k < s.c - 253; ++k) {
            const size_t at = out.size();
            out.push_back(at >= distance ? out[at - distance] : ' ');
        }
    }
    return out;
}

// Each call uses a new BlockMaker, so blocks share no codes or frequencies, just the sink's bit
// position.
void write_block(BitSink& sink, const std::vector<Sym>& symbols) { BlockMaker().write_block(sink, symbols); }

// head holds the newest position for each hash of three bytes and prev links it to older ones,
// with -1 as the end. A position is inserted only after its own search, or it would find itself at
// distance 0.
std::vector<Sym> lz_parse(const Bytes& data) {
    constexpr size_t HASH = 1 << 15;
    std::vector<int64_t> head(HASH, -1);
    std::vector<int64_t> prev(data.size(), -1);
    auto hash = [&](size_t i) { return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (HASH - 1); };
    std::vector<Sym> out;
    size_t i = 0;
    auto insert = [&](size_t at) {
        if (at + 2 < data.size()) {
            size_t h = hash(at);
            prev[at] = head[h];
            head[h] = static_cast<int64_t>(at);
        }
    };
    while (i < data.size()) {
        size_t best = 0, best_dist = 0;
        if (i + 2 < data.size()) {
            int64_t cand = head[hash(i)];
            for (int tries = 0; cand >= 0 && tries < 16; ++tries) {
                size_t dist = i - static_cast<size_t>(cand);
                // Chains run from newer to older positions, so once one is out of the window the
                // rest are too.
                if (dist > static_cast<size_t>(DICT_SIZE)) break;
                size_t len = 0;
                // The comparison may run past i into the match itself: in "aaaaaa" position 1
                // matches position 0 for 5 bytes at distance 1.
                while (len < static_cast<size_t>(MAX_MATCH) && i + len < data.size() &&
                       data[static_cast<size_t>(cand) + len] == data[i + len])
                    ++len;
                // Being strict, this keeps the nearest of equally long candidates.
                if (len > best) {
                    best = len;
                    best_dist = dist;
                }
                cand = prev[static_cast<size_t>(cand)];
            }
        }
        if (best >= static_cast<size_t>(MIN_MATCH)) {
            out.push_back(match(static_cast<int>(best), static_cast<int>(best_dist)));
            // Positions inside the match are inserted too, so that later matches can start there.
            for (size_t k = 0; k < best; ++k) insert(i + k);
            i += best;
        } else {
            out.push_back(lit(data[i]));
            insert(i);
            ++i;
        }
    }
    return out;
}

Bytes lh5_compress(const Bytes& data, size_t block_symbols) {
    std::vector<Sym> all = lz_parse(data);
    BitSink sink;
    // The data is parsed once as a whole, so a match may reach back into an earlier block.
    // block_symbols must be 1..65535: 0 would never advance, and more would not fit the block's
    // count. Empty data gives no blocks.
    for (size_t at = 0; at < all.size(); at += block_symbols) {
        size_t end = std::min(all.size(), at + block_symbols);
        write_block(sink, std::vector<Sym>(all.begin() + static_cast<long>(at),
                                           all.begin() + static_cast<long>(end)));
    }
    return sink.finish();
}

DecodeRun decode(const Bytes& packed, int32_t plain, int32_t packed_size, int progress_on) {
    engine_init();
    ScriptedConsole console;
    // console is declared before scope and so outlives it, as destruction runs in reverse.
    ConsoleScope scope(&console);
    TempStream in(packed);
    TempStream out;
    DecodeRun run;
    testing::internal::CaptureStderr();
    CoderSettings settings;
    settings.progress_on = progress_on;
    run.result = compeng_decode_member(in.get(), out.get(),
                                       packed_size < 0 ? static_cast<int32_t>(packed.size()) : packed_size,
                                       plain, settings);
    run.stderr_text = testing::internal::GetCapturedStderr();
    run.error = engine_state->error;
    run.out = out.contents();
    run.console = console.output;
    run.progress = console.progress;
    return run;
}

namespace {

// SHA-256 as FIPS 180-4 describes it.
constexpr uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1..31, since a shift by 32 is undefined.
inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256()
    : h_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::block(const uint8_t* p) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<uint32_t>(p[4 * i]) << 24 | static_cast<uint32_t>(p[4 * i + 1]) << 16 |
               static_cast<uint32_t>(p[4 * i + 2]) << 8 | p[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], hh = h_[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        hh = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The rounds' result is added to the old state, which chains each block to those before it.
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
    h_[5] += f;
    h_[6] += g;
    h_[7] += hh;
}

// The digest doesn't depend on how the input is split. Whole blocks are hashed in place when buf_
// is empty; a remainder waits there, so 100 bytes hash 64 and keep 36. used_ is below 64 on
// return.
void Sha256::update(const uint8_t* data, size_t n) {
    length_ += n;
    while (n > 0) {
        if (used_ == 0 && n >= 64) {
            block(data);
            data += 64;
            n -= 64;
            continue;
        }
        size_t take = std::min(n, 64 - used_);
        std::memcpy(buf_ + used_, data, take);
        used_ += take;
        data += take;
        n -= take;
        if (used_ == 64) {
            block(buf_);
            used_ = 0;
        }
    }
}

std::string Sha256::hex() {
    // Taken before the padding goes through update, which adds to length_ as well. The state is
    // used up afterwards, so hex may be called once per message.
    const uint64_t bits = length_ * 8;
    uint8_t pad[72] = {0x80};
    // Leaves 8 bytes for the bit count at the end of a block: 3 waiting bytes take 53 of padding,
    // and 60 take 60 and spill into a second block. The largest case, used_ = 56, fills pad's 72
    // bytes exactly.
    size_t padlen = (used_ < 56 ? 56 : 120) - used_;
    for (int i = 0; i < 8; ++i) pad[padlen + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    update(pad, padlen + 8);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint32_t v : h_)
        for (int i = 28; i >= 0; i -= 4) out += digits[(v >> i) & 15];
    return out;
}

std::string sha256_hex(const Bytes& data) {
    Sha256 h;
    h.update(data.data(), data.size());
    return h.hex();
}

namespace {

struct DigestSink {
    Sha256 sha;
    uint64_t length = 0;
};

ssize_t digest_write(void* cookie, const char* buf, size_t n) {
    auto* sink = static_cast<DigestSink*>(cookie);
    sink->sha.update(reinterpret_cast<const uint8_t*>(buf), n);
    sink->length += n;
    // Returning n tells stdio that everything was taken; a smaller count would mean a write error.
    return static_cast<ssize_t>(n);
}

}  // namespace

DigestRun decode_digest(const Bytes& packed, int32_t plain, int32_t packed_size) {
    engine_init();
    ScriptedConsole console;
    ConsoleScope scope(&console);
    TempStream in(packed);
    DigestSink sink;
    cookie_io_functions_t io = {nullptr, digest_write, nullptr, nullptr};
    FILE* out = fopencookie(&sink, "w", io);
    DigestRun run;
    testing::internal::CaptureStderr();
    run.result = compeng_decode_member(in.get(), out, packed_size, plain);
    testing::internal::GetCapturedStderr();
    // Closing flushes what stdio still buffers, so length and hash must be read after it.
    std::fclose(out);
    run.error = engine_state->error;
    run.length = sink.length;
    run.sha = sink.sha.hex();
    return run;
}
