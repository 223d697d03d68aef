// Unix tar archives written by the engine are read by GNU tar and bsdtar:
// names (long ones through the ustar prefix), contents and times.
#include <gtest/gtest.h>

#include "archive/archive_times.h"
#include "archive/engine_init.h"
#include "archive/test_fixtures.h"

using namespace fixtures;

namespace {

// Returns what the shell command prints on standard output; error output is included only if the
// command redirects it. The exit status is dropped, so a failing tool shows up through its output
// alone. If the pipe cannot be opened the result is empty.
std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (p) pclose(p);
    return out;
}

// "command -v" prints something only for a command it finds, so empty output means the tool is
// missing.
bool have(const char* tool) { return run(std::string("command -v ") + tool).size() > 0; }

// Writes engine.tar afresh for each test, member by member in the order tar requires: header
// block, contents, then the tail that fills up the last block. write_end follows after the last
// member. The tests then read the closed file.
class TarWriterInterop : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        // 110 + 1 + 90 + 4 makes 205 bytes, too long for the 100-byte ustar name field. Split at
        // the slash, 110 bytes fit the 155-byte prefix and 94 the name.
        long_name_ = std::string(110, 'd') + "/" + std::string(90, 'f') + ".txt";
        path_ = dir_.file("engine.tar");
        TARFILE* w = taropen(path_.c_str(), OPEN_CREATE | MODE_NO_ASK, VARIANT_UNIX_TAR);
        ASSERT_NE(w, nullptr);
        // The names cover backslashes, "." components and the long form. The contents cover both
        // block cases: 1024 bytes fill two blocks exactly, while 7 and 5 bytes end inside one.
        const std::vector<MemberSpec> specs = {{"DOC\\README.TXT", "readme\n"},
                                               {"./sub/./block.bin", std::string(1024, 'b')},
                                               {long_name_, "long\n"}};
        for (const MemberSpec& s : specs) {
            TARMEMBER m;
            fill_member(&m, s);
            unixtime2TARTIME(&m.time, 981173106);  // 2001-02-03 04:05:06 UTC
            ArchiveBlock head, tail;
            int32_t hl = w->constru_head(&m, m.size, &head);
            // A single 512-byte block means that the long name was stored without extra header
            // blocks.
            ASSERT_EQ(hl, 512);
            zfwrite(head.get(), 1, 512, w->file, "");
            zfwrite(s.data.data(), 1, s.data.size(), w->file, "");
            int32_t tl = w->constru_tail(&m, m.size, &tail);
            zfwrite(tail.get(), 1, static_cast<size_t>(tl), w->file, "");
            w->add_header_copy(m);
        }
        w->write_end();
        tar_close(w);
    }
    TempDir dir_;
    std::string path_, long_name_;
    // DOS-spelled names are folded only where names have no case of their own.
    const std::string readme_ = HAS_DRIVES ? "doc/readme.txt" : "DOC/README.TXT";
};

TEST_F(TarWriterInterop, GnuTarReadsNamesAndContents) {
    if (!have("tar")) GTEST_SKIP() << "GNU tar missing";
    // Error output is merged in, so any warning from tar also breaks the exact comparison.
    const std::string names = run("tar -tf '" + path_ + "' 2>&1");
    EXPECT_EQ(names, readme_ + "\nsub/block.bin\n" + long_name_ + "\n");
    EXPECT_EQ(run("tar -xOf '" + path_ + "' " + readme_), "readme\n");
    EXPECT_EQ(run("tar -xOf '" + path_ + "' '" + long_name_ + "'"), "long\n");
    EXPECT_EQ(run("tar -xOf '" + path_ + "' sub/block.bin"), std::string(1024, 'b'));
    // The zone is fixed for tar because its listing shows local time. The listing stops at
    // minutes, so the 6 seconds are not checked.
    EXPECT_NE(run("TZ=UTC tar -tvf '" + path_ + "'").find("2001-02-03 04:05"), std::string::npos);
}

TEST_F(TarWriterInterop, BsdtarReadsNames) {
    if (!have("bsdtar")) GTEST_SKIP() << "bsdtar missing (libarchive-tools)";
    EXPECT_EQ(run("bsdtar -tf '" + path_ + "' 2>&1"), readme_ + "\nsub/block.bin\n" + long_name_ + "\n");
    EXPECT_EQ(run("bsdtar -xOf '" + path_ + "' '" + long_name_ + "'"), "long\n");
}

// Reads the names back through the engine, without any outside tool; ERR_EOF is how a complete
// walk ends here.
TEST_F(TarWriterInterop, EngineReadsItsOwnOutput) {
    WalkResult r = walk_archive(path_);
    EXPECT_EQ(r.names, (std::vector<std::string>{readme_, "sub/block.bin", long_name_}));
    EXPECT_EQ(r.error, ERR_EOF);
}

}  // namespace
