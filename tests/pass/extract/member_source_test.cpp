// The adding side of the member streams: a file compressed into the
// temporary file and stored from it, or read straight from another archive.
#include <random>

#include "archive/read_buffer.h"
#include "archive/tar_file.h"
#include "extract_fixture.h"
#include "stream/copy_member.h"
#include "stream/lz_member.h"

namespace {

std::string text_of(size_t n) {
    std::string s;
    while (s.size() < n)
        s += "The quick brown fox jumps over the lazy dog " + std::to_string(s.size() % 97) + "\n";
    return s.substr(0, n);
}

std::string noise_of(size_t n) {
    std::mt19937 rng(11);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// Adds path through the compressed member record and stores its data into
// an archive, which is then extracted: what comes out must be what went in.
struct Added {
    int32_t nm1;
    int32_t size;
    int32_t size_of_file;
};

class AddingSide : public ExtractTest {
protected:
    Added add_and_extract(const std::string& content) {
        const fs::path source = root / "src" / "file";
        write_file(source, content);
        LZTARMEMBER m(nullptr);
        std::snprintf(m.name, sizeof m.name, "%s", source.c_str());
        m.nm1 = NM1_WHOLE;
        m.size = static_cast<int32_t>(content.size());
        EXPECT_EQ(m.open_source(), 1);
        const fs::path stored_path = root / "stored";
        FILE* out = std::fopen(stored_path.c_str(), "wb");
        m.store(out, m.size, "test");
        std::fclose(out);
        const Added added{m.nm1, m.size, m.size_of_file};
        EXPECT_EQ(m.close(), 0);
        EXPECT_TRUE(temp_files().empty());

        FixtureMember entry{"file", read_file(stored_path), m.nm1, m.size_of_file};
        extract(rirazo_archive({entry}));
        EXPECT_EQ(read_file(dest / "file"), content);
        EXPECT_EQ(extract_failures(), 0);
        return added;
    }
};

TEST_F(AddingSide, CompressibleFileIsStoredCompressed) {
    const Added a = add_and_extract(text_of(30000));
    EXPECT_EQ(a.nm1, NM1_WHOLE | NM1_COMPRESSED);
    EXPECT_EQ(a.size_of_file, 30000);
    EXPECT_LT(a.size, 30000 / 4);
}

TEST_F(AddingSide, DataThatDoesNotShrinkIsStoredAsItIs) {
    const Added a = add_and_extract(noise_of(5000));
    EXPECT_EQ(a.nm1, NM1_WHOLE);
    EXPECT_EQ(a.size, 5000);
    EXPECT_EQ(a.size_of_file, 5000);
}

TEST_F(AddingSide, EmptyFileIsStillFlaggedCompressed) {
    const Added a = add_and_extract("");
    EXPECT_EQ(a.nm1, NM1_WHOLE | NM1_COMPRESSED);
    EXPECT_EQ(a.size, 0);
}

TEST_F(AddingSide, MissingSourceOpensNothing) {
    LZTARMEMBER m(nullptr);
    std::snprintf(m.name, sizeof m.name, "%s", (root / "absent").c_str());
    EXPECT_EQ(m.open_source(), 0);
    EXPECT_EQ(m.file, nullptr);
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(AddingSide, CopyingMemberReadsTheSourceArchiveAndLeavesItsStreamOpen) {
    const fs::path path = root / "source.bin";
    write_file(path, "HEADERpayload-bytesTRAILER");
    TARFILE source;
    source.mode = OPEN_READ;
    source.file = std::fopen(path.c_str(), "rb");
    // Something read ahead: the archive's reads hold more than the header.
    char head[4];
    ASSERT_EQ(tar_read(head, 1, 4, &source, ""), 4);
    ASSERT_NE(source.file, nullptr);
    {
        COPYTARMEMBER m(&source);
        m.data_pos = 6;
        ASSERT_EQ(m.open_source(), 1);
        const fs::path out_path = root / "copy";
        FILE* out = std::fopen(out_path.c_str(), "wb");
        m.store(out, 13, "copy");
        std::fclose(out);
        EXPECT_EQ(m.close(), 0);
        EXPECT_EQ(read_file(out_path), "payload-bytes");
    }
    // The stream is the archive's: still open after the record is gone, and
    // the archive reads on right after the member's data.
    char rest[8] = {};
    EXPECT_EQ(tar_read(rest, 1, 7, &source, ""), 7);
    EXPECT_STREQ(rest, "TRAILER");
    tar_reset_buffer();
    std::fclose(source.file);
    source.file = nullptr;
}

}  // namespace
