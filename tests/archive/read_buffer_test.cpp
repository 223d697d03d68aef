// The read buffer keeps an exact logical position while reading in large
// blocks; seeks inside what it holds never reach the descriptor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/engine_init.h"
#include "archive/test_fixtures.h"
#include "osdep/file_io.h"

using namespace fixtures;

namespace {

// Checks tar_read, tar_lseek, tar_tell, tar_getc and tar_getline against files whose bytes are
// known, counting refills with read_buffer_fills and asking the descriptor where it stands. The
// buffer is shared and bound to one TARFILE at a time, so tests that fill it unbind it with
// tar_reset_buffer, or by destroying the TARFILE, before closing the stream. Plain streams go past
// it, and the last test covers an archive destroyed while it owns the buffer.
class ReadBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        bytes_.resize(200000);
        // The i / 251 term breaks the 256-byte period of i * 7, so data from a wrong offset shows:
        // byte 0 is 0 but byte 256 is 1.
        for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<char>(i * 7 + i / 251);
        path_ = dir_.file("data.bin");
        write_file(path_, bytes_);
        a_.file = qx_fopen(path_.c_str(), "rb");
        a_.mode = OPEN_READ;
        ASSERT_NE(a_.file, nullptr);
    }
    void TearDown() override {
        // Before the close, so that the shared buffer does not stay bound to a stream that is
        // gone.
        tar_reset_buffer();
        std::fclose(a_.file);
    }
    // Cut to the count tar_read returns, so a string shorter than n means that the data ended.
    std::string read(size_t n) {
        std::string s(n, '\0');
        s.resize(static_cast<size_t>(tar_read(&s[0], 1, n, &a_, "")));
        return s;
    }
    int64_t descriptor_pos() { return qx_lseek(stream_fd(a_.file), 0, SEEK_CUR); }

    TempDir dir_;
    std::string bytes_, path_;
    TARFILE a_;
};

// The first read moves the descriptor past the whole block. Going back to 0 must leave it there,
// and the second read must be served from memory, hence one fill for both. The counter runs on
// between tests, so only its difference counts.
TEST_F(ReadBufferTest, SeekBackInsideBufferNeedsNoDescriptorRead) {
    const uint64_t fills = read_buffer_fills();
    EXPECT_EQ(read(34), bytes_.substr(0, 34));
    const int64_t fd_pos = descriptor_pos();
    EXPECT_EQ(tar_lseek(&a_, 0, SEEK_SET), 0);
    EXPECT_EQ(descriptor_pos(), fd_pos);
    EXPECT_EQ(read(34), bytes_.substr(0, 34));
    EXPECT_EQ(read_buffer_fills() - fills, 1u);
}

TEST_F(ReadBufferTest, ProgramHeaderProbeTakesOneFill) {
    const uint64_t fills = read_buffer_fills();
    read(2);
    // 0x38 is 56, still inside the block that the two-byte read brought in. Four bytes more give
    // position 0x3C.
    tar_lseek(&a_, 0x38, SEEK_SET);
    EXPECT_EQ(read(4), bytes_.substr(0x38, 4));
    EXPECT_EQ(tar_tell(&a_), 0x3C);
    EXPECT_EQ(read_buffer_fills() - fills, 1u);
}

TEST_F(ReadBufferTest, FullBlockRequestDrainsTheBufferFirst) {
    read(100);
    std::string block(READ_BUFFER_SIZE, '\0');
    // A request may get less than it asked for: here just the rest of the buffer. 65388 is the
    // block size, 65488, less the 100 bytes already read.
    EXPECT_EQ(tar_read(&block[0], 1, READ_BUFFER_SIZE, &a_, ""), 65388);
    EXPECT_EQ(block.substr(0, 65388), bytes_.substr(100, 65388));
    // The next block comes straight from the descriptor, in order.
    EXPECT_EQ(tar_read(&block[0], 1, READ_BUFFER_SIZE, &a_, ""), static_cast<long>(READ_BUFFER_SIZE));
    EXPECT_EQ(block, bytes_.substr(READ_BUFFER_SIZE, READ_BUFFER_SIZE));
    EXPECT_EQ(tar_tell(&a_), static_cast<int64_t>(2 * READ_BUFFER_SIZE));
}

