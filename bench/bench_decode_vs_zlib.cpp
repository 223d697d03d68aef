// The lh5 decoder against zlib's inflate, in process, member by member, on
// the machine's own files: each file is compressed once by our encoder and
// once by zlib (level 6), then both decoders run over every member into the
// same sink, and the best of several rounds is printed as MB/s of plain
// bytes with the ratio; then the CRC-32 of the plain bytes, ours (which folds
// by carry-less multiplication where it can) against zlib's crc32, the check
// extraction computes of every member. Measures only; asserts nothing.
//
//   bench_decode_vs_zlib [-r ROUNDS] [FILE_OR_DIR...]
//
// Without arguments the corpus is the headers under /usr/include (the first
// 48 MB in path order) and the largest program in /usr/bin below 40 MB,
// reported as two groups.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/check_values.h"
#include "archive/engine_init.h"
#include "compeng/compeng.h"
#include "core/console.h"
#include "core/engine.h"

#include <zlib.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

class QuietConsole : public ConsoleBackend {
public:
    int write(const char*) override { return 0; }
    char* read_line(char* answer) override {
        answer[0] = '\0';
        return answer;
    }
};
QuietConsole quiet;

struct Member {
    Bytes plain;
    Bytes lh5;  // empty when our encoder would store the file
    Bytes zlib;
};

Bytes slurp(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

Bytes lh5_encode(const Bytes& plain) {
    FILE* in = fmemopen(const_cast<uint8_t*>(plain.data()), plain.empty() ? 1 : plain.size(), "rb");
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    const int result = compeng_encode_member(in, out, static_cast<int32_t>(plain.size()));
    std::fclose(in);
    std::fclose(out);
    Bytes packed;
    if (result == 0) packed.assign(buf, buf + len);
    std::free(buf);
    return packed;
}

Bytes zlib_encode(const Bytes& plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    Bytes packed(size);
    if (compress2(packed.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 6) != Z_OK) return {};
    packed.resize(size);
    return packed;
}

// One member through inflate into sink, in pieces as a reader would write.
void zlib_decode(const Member& m, FILE* sink) {
    static uint8_t out[1 << 16];
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<uint8_t*>(m.zlib.data());
    z.avail_in = static_cast<uInt>(m.zlib.size());
    int status;
    do {
        z.next_out = out;
        z.avail_out = sizeof out;
        status = inflate(&z, Z_NO_FLUSH);
        std::fwrite(out, 1, sizeof out - z.avail_out, sink);
    } while (status == Z_OK);
    inflateEnd(&z);
}

void lh5_decode(const Member& m, FILE* sink) {
    FILE* in = fmemopen(const_cast<uint8_t*>(m.lh5.data()), m.lh5.size(), "rb");
    compeng_decode_member(in, sink, static_cast<int32_t>(m.lh5.size()), static_cast<int32_t>(m.plain.size()));
    std::fclose(in);
}

template <typename Decode>
double best_seconds(const std::vector<Member>& members, int rounds, FILE* sink, Decode decode) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        for (const Member& m : members)
            if (!m.lh5.empty()) decode(m, sink);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

// Best seconds of the CRC-32 of every member's plain bytes.
template <typename Crc>
double crc_seconds(const std::vector<Member>& members, int rounds, Crc crc) {
    double best = 1e30;
    uint32_t keep = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        for (const Member& m : members) keep ^= crc(m.plain);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    if (keep == 0x12345678) std::printf(" ");  // the values are used
    return best;
}

void collect(const fs::path& root, std::vector<fs::path>& out) {
    std::error_code ec;
    if (fs::is_regular_file(root, ec)) {
        out.push_back(root);
        return;
    }
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         it != end; it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
}

fs::path largest_program() {
    fs::path best;
    uintmax_t size = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/bin", ec)) {
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        const uintmax_t s = e.file_size(ec);
        if (!ec && s > size && s < (40u << 20)) {
            size = s;
            best = e.path();
        }
    }
    return best;
}

void report(const char* group, const std::vector<fs::path>& files, int rounds, FILE* sink) {
    std::vector<Member> members;
    uint64_t plain = 0;
    uint64_t lh5 = 0;
    uint64_t zlib = 0;
    for (const fs::path& p : files) {
        Member m;
        m.plain = slurp(p);
        if (m.plain.empty() || m.plain.size() > 0x7FFFFFFF) continue;
        m.lh5 = lh5_encode(m.plain);
        if (m.lh5.empty()) continue;  // stored, not decoded
        m.zlib = zlib_encode(m.plain);
        plain += m.plain.size();
        lh5 += m.lh5.size();
        zlib += m.zlib.size();
        members.push_back(std::move(m));
    }
    const double mb = static_cast<double>(plain) / 1e6;
    const double ours = best_seconds(members, rounds, sink, lh5_decode);
    std::printf("%-10s %7zu members %9.1f MB   lh5 %7.1f MB/s (%5.1f%%)", group, members.size(), mb,
                mb / ours, 100.0 * static_cast<double>(lh5) / static_cast<double>(plain ? plain : 1));
    const double theirs = best_seconds(members, rounds, sink, zlib_decode);
    std::printf("   inflate %7.1f MB/s (%5.1f%%)   lh5/inflate %.2fx", mb / theirs,
                100.0 * static_cast<double>(zlib) / static_cast<double>(plain ? plain : 1), theirs / ours);
    std::printf("\n");
    const double crc_ours =
        crc_seconds(members, rounds, [](const Bytes& b) { return crc32_update(0, b.data(), b.size()); });
    const double crc_zlib = crc_seconds(members, rounds, [](const Bytes& b) {
        return static_cast<uint32_t>(::crc32(0, b.data(), static_cast<uInt>(b.size())));
    });
    std::printf("%-10s crc32 %7.0f MB/s   zlib crc32 %7.0f MB/s   %.2fx\n", group, mb / crc_ours,
                mb / crc_zlib, crc_zlib / crc_ours);
}

}  // namespace

int main(int argc, char** argv) {
    engine_init();
    set_console_backend(&quiet);
    int rounds = 5;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            args.push_back(argv[i]);
        }
    }
    FILE* sink = std::fopen("/dev/null", "wb");
    if (!sink) return 1;
    if (args.empty()) {
        std::vector<fs::path> headers;
        collect("/usr/include", headers);
        uintmax_t total = 0;
        std::error_code ec;
        size_t keep = 0;
        while (keep < headers.size() && total < (48u << 20)) total += fs::file_size(headers[keep++], ec);
        headers.resize(keep);
        report("headers", headers, rounds, sink);
        const fs::path program = largest_program();
        if (!program.empty()) report(program.filename().c_str(), {program}, rounds, sink);
    } else {
        std::vector<fs::path> files;
        for (const std::string& a : args) collect(a, files);
        report("files", files, rounds, sink);
    }
    std::fclose(sink);
    return 0;
}
