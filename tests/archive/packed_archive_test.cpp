// Archives packed as a whole: recognised, unpacked into a temporary file that
// the archive reads, and never leaving a temporary file behind.
#include <gtest/gtest.h>

#include <zlib.h>

#include "archive/engine_init.h"
#include "archive/packed_archive.h"
#include "archive/test_fixtures.h"
#include "osdep/file_io.h"

using namespace fixtures;

namespace {

// gzip bytes of data; the header may carry an extra field, a name and a comment.
std::string gzip_bytes(const std::string& data, bool extras) {
    // The fixed ten bytes: magic, method 8 (deflate), flags, four bytes of time, extra flags and
    // system 3 (Unix). Flags 0x1C is 4 + 8 + 16: extra field, name and comment.
    std::string out = {'\x1f', '\x8b', 8, static_cast<char>(extras ? 0x1C : 0), 0, 0, 0, 0, 0, 3};
    if (extras) {
        // The extra field starts with its length, 4, low byte first. The count of 6 keeps the zero
        // byte in the string, and the split literal stops the hex escape from taking in "abcd".
        out += std::string(
            "\x04\x00"
            "abcd",
            6);
        // The counts include the zero byte that ends each text: 8 + 1 here, 9 + 1 for the comment.
        out += std::string("name.tar\0", 9);
        out += std::string("a comment\0", 10);
    }
    z_stream zs{};
    // Negative window bits make zlib write bare deflate data, because the gzip header and trailer
    // are put on by hand here.
    deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the whole result, so that a single deflate call with Z_FINISH can end the stream.
    std::string raw(deflateBound(&zs, data.size()) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(&raw[0]);
    zs.avail_out = static_cast<uInt>(raw.size());
    deflate(&zs, Z_FINISH);
    raw.resize(zs.total_out);
    deflateEnd(&zs);
    out += raw;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    // The trailer is the CRC and then the length of the unpacked data, low byte first: a length of
    // 300 (0x12C) gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((crc >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((data.size() >> (8 * i)) & 0xFF);
    return out;
}

class PackedTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        // Temporary files go to a directory of the test's own.
        setenv("TEMP", temp_.path().c_str(), 1);
        setenv("TMP", temp_.path().c_str(), 1);
    }
    // Runs before temp_ is destroyed, so the variables do not go on naming a removed directory.
    void TearDown() override {
        unsetenv("TEMP");
        unsetenv("TMP");
    }
    TempDir dir_, temp_;
};

// The cut case keeps the 10-byte header, the 6 bytes of extra field and the letters "name", so the
// method must be told from the start of the file without a complete header.
TEST_F(PackedTest, RecognisesTheMethods) {
    struct Case {
        const char* label;
        std::string bytes;
        int method;
    } cases[] = {
        {"gzip with extra, name, comment", gzip_bytes("x", true), PACK_DEFLATE},
        {"gzip cut inside its name", gzip_bytes("x", true).substr(0, 20), PACK_DEFLATE},
        {"compress", std::string("\x1f\x9d\x90", 3), PACK_COMPRESS},
        {"a program", "MZ\x90\x00", PACK_NONE},
        {"one byte", "\x1f", PACK_NONE},
    };
    for (const Case& c : cases) {
        write_file(dir_.file("p"), c.bytes);
        int fd = qx_open(dir_.file("p").c_str(), 0);
        EXPECT_EQ(packed_method(fd), c.method) << c.label;
        qx_close(fd);
    }
}

TEST_F(PackedTest, GzippedArchivesOpenLikePlainOnes) {
    for (const bool tar : {false, true}) {
        const std::string archive =
            tar ? tar_bytes({{"in.txt", "inside"}}) : rirazo_bytes({{"in.txt", "inside"}});
        write_file(dir_.file("a.gz"), gzip_bytes(archive, true));
        TARFILE* a = taropen(dir_.file("a.gz").c_str(), OPEN_READ, VARIANT_RIRAZO);
        ASSERT_NE(a, nullptr) << tar;
        EXPECT_NE(std::string(a->temp_path), "");
        EXPECT_EQ(std::string(a->work_name()), std::string(a->temp_path));
        // One temporary file exists while the archive is open, and tar_close has to remove it. The
        // test's own files are in dir_, so they don't count here.
        EXPECT_EQ(temp_.entries().size(), 1u);
        TARMEMBER m(a);
        ASSERT_EQ(tar_next_header(a, &m), 1);
        EXPECT_STREQ(m.name, "in.txt");
        tar_close(a);
        EXPECT_TRUE(temp_.entries().empty());
    }
}

// The archive is cut after 30 bytes and each piece becomes a gzip member of its own. The two
// members together are then gzipped once more. The name comes out only if both layers are undone
// and the second member is joined to the first.
TEST_F(PackedTest, TwoLayersAndMultipleMembers) {
    const std::string archive = rirazo_bytes({{"deep", "zz"}});
    const std::string half = archive.substr(0, 30), rest = archive.substr(30);
    write_file(dir_.file("b.gz"), gzip_bytes(gzip_bytes(half, false) + gzip_bytes(rest, false), false));
    WalkResult r = walk_archive(dir_.file("b.gz"));
    EXPECT_EQ(r.names, std::vector<std::string>{"deep"});
    EXPECT_TRUE(temp_.entries().empty());
}

TEST_F(PackedTest, CorruptPackedDataIsAClearErrorAndLeavesNothing) {
    const std::string good = gzip_bytes(rirazo_bytes({{"x", std::string(5000, 'x')}}), false);
    std::string flipped = good;
    // Byte 14 lies past the ten header bytes, so the damage is in the deflate data and the file is
    // still recognised as gzip.
    flipped[14] = static_cast<char>(flipped[14] ^ 0x55);
    // In the compress cases the low five bits of the third byte give the largest code width. 0x1f
    // asks for 31 bits, above the format's 16. 0x90 asks for 16, but the first 9-bit code is then
    // 511, where only a literal below 256 can stand.
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"flipped bits", flipped},
        {"header only", good.substr(0, 10)},
        {"unknown gzip method", std::string("\x1f\x8b\x07\x00\x00\x00\x00\x00\x00\x03", 10)},
        {"compress with bad width", std::string("\x1f\x9d\x1f\x00\x00", 5)},
        {"compress with a code out of the table", std::string("\x1f\x9d\x90\xff\xff\xff", 6)},
    };
    for (const auto& c : cases) {
        write_file(dir_.file("c.gz"), c.bytes);
        // Cleared for each case, or the code left by the one before would satisfy the check for a
        // nonzero error.
        engine_state->error = 0;
        EXPECT_EQ(taropen(dir_.file("c.gz").c_str(), OPEN_READ, VARIANT_RIRAZO), nullptr) << c.label;
        EXPECT_NE(engine_state->error, 0) << c.label;
        // The file itself can be opened, so the error has to be about its contents.
        EXPECT_NE(engine_state->error, ERR_OPEN) << c.label;
        EXPECT_TRUE(temp_.entries().empty()) << c.label;
    }
}

TEST_F(PackedTest, StandardInputIsReadThroughACopy) {
    const std::string archive = rirazo_bytes({{"piped", "p"}});
    write_file(dir_.file("in.rz"), archive);
    ASSERT_NE(std::freopen(dir_.file("in.rz").c_str(), "rb", stdin), nullptr);
    WalkResult r = walk_archive("-");
    EXPECT_EQ(r.names, std::vector<std::string>{"piped"});
    EXPECT_TRUE(temp_.entries().empty());
    // f_stdio_ is not part of the fixture, so a value left in it would carry over into later
    // tests.
    f_stdio_ = 0;
}

}  // namespace
