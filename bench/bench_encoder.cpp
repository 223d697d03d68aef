// Speed of the lh5 encoder. Measures and prints; asserts nothing.
//
//   bench_encoder [Google Benchmark options]
//       the encoder over generated text, random bytes, a long run and this
//       program's own binary
//   bench_encoder --corpus LIST [trie]
//       codes every file named in LIST (one path a line), each as one job,
//       and prints "files plain_bytes coded_bytes seconds"; a file that does
//       not shrink counts with its own size, as it would be stored. With
//       "trie" the trie search is used instead of the hash chains
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "archive/engine_init.h"
#include "compeng/encoder.h"
#include "core/console.h"
#include "core/engine.h"

namespace {

using Bytes = std::vector<uint8_t>;

class QuietConsole : public ConsoleBackend {
public:
    int write(const char*) override { return 0; }
    char* read_line(char* answer) override {
        answer[0] = '\0';
        return answer;
    }
};
QuietConsole quiet;

// One job from in (size bytes) onto out; returns the bytes written, or size
// when the stream would not have been smaller.
int64_t encode_job(FILE* in, FILE* out, int32_t size, int kind) {
    COMPJOB params{in, out, size, 0, DICT_BITS, LH5_METHOD};
    CoderSettings settings;
    settings.lz_search_kind = kind;
    Lh5Job job(settings);
    job.huf_alloc_tables();
    job.lz_encode_alloc(LH5_METHOD);
    job.lz_encode(&params);
    return job.output_full ? size : params.packed_size;
}

Bytes text_data(size_t n) {
    static const char* const words[] = {"archive ", "member ",      "the ",    "of ",
                                        "window ",  "VEXLOR ",      "setup\n", "directory ",
                                        "a ",       "compressed, ", "file ",   "size. "};
    std::mt19937 gen(1);
    Bytes out;
    while (out.size() < n)
        for (const char* w = words[gen() % 12]; *w && out.size() < n; ++w)
            out.push_back(static_cast<uint8_t>(*w));
    return out;
}

Bytes noise_data(size_t n) {
    std::mt19937 gen(2);
    Bytes out(n);
    for (auto& b : out) b = static_cast<uint8_t>(gen());
    return out;
}

Bytes own_binary() {
    std::ifstream f("/proc/self/exe", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void BM_Encode(benchmark::State& state, const Bytes* data, int kind) {
    FILE* sink = std::fopen("/dev/null", "wb");
    int64_t coded = 0;
    for (auto _ : state) {
        FILE* in = fmemopen(const_cast<uint8_t*>(data->data()), data->size(), "rb");
        coded = encode_job(in, sink, static_cast<int32_t>(data->size()), kind);
        std::fclose(in);
    }
    std::fclose(sink);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data->size()));
    state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(data->size());
}

int encode_corpus(const char* list_path, int kind) {
    std::ifstream list(list_path);
    FILE* sink = std::fopen("/dev/null", "wb");
    int64_t files = 0, plain = 0, coded = 0;
    double seconds = 0;
    std::string path;
    while (std::getline(list, path)) {
        FILE* in = std::fopen(path.c_str(), "rb");
        if (!in) continue;
        std::fseek(in, 0, SEEK_END);
        const long size = std::ftell(in);
        std::rewind(in);
        if (size >= 0 && size < 0x7FFFFFFF) {
            const auto t0 = std::chrono::steady_clock::now();
            coded += encode_job(in, sink, static_cast<int32_t>(size), kind);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            plain += size;
            ++files;
        }
        std::fclose(in);
    }
    std::fclose(sink);
    std::printf("%lld %lld %lld %.6f\n", static_cast<long long>(files), static_cast<long long>(plain),
                static_cast<long long>(coded), seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    engine_init();
    set_console_backend(&quiet);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--corpus") == 0) {
        int kind = LZ_SEARCH_CHAINS;
        if (argc == 4 && std::strcmp(argv[3], "trie") == 0) kind = LZ_SEARCH_TRIE;
        if (argc == 4 && std::strcmp(argv[3], "optimal") == 0) kind = LZ_SEARCH_OPTIMAL;
        return encode_corpus(argv[2], kind);
    }
    static const Bytes text = text_data(4 << 20);
    static const Bytes noise = noise_data(1 << 20);
    static const Bytes run(4 << 20, 'z');
    static const Bytes binary = own_binary();
    const std::pair<const char*, const Bytes*> inputs[] = {
        {"text_4M", &text}, {"random_1M", &noise}, {"run_4M", &run}, {"own_binary", &binary}};
    for (int kind : {LZ_SEARCH_CHAINS, LZ_SEARCH_TRIE, LZ_SEARCH_OPTIMAL})
        for (const auto& input : inputs)
            benchmark::RegisterBenchmark((std::string("encode/") +
                                          (kind == LZ_SEARCH_TRIE      ? "trie/"
                                           : kind == LZ_SEARCH_OPTIMAL ? "optimal/"
                                                                       : "chains/") +
                                          input.first)
                                             .c_str(),
                                         BM_Encode, input.second, kind)
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