TEST_F(ReadBufferTest, ReadsAcrossFillsAndTellFollows) {
    read(65000);
    // The first block ends at 65488, so 488 of these bytes come from it and 512 from the next
    // fill.
    EXPECT_EQ(read(1000), bytes_.substr(65000, 1000));
    EXPECT_EQ(tar_tell(&a_), 66000);
    tar_lseek(&a_, 10, SEEK_CUR);
    // 66000 + 10: the relative seek counts from the logical position, not from the descriptor,
    // which is already further on.
    EXPECT_EQ(read(5), bytes_.substr(66010, 5));
    // Outside the buffered range: the descriptor is moved.
    tar_lseek(&a_, 150000, SEEK_SET);
    EXPECT_EQ(read(3), bytes_.substr(150000, 3));
    // Relative to the end always goes to the descriptor.
    tar_lseek(&a_, -4, SEEK_END);
    EXPECT_EQ(read(10), bytes_.substr(bytes_.size() - 4));
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(tar_getc(&a_), -1);
}

// Position 5000 lies inside the block held for a_, but that buffer is not b's. The seek on b
// therefore has to move the descriptor, which the fill for a_ left far beyond 5000.
TEST_F(ReadBufferTest, SeekOfOneArchiveLeavesAnothersBufferAlone) {
    TARFILE b;
    b.file = a_.file;  // same descriptor
    b.mode = OPEN_READ;
    read(10);  // buffer bound to a_
    tar_lseek(&b, 5000, SEEK_SET);
    std::string s(4, '\0');
    EXPECT_EQ(tar_read(&s[0], 1, 4, &b, ""), 4);
    EXPECT_EQ(s, bytes_.substr(5000, 4));
    // The stream is a_'s, and TearDown closes it.
    b.file = nullptr;
}

struct LineCase {
    const char* label;
    std::string data;
    int max;
    int result;        // tar_getline's result (when no fault)
    const char* text;  // the stored text
    bool overflow;
};

// With a max of 50 at most 49 characters are stored, and the fault comes as soon as they are,
// before the next byte is looked at. So 48 characters and a CR pass, while 49 fail even with a CR
// right behind them. Data that ends without a CR gives -1, yet the characters read so far are left
// in the buffer as a terminated string.
TEST(GetLine, Cases) {
    const LineCase cases[] = {
        {"48 chars and CR LF", std::string(48, 'a') + "\r\nnext", 50, 48, nullptr, false},
        {"49 chars without CR", std::string(49, 'b'), 50, 0, nullptr, true},
        {"49 chars fill the array before their CR", std::string(49, 'c') + "\r\n", 50, 0, nullptr, true},
        {"CR at end of data", "abc\r", 50, 3, "abc", false},
        {"lone LF belongs to the line", "a\nb\r\n", 50, 3, "a\nb", false},
        {"byte after CR dropped whatever it is", "xy\rZrest\r\n", 50, 2, "xy", false},
        {"data ends without CR", "tail", 50, -1, "tail", false},
        {"empty data", "", 50, -1, "", false},
    };
    engine_init();
    for (const LineCase& c : cases) {
        TempDir dir;
        write_file(dir.file("l"), c.data);
        TARFILE a;
        a.mode = OPEN_READ;
        a.file = qx_fopen(dir.file("l").c_str(), "rb");
        char buf[64];
        if (c.overflow) {
            EXPECT_THROW(tar_getline(&a, buf, c.max), EngineFault) << c.label;
            EXPECT_EQ(engine_state->error, ERR_OVERFLOW) << c.label;
        } else {
            EXPECT_EQ(tar_getline(&a, buf, c.max), c.result) << c.label;
            // The loop does not clear the code itself, so after an overflow case this also shows
            // that the calls made for the next case do.
            EXPECT_EQ(engine_state->error, 0) << c.label;
            if (c.text) {
                EXPECT_STREQ(buf, c.text) << c.label;
            }
        }
        tar_reset_buffer();
        std::fclose(a.file);
    }
}

// If the LF stayed in the data, the second line would come back as four characters beginning with
// it. The third call finds nothing left and returns -1.
TEST(GetLine, CarriesOnAfterTheDroppedLineFeed) {
    engine_init();
    TempDir dir;
    write_file(dir.file("l"), "one\r\ntwo\r\n");
    TARFILE a;
    a.mode = OPEN_READ;
    a.file = qx_fopen(dir.file("l").c_str(), "rb");
    char buf[16];
    EXPECT_EQ(tar_getline(&a, buf, 16), 3);
    EXPECT_EQ(tar_getline(&a, buf, 16), 3);
    EXPECT_STREQ(buf, "two");
    EXPECT_EQ(tar_getline(&a, buf, 16), -1);
    tar_reset_buffer();
    std::fclose(a.file);
}

