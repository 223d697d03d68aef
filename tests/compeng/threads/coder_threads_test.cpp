// Coding jobs share nothing: eight decodes and eight encodes over different
// inputs, all at once on sixteen threads, give exactly the bytes that the
// same jobs give one after the other. Run under ThreadSanitizer as well,
// which reports any state two jobs still touch.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "compeng/compeng.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Words with long-range repeats, like text.
Bytes text_like(size_t n, uint32_t seed) {
    static const char* const words[] = {"archive ", "member ", "the ",       "of ", "window ",
                                        "VEXLOR ",  "setup\n", "directory ", "a ",  "compressed, ",
                                        "file ",    "size. ",  "block "};
    std::mt19937 gen(seed);
    Bytes out;
    while (out.size() < n) {
        const char* w = words[gen() % (sizeof words / sizeof *words)];
        while (*w && out.size() < n) out.push_back(static_cast<uint8_t>(*w++));
        if (gen() % 40 == 0) out.push_back(static_cast<uint8_t>(gen()));
    }
    return out;
}

// Short repeats among random bytes, like a program.
Bytes binary_like(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = i > 300 && gen() % 16 < 9 ? out[i - 1 - gen() % 300] : static_cast<uint8_t>(gen());
    return out;
}

// Runs a job from in onto a memory stream; returns what it wrote.
template <typename Job>
Bytes run_job(const Bytes& input, Job job, int* result) {
    FILE* in = fmemopen(const_cast<uint8_t*>(input.data()), input.empty() ? 1 : input.size(), "rb");
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    if (!in || !out) std::abort();
    *result = job(in, out);
    std::fclose(in);
    std::fclose(out);
    Bytes bytes(buf, buf + len);
    std::free(buf);
    return bytes;
}

struct Task {
    bool encode;
    Bytes input;
    int32_t plain;  // decoding: the bytes to produce
    CoderSettings settings;
    Bytes output;
    int result = -1;

    void run() {
        if (encode) {
            output = run_job(
                input,
                [this](FILE* in, FILE* out) {
                    return compeng_encode_member(in, out, static_cast<int32_t>(input.size()), settings);
                },
                &result);
        } else {
            output = run_job(
                input,
                [this](FILE* in, FILE* out) {
                    return compeng_decode_member(in, out, static_cast<int32_t>(input.size()), plain,
                                                 settings);
                },
                &result);
        }
    }
};

TEST(CoderThreads, SixteenJobsAtOnceGiveTheSingleThreadedBytes) {
    constexpr int JOBS_EACH = 8;
    std::vector<Task> tasks;
    for (int i = 0; i < JOBS_EACH; ++i) {
        const size_t size = 40000 + 23456 * static_cast<size_t>(i);
        Task t{true, i % 2 ? binary_like(size, 10u + i) : text_like(size, 20u + i), 0, {}, {}};
        // Both searches run at the same time, each job with its own setting.
        t.settings.lz_search_kind = i % 4 < 2 ? LZ_SEARCH_CHAINS : LZ_SEARCH_TRIE;
        tasks.push_back(std::move(t));
    }
    for (int i = 0; i < JOBS_EACH; ++i) {
        const Bytes plain = i % 2 ? text_like(50000 + 17000 * static_cast<size_t>(i), 30u + i)
                                  : binary_like(60000 + 9000 * static_cast<size_t>(i), 40u + i);
        Task coder{true, plain, 0, {}, {}};
        coder.run();
        ASSERT_EQ(coder.result, 0);
        tasks.push_back(Task{false, coder.output, static_cast<int32_t>(plain.size()), {}, {}});
    }

    std::vector<Bytes> alone;
    std::vector<int> alone_results;
    for (Task& t : tasks) {
        t.run();
        alone.push_back(t.output);
        alone_results.push_back(t.result);
        t.output.clear();
        t.result = -1;
    }

    std::vector<std::thread> threads;
    for (Task& t : tasks) threads.emplace_back([&t] { t.run(); });
    for (std::thread& th : threads) th.join();

    for (size_t i = 0; i < tasks.size(); ++i) {
        SCOPED_TRACE((tasks[i].encode ? "encode " : "decode ") + std::to_string(i));
        EXPECT_EQ(alone_results[i], 0);
        EXPECT_EQ(tasks[i].result, alone_results[i]);
        EXPECT_TRUE(tasks[i].output == alone[i])
            << tasks[i].output.size() << " bytes against " << alone[i].size();
        if (!tasks[i].encode) {
            EXPECT_EQ(alone[i].size(), static_cast<size_t>(tasks[i].plain));
        }
    }
}

}  // namespace
