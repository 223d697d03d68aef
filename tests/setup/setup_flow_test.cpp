#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "setup_flow.h"
#include "setup_texts.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory, removed afterwards.
class TempDir {
public:
    fs::path path() const { return scratch_.path(); }

private:
    ScratchDir scratch_;
};

void touch(const fs::path& p) { std::fclose(std::fopen(p.c_str(), "w")); }

TEST(SetupArchivePath, TarBesideTheProgramIsTaken) {
    TempDir dir;
    const std::string exe = (dir.path() / "setup").string();
    touch(exe);
    EXPECT_EQ(setup_archive_path(exe), exe);
    touch(dir.path() / "vexlor.tar");
    EXPECT_EQ(setup_archive_path(exe), (dir.path() / "vexlor.tar").string());
}

TEST(SetupArchivePath, ProgramWithItsOwnArchiveIgnoresTheTarBeside) {
    // An installer that carries its product: a vexlor.tar dropped beside it
    // by anyone who can write to that folder must not replace it.
    TempDir dir;
    const std::string exe = (dir.path() / "setup").string();
    const std::string program =
        "RIRAZO DATA FILE!! VER 1.00 <<<>>>\r\na.txt\r\n1 3 13 1 1 24576 8911 32 0\r\nx"
        "1 0001\r\n";
    {
        std::FILE* f = std::fopen(exe.c_str(), "wb");
        std::fwrite(program.data(), 1, program.size(), f);
        std::fclose(f);
    }
    touch(dir.path() / "vexlor.tar");
    EXPECT_TRUE(program_carries_archive(exe));
    EXPECT_EQ(setup_archive_path(exe), exe);
}

TEST(SetupArchivePath, DirectoryOfThatNameIsNoArchive) {
    TempDir dir;
    const std::string exe = (dir.path() / "setup").string();
    fs::create_directory(dir.path() / "vexlor.tar");
    EXPECT_EQ(setup_archive_path(exe), exe);
}

TEST(SetupArchivePath, ProgramWithoutDirectoryLooksHere) {
    TempDir dir;
    const fs::path old = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_EQ(setup_archive_path("setup"), "setup");
    touch("vexlor.tar");
    EXPECT_EQ(setup_archive_path("setup"), "vexlor.tar");
    fs::current_path(old);
}

TEST(SetupArchivePath, OverlongDirectoryFallsBackToTheProgram) {
    const std::string exe = "/" + std::string(300, 'd') + "/setup";
    EXPECT_EQ(setup_archive_path(exe), exe);
}

TEST(SetupArchivePath, OnlyABareWindowsProgramTakesTheTarBeside) {
    // A Windows program names its archive's start at 0x38: one whose file
    // ends there (or that names none) is bare; one with bytes after that
    // are no archive is a damaged installer and is read as it is.
    struct Case {
        const char* what;
        uint32_t start;  // the start field
        size_t size;     // the file's size
        bool beside;     // vexlor.tar beside is taken
    };
    const Case cases[] = {
        {"no start named", 0, 512, true},
        {"ends where its archive would start", 512, 512, true},
        {"junk after the image", 512, 600, false},
        {"cut before the named start", 4096, 600, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string exe = (dir.path() / "setup.exe").string();
        std::string bytes(c.size, '\x55');
        bytes[0] = 'M';
        bytes[1] = 'Z';
        for (int i = 0; i < 4; ++i) bytes[0x38 + i] = static_cast<char>(c.start >> (8 * i));
        {
            std::FILE* f = std::fopen(exe.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        touch(dir.path() / "vexlor.tar");
        const std::string expected = c.beside ? (dir.path() / "vexlor.tar").string() : exe;
        EXPECT_EQ(setup_archive_path(exe), expected) << c.what;
    }
}

TEST(FormatWithDirectory, DirectoryGoesInsideTheQuotes) {
    EXPECT_EQ(format_with_directory(DONE_DETAIL, "/opt/vexlor"),
              "We recommend that you put \"/opt/vexlor\" in your path. Also please read VEXLOR.WRI "
              "and REGISTER.WRI.");
}

TEST(FormatWithDirectory, DirectoryIsNeverAFormat) {
    EXPECT_EQ(format_with_directory("[%s]", "/opt/%s%n%d"), "[/opt/%s%n%d]");
    const std::string long_dir(600, 'x');
    EXPECT_EQ(format_with_directory("\"%s\"", long_dir), "\"" + long_dir + "\"");
}

}  // namespace
