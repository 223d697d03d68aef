/*
 * Checks that reads at a given offset and the stream on the same descriptor do not disturb each
 * other. A file of predictable bytes is written, the descriptor is parked at a known offset, and
 * four threads read through one shared reader before the offset and the stream are checked again.
 * A second test gives the reader no file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "osdep/file_io.h"
#include "osdep/positional_reader.h"

namespace {

// The byte follows from its offset alone, so a read from the wrong place shows. Each run of 26 is
// shifted: offset 0 gives 'a', offset 26 gives 'b'.
char byte_at(int64_t i) { return static_cast<char>('a' + i % 26 + (i / 26) % 7); }

// Workers read where they like while the stream that opened the file reads
// on in order: neither moves the other's place.
TEST(PositionalReader, ReadsBesideTheStreamsOwnReads) {
    const std::string path = testing::TempDir() + "positional_reader_test.bin";
    constexpr int64_t SIZE = 200000;
    {
        FILE* f = qx_fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        for (int64_t i = 0; i < SIZE; ++i) std::fputc(byte_at(i), f);
        std::fclose(f);
    }
    FILE* f = qx_fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char head[100];
    ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
    ASSERT_EQ(qx_lseek(fileno(f), 7, SEEK_SET), 7);  // the descriptor's place, below the stream's buffer

    PositionalReader reader(fileno(f));
    ASSERT_TRUE(reader.usable());
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            char buf[5000];
            // Steps of 4999 with a 5000-byte buffer make neighbouring reads overlap by one byte.
            // Thread 0 ends at 199960, where only 40 bytes are left.
            for (int64_t at = t * 997; at < SIZE; at += 4999) {
                const long got = reader.read_at(buf, sizeof buf, at);
                const long want = static_cast<long>(std::min<int64_t>(sizeof buf, SIZE - at));
                if (got != want) ++wrong[t];
                for (long i = 0; i < got; ++i)
                    if (buf[i] != byte_at(at + i)) ++wrong[t];
            }
        });
    for (auto& t : threads) t.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;

    char buf[16];
    // At or past the end is an empty read, 0, and not the -1 of a missing file.
    EXPECT_EQ(reader.read_at(buf, sizeof buf, SIZE), 0);
    EXPECT_EQ(reader.read_at(buf, sizeof buf, SIZE + 100000), 0);
    EXPECT_EQ(qx_lseek(fileno(f), 0, SEEK_CUR), 7);
    ASSERT_EQ(qx_fseek(f, 100, SEEK_SET), 0);
    char next[10];
    ASSERT_EQ(std::fread(next, 1, sizeof next, f), sizeof next);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(next[i], byte_at(100 + i));
    std::fclose(f);
    std::remove(path.c_str());
}

TEST(PositionalReader, NoFileNoReads) {
    PositionalReader reader(-1);
    EXPECT_FALSE(reader.usable());
    char buf[4];
    EXPECT_EQ(reader.read_at(buf, sizeof buf, 0), -1);
}

}  // namespace
