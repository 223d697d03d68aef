// Throughput of the lh5 decoder in plain bytes per second: on the interop
// streams that other LHA programs wrote, and on larger streams that the
// engine's own encoder makes from generated data.
//
//   bench_decoder [benchmark options]       Google Benchmark runs
//   bench_decoder --streams DIR             writes NAME.lh5 and NAME.plain per stream
//   bench_decoder --time FILE.lh5 PLAIN N   decodes N times, prints the best seconds
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/engine_init.h"
#include "compeng/compeng.h"
#include "core/console.h"
#include "core/engine.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One compressed member held in memory without its archive header: packed is what the decoder
// reads, and plain is the number of bytes it must produce, not the bytes themselves.
struct Stream {
    std::string name;
    Bytes packed;
    int32_t plain;
};

// A file that can't be opened yields an empty vector, so rirazo_members finds no line in it and
// adds nothing.
Bytes slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The compressed members of one RIRAZO archive (the archive layer is not
// needed for that: a text header, the data, a trailer line).
void rirazo_members(const std::string& path, std::vector<Stream>& out) {
    const Bytes a = slurp(path);
    size_t pos = 0;
    // Takes the text up to the next CR LF and moves pos past the pair. With "ab\r\n" at pos 0 the
    // scan stops at 2, s becomes "ab" and pos becomes 4. When no CR LF follows it returns false
    // and leaves pos where it was, which ends the member loop.
    auto line = [&](std::string& s) {
        size_t end = pos;
        while (end + 1 < a.size() && !(a[end] == '\r' && a[end + 1] == '\n')) ++end;
        if (end + 1 >= a.size()) return false;
        s.assign(a.begin() + static_cast<long>(pos), a.begin() + static_cast<long>(end));
        pos = end + 2;
        return true;
    };
    std::string sig, name, numbers, trailer;
    // A member starts with three text lines in this order: signature, name, and a line of nine
    // decimal numbers. The packed data begins right behind the third, so pos already points at it
    // once all three are read.
    while (line(sig) && line(name) && line(numbers)) {
        long v[9] = {};
        if (std::sscanf(numbers.c_str(), "%ld %ld %ld %ld %ld %ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5], &v[6], &v[7], &v[8]) != 9 ||
            pos + static_cast<size_t>(v[3]) > a.size())
            return;
        // Of the nine numbers, v[2] holds flags, v[3] the length of the packed data and v[4] the
        // plain size. Members without the 0x100 bit are not kept, but their data is still stepped
        // over below.
        if (v[2] & 0x100)
            out.push_back(
                {name, Bytes(a.begin() + static_cast<long>(pos), a.begin() + static_cast<long>(pos + v[3])),
                 static_cast<int32_t>(v[4])});
        // Skipping the data and then its trailer line brings pos to the next signature. Without
        // reading the trailer, the next round would take it for a signature and shift the name and
        // the numbers by one line.
        pos += static_cast<size_t>(v[3]);
        if (!line(trailer)) return;
    }
}

std::string fixture(const char* archive) {
    return std::string(QX_SOURCE_DIR) + "/tests/interop/data/rirazo/" + archive + ".tar";
}

// The result points into the vector, so it holds only as long as that vector is neither changed
// nor destroyed. The first match wins, and null means there is no such member.
const Stream* find(const std::vector<Stream>& all, const char* name) {
    for (const Stream& s : all)
        if (s.name == name) return &s;
    return nullptr;
}

// Text with long-range repeats and a little noise, like program sources.
Bytes text_like(size_t size, uint32_t seed) {
    // The generator is a plain linear congruential one, so a given seed yields the same bytes in
    // every run and results stay comparable. The word is chosen from the upper bits of x, as the
    // low bits of such a generator repeat after short periods.
    static const char* words[] = {"the ",   "of ",    "software ", "license ", "program ", "to ",
                                  "and ",   "any ",   "you ",      "copy ",    "free ",    "work ",
                                  "under ", "terms ", "general ",  "public ",  "version ", "source ",
                                  "code ",  "\n",     "modify "};
    Bytes out;
    out.reserve(size);
    uint32_t x = seed;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        const char* w = words[(x >> 16) % (sizeof words / sizeof *words)];
        // About one step in 53 puts a stray byte before the word, which breaks up some of the
        // repeats.
        if ((x >> 8) % 53 == 0) out.push_back(static_cast<uint8_t>(x >> 24));
        out.insert(out.end(), w, w + std::strlen(w));
    }
    // The last word may run past the wanted size, so the tail is cut off here.
    out.resize(size);
    return out;
}

// Binary-ish data: short repeats among random bytes.
Bytes binary_like(size_t size, uint32_t seed) {
    Bytes out(size);
    uint32_t x = seed;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        // Nine of the sixteen values of the top four bits copy an earlier byte from 1 to 300
        // positions back; the others give a fresh byte. The i > 300 test keeps the index in range:
        // at i = 301 the farthest copy reads 301 - 1 - 299 = 1.
        out[i] = i > 300 && (x >> 28) < 9 ? out[i - 1 - (x >> 8) % 300] : static_cast<uint8_t>(x >> 20);
    }
    return out;
}

class QuietConsole : public ConsoleBackend {
public:
    int write(const char*) override { return 0; }
    char* read_line(char* a) override {
        a[0] = '\0';
        return a;
    }
};
// Registered by address in main, so it has static storage and outlives the run.
QuietConsole quiet;

