// Archives appended to a program: after an "MZ" header the start is at the
// offset stored at 0x38; after an ELF image it is the end of the image.
#include <gtest/gtest.h>

#include "archive/archive_start.h"
#include "archive/engine_init.h"
#include "archive/test_fixtures.h"
#include "osdep/file_io.h"

using namespace fixtures;

namespace {

class AppendedTest : public ::testing::Test {
protected:
    void SetUp() override { engine_init(); }
    TempDir dir_;
};

std::string mz_program(uint32_t start) {
    std::string p(start, '\0');
    p[0] = 'M';
    p[1] = 'Z';
    for (int i = 0; i < 4; ++i) p[0x38 + i] = static_cast<char>((start >> (8 * i)) & 0xFF);
    return p;
}

TEST_F(AppendedTest, MzHeaderGivesTheStart) {
    const std::string archive = rirazo_bytes({{"one", "1"}, {"two", "22"}});
    write_file(dir_.file("setup.exe"), mz_program(0x18C00) + archive);
    TARFILE* a = taropen(dir_.file("setup.exe").c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(tar_tell(a), 0x18C00);
    TARMEMBER m(a);
    ASSERT_EQ(tar_next_header(a, &m), 1);
    EXPECT_EQ(m.hdr_pos, 0x18C00);
    tar_close(a);
    WalkResult r = walk_archive(dir_.file("setup.exe"));
    EXPECT_EQ(r.names, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(r.state, STATE_LAST_SEEN);
    // The same bytes without the "MZ" start are probed at 0 and fail.
    std::string plain = mz_program(0x18C00) + archive;
    plain[0] = 'X';
    write_file(dir_.file("plain.bin"), plain);
    EXPECT_FALSE(walk_archive(dir_.file("plain.bin")).opened);
    EXPECT_EQ(engine_state->error, ERR_BAD_SIGNATURE);
}

void put32(std::string& p, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A PE32+ program as mingw-w64 links one: two sections of raw data, then a
// COFF symbol table and its string table, which end the file; start is the
// 0x38 field. With signed, a signature follows.
std::string pe_program(uint32_t start, bool signed_too = false) {
    std::string p(0x62D, '\0');
    p[0] = 'M';
    p[1] = 'Z';
    put32(p, 0x38, start);
    put32(p, 0x3C, 0x40);
    p.replace(0x40, 4, std::string("PE\0\0", 4));
    p[0x46] = 2;                        // sections
    put32(p, 0x4C, 0x600);              // symbol table
    put32(p, 0x50, 2);                  // symbols of 18 bytes
    p[0x54] = static_cast<char>(0xF0);  // optional header size
    p[0x58] = 0x0B;
    p[0x59] = 0x02;  // PE32+
    for (int i = 0; i < 2; ++i) {
        put32(p, 0x148 + 40 * i + 16, 0x200);
        put32(p, 0x148 + 40 * i + 20, 0x200 + 0x200 * i);
    }
    put32(p, 0x624, 9);  // the string table's size, itself included
    if (signed_too) {
        put32(p, 0x58 + 112 + 4 * 8, 0x62D);
        put32(p, 0x58 + 112 + 4 * 8 + 4, 0x80);
        p += std::string(0x80, 's');
    }
    return p;
}

// A Windows program with nothing after its image is bare, whatever its
// start field; bytes after it, or an image cut short, are not, so that a
// payload whose field was lost is not taken for no payload at all.
TEST_F(AppendedTest, PeProgramEndsWhereItsImageDoes) {
    const std::string archive = rirazo_bytes({{"one", "1"}});
    const std::string bare = pe_program(0), signed_bare = pe_program(0, true);
    std::string dos = bare;
    dos[0x40] = 'X';  // no PE image: a DOS program is all image
    const struct {
        const char* what;
        std::string bytes;
        int64_t end;
    } cases[] = {
        {"bare", bare, 0x62D},
        {"bare and signed", signed_bare, 0x62D + 0x80},
        {"carrying, with its start", pe_program(0x62D) + archive, 0x62D},
        {"carrying, start lost", bare + archive, 0x62D},
        {"signed, start lost", signed_bare + archive, 0x62D + 0x80},
        {"cut short", bare.substr(0, 0x628), 0x62D},
        {"DOS program", dos + archive, static_cast<int64_t>(dos.size() + archive.size())},
    };
    for (const auto& c : cases) {
        write_file(dir_.file("setup.exe"), c.bytes);
        EXPECT_EQ(program_image_end(dir_.file("setup.exe").c_str()), c.end) << c.what;
    }
}

TEST_F(AppendedTest, ElfProgramHoldsTheArchiveAfterItsImage) {
    // A real program of this build: the test binary's neighbour.
    const std::string program = read_file(std::string(QX_BIN_DIR) + "/qxeng");
    ASSERT_GT(program.size(), 1000u);
    for (const bool tar : {false, true}) {
        const std::string archive =
            tar ? tar_bytes({{"t.txt", "tar data"}}) : rirazo_bytes({{"r.txt", "rirazo"}});
        const std::string path = dir_.file(tar ? "prog_tar" : "prog_rz");
        write_file(path, program + archive);
        WalkResult r = walk_archive(path);
        ASSERT_TRUE(r.opened) << tar;
        EXPECT_EQ(r.names, (std::vector<std::string>{tar ? "t.txt" : "r.txt"}));
        EXPECT_EQ(r.error, ERR_EOF);
    }
    // The program alone holds no archive.
    write_file(dir_.file("bare"), program);
    EXPECT_FALSE(walk_archive(dir_.file("bare")).opened);
}

TEST_F(AppendedTest, UnalignedTarAfterAProgramPadsFromItsOwnStart) {
    std::string program = mz_program(1000);  // not a multiple of 512
    write_file(dir_.file("odd.exe"), program + tar_bytes({{"a", "123"}, {"b", "4567"}}));
    WalkResult r = walk_archive(dir_.file("odd.exe"));
    EXPECT_EQ(r.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(r.error, ERR_EOF);
}

TEST_F(AppendedTest, DamagedElfHeaderNumbersDoNotWrap) {
    std::string elf(64, '\0');
    elf.replace(0, 4,
                "\x7f"
                "ELF");
    elf[4] = 2;                                     // 64-bit
    elf[5] = 1;                                     // little-endian
    for (int i = 40; i < 48; ++i) elf[i] = '\xff';  // section table far away
    elf[58] = 64;
    elf[60] = '\xff';
    elf[61] = '\xff';
    write_file(dir_.file("bad_elf"), elf + rirazo_bytes({{"x", "y"}}));
    TARFILE probe_only;
    probe_only.mode = OPEN_READ;
    probe_only.file = qx_fopen(dir_.file("bad_elf").c_str(), "rb");
    EXPECT_GT(archive_start_offset(&probe_only), static_cast<int64_t>(1) << 40);
    tar_reset_buffer();
    std::fclose(probe_only.file);
    EXPECT_FALSE(walk_archive(dir_.file("bad_elf")).opened);
}

}  // namespace