// Lines are taken from the buffer in runs: one that crosses a refill, and
// the position after an overflow, must be those of a byte-by-byte read.
TEST(GetLine, RunsAcrossRefillsAndStopsWhereBytesWould) {
    engine_init();
    TempDir dir;
    // This line and its CR LF take READ_BUFFER_SIZE - 1 bytes, so the next line begins on the last
    // byte of the first block and is finished from the second.
    const std::string head(READ_BUFFER_SIZE - 3, 'h');
    write_file(dir.file("l"), head + "\r\n" + "ab" + "cdef\r\n" + std::string(20, 'z') + "\r\nrest");
    TARFILE a;
    a.mode = OPEN_READ;
    a.file = qx_fopen(dir.file("l").c_str(), "rb");
    std::vector<char> buf(READ_BUFFER_SIZE + 8);
    EXPECT_EQ(tar_getline(&a, buf.data(), static_cast<int>(buf.size())), static_cast<int>(head.size()));
    EXPECT_EQ(tar_getline(&a, buf.data(), 16), 6);  // "ab" before the refill, "cdef" after
    EXPECT_STREQ(buf.data(), "abcdef");
    const int64_t line_start = tar_tell(&a);
    // Room for 10 characters and the terminator. The position must stop after those 10, though the
    // buffer already holds the rest of the line.
    EXPECT_THROW(tar_getline(&a, buf.data(), 11), EngineFault);
    EXPECT_EQ(tar_tell(&a), line_start + 10);
    EXPECT_EQ(std::string(buf.data()), std::string(10, 'z'));
    tar_reset_buffer();
    std::fclose(a.file);
}

// The fill counter must not move. As the buffer is never bound to this archive, there is no reset
// before the close.
TEST(PlainStream, ReadsBypassTheBuffer) {
    engine_init();
    TempDir dir;
    write_file(dir.file("p"), "0123456789");
    TARFILE a;
    a.mode = OPEN_READ | MODE_PLAIN_STREAM;
    a.file = qx_fopen(dir.file("p").c_str(), "rb");
    const uint64_t fills = read_buffer_fills();
    char buf[4] = {};
    EXPECT_EQ(tar_read(buf, 1, 3, &a, ""), 3);
    tar_lseek(&a, 7, SEEK_SET);
    EXPECT_EQ(tar_tell(&a), 7);
    EXPECT_EQ(tar_getc(&a), '7');
    EXPECT_EQ(read_buffer_fills(), fills);
    std::fclose(a.file);
}

}  // namespace

namespace {

// Placement new puts both archives at one address, so an owner known by address alone would look
// unchanged. The destructor has to unbind the buffer, or the seek to 0 would land in the old block
// and the read would give "first". The destructor leaves the stream open, so the test closes both
// files itself.
TEST(ReadBufferOwner, AnArchiveGoingAwayUnbindsTheBuffer) {
    engine_init();
    TempDir dir;
    write_file(dir.file("one"), "first file data");
    write_file(dir.file("two"), "SECOND FILE DATA");
    FILE* f1 = qx_fopen(dir.file("one").c_str(), "rb");
    FILE* f2 = qx_fopen(dir.file("two").c_str(), "rb");
    alignas(TARFILE) unsigned char place[sizeof(TARFILE)];
    char buf[6] = {};
    {
        TARFILE* a = new (place) TARFILE();
        a->mode = OPEN_READ;
        a->file = f1;
        tar_read(buf, 1, 5, a, "");
        a->~TARFILE();
    }
    // A new archive at the same address reads its own file, not the old data.
    TARFILE* b = new (place) TARFILE();
    b->mode = OPEN_READ;
    b->file = f2;
    tar_lseek(b, 0, SEEK_SET);
    EXPECT_EQ(tar_read(buf, 1, 5, b, ""), 5);
    EXPECT_STREQ(buf, "SECON");
    b->~TARFILE();
    std::fclose(f1);
    std::fclose(f2);
}

}  // namespace