// Compresses with the engine's encoder; an empty result when it cannot.
Bytes encode(const Bytes& plain) {
    FILE* in = std::tmpfile();
    FILE* out = std::tmpfile();
    Bytes packed;
    if (in && out) {
        std::fwrite(plain.data(), 1, plain.size(), in);
        std::rewind(in);
        // The input was rewound because the encoder reads from the stream's current position. A
        // nonzero result leaves packed empty, which streams() takes as a reason to drop the entry.
        if (compeng_encode_member(in, out, static_cast<int32_t>(plain.size())) == 0) {
            std::fflush(out);
            // The position after encoding gives the packed length. The second resize then keeps
            // just the bytes that were really read back.
            packed.resize(static_cast<size_t>(std::ftell(out)));
            std::rewind(out);
            packed.resize(std::fread(packed.data(), 1, packed.size(), out));
        }
    }
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    return packed;
}

std::vector<Stream> streams() {
    std::vector<Stream> interop;
    for (const char* a : {"lha213", "lha_amiga_122", "lharc_atari_313a", "lha255e"})
        rirazo_members(fixture(a), interop);
    std::vector<Stream> out;
    struct Pick {
        const char* member;
        const char* label;
    } picks[] = {
        {"lha213_lh5\\GPL-2", "interop_gpl2_lh5"},
        {"lha213_lh5_long\\LONG.TXT", "interop_long_lh5"},
        {"lha_amiga_122_lh4_long\\long.txt", "interop_long_lh4"},
        {"lharc_atari_313a_shorter\\SHORTER.TXT", "interop_shorter_lh5"},
    };
    // A member that isn't found is passed over, so an absent fixture shortens the list instead of
    // failing the run.
    for (const Pick& p : picks)
        if (const Stream* s = find(interop, p.member)) out.push_back({p.label, s->packed, s->plain});
    struct Gen {
        const char* label;
        Bytes data;
    } gens[] = {
        {"text_16M", text_like(16u << 20, 1)},
        {"binary_16M", binary_like(16u << 20, 2)},
    };
    for (Gen& g : gens) {
        Bytes packed = encode(g.data);
        if (!packed.empty()) out.push_back({g.label, packed, static_cast<int32_t>(g.data.size())});
    }
    return out;
}

// One decode of a stream held in memory into /dev/null.
double decode_once(const Stream& s, FILE* sink) {
    // Opening and closing the memory stream stay outside the two clock readings, so the time
    // covers the decode call and its writes to the sink.
    FILE* in = fmemopen(const_cast<uint8_t*>(s.packed.data()), s.packed.size(), "rb");
    auto t0 = std::chrono::steady_clock::now();
    compeng_decode_member(in, sink, static_cast<int32_t>(s.packed.size()), s.plain);
    auto t1 = std::chrono::steady_clock::now();
    std::fclose(in);
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_Decode(benchmark::State& state, const Stream* s) {
    FILE* sink = std::fopen("/dev/null", "wb");
    for (auto _ : state) decode_once(*s, sink);
    std::fclose(sink);
    // Throughput counts plain bytes, not packed ones: ten iterations over a 16 MiB stream count as
    // 160 MiB however small its packed form is.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s->plain);
    // Packed size over plain size, so smaller means better compression. A plain size of 0 divides
    // by 1 instead.
    state.counters["ratio"] = static_cast<double>(s->packed.size()) / (s->plain ? s->plain : 1);
}

int write_streams(const char* dir) {
    for (const Stream& s : streams()) {
        const std::string base = std::string(dir) + "/" + s.name;
        FILE* f = std::fopen((base + ".lh5").c_str(), "wb");
        FILE* p = std::fopen((base + ".plain").c_str(), "wb+");
        if (!f || !p) return 1;
        std::fwrite(s.packed.data(), 1, s.packed.size(), f);
        std::fclose(f);
        // The .plain file comes from decoding the packed bytes, not from the source data, so it
        // shows what this decoder produces. The printed line gives name, plain size, packed size
        // and the decoder's result; the plain size is the number that --time expects after the
        // file name.
        FILE* in = fmemopen(const_cast<uint8_t*>(s.packed.data()), s.packed.size(), "rb");
        const int r = compeng_decode_member(in, p, static_cast<int32_t>(s.packed.size()), s.plain);
        std::fclose(in);
        std::fclose(p);
        std::printf("%s %d %zu %d\n", s.name.c_str(), s.plain, s.packed.size(), r);
    }
    return 0;
}

int time_stream(const char* path, const char* plain, const char* reps) {
    Stream s{path, slurp(path), std::atoi(plain)};
    FILE* sink = std::fopen("/dev/null", "wb");
    double best = 1e9;
    // The minimum is kept because other activity on the machine can only lengthen a round. With a
    // count of zero or less nothing is decoded and the starting value 1e9 is printed.
    for (int i = std::atoi(reps); i > 0; --i) best = std::min(best, decode_once(s, sink));
    std::fclose(sink);
    std::printf("%.6f\n", best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    engine_init();
    set_console_backend(&quiet);
    // Both of these modes return before the benchmark library is set up. --time never builds the
    // stream list, so it does not pay for generating and encoding the 16 MiB samples.
    if (argc == 3 && std::strcmp(argv[1], "--streams") == 0) return write_streams(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "--time") == 0) return time_stream(argv[2], argv[3], argv[4]);
    // The registered benchmarks keep pointers to the elements, so the vector must stay alive and
    // unchanged until RunSpecifiedBenchmarks returns.
    static std::vector<Stream> all = streams();
    for (const Stream& s : all)
        benchmark::RegisterBenchmark(("decode/" + s.name).c_str(), BM_Decode, &s)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
