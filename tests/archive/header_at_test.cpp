// A header read again at its position, after the whole archive was read,
// is the header the first reading gave: an update writes its loaded members
// from such second readings.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/engine_init.h"
#include "archive/test_fixtures.h"

using namespace fixtures;

namespace {

// Builds one small tree with a shell command, packs it with the command under test and walks the
// archive, keeping a Seen for each member. The kept positions are then fed to tar_header_at from
// last to first, and each result is compared field by field. Both passes share one open TARFILE,
// so the second starts from wherever the first left it.
struct Seen {
    std::string name, linkname;
    int64_t hdr_pos, data_pos;
    int32_t nm1, size, size_of_file;
    uint32_t attr;
    int64_t mtime;
    uint32_t file_crc;
    std::string raw_header;
};

// Copies the text into strings of its own, since the walk reuses one TARMEMBER. The initialisers
// go by position, so their order must follow the fields of Seen.
Seen seen(const TARMEMBER& m) {
    return Seen{m.name, m.linkname,   m.hdr_pos,       m.data_pos,       m.nm1, m.size, m.size_of_file,
                m.attr, m.meta.mtime, m.meta.file_crc, m.meta.raw_header};
}

void expect_same(const Seen& a, const Seen& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.linkname, b.linkname);
    EXPECT_EQ(a.hdr_pos, b.hdr_pos);
    EXPECT_EQ(a.data_pos, b.data_pos);
    EXPECT_EQ(a.nm1, b.nm1);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.size_of_file, b.size_of_file);
    EXPECT_EQ(a.attr, b.attr);
    EXPECT_EQ(a.mtime, b.mtime);
    EXPECT_EQ(a.file_crc, b.file_crc);
    EXPECT_EQ(a.raw_header, b.raw_header);
}

class HeaderAtTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { engine_init(); }
    TempDir dir_;
};

TEST_P(HeaderAtTest, ReadsTheSameHeaderAgainInAnyOrder) {
    // Checked RIRAZO headers and trailers (the last one flagged), GNU long
    // names, pax records and hard links.
    const std::string src = dir_.file("src");
    // 150 characters do not fit the 100-byte name field of a tar header, which forces the
    // long-name records.
    const std::string long_name(150, 'n');
    const std::string make = "mkdir -p '" + src + "/d' && cd '" + src +
                             "' && seq 1 3000 > a.txt && printf x > '" + long_name +
                             "' && ln a.txt d/link && mkdir e && cd .. && ";
    const std::string archive = dir_.file("a.arc");
    const std::string command = make + std::string(GetParam()) + " '" + archive + "' src >/dev/null 2>&1";
    const std::string qxeng = std::string(QX_BIN_DIR) + "/qxeng";
    std::string full = command;
    // The tar commands hold no QXENG and run as they stand.
    const size_t at = full.find("QXENG");
    if (at != std::string::npos) full.replace(at, 5, qxeng);
    ASSERT_EQ(std::system(full.c_str()), 0) << full;

    TARFILE* a = taropen(archive.c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(a, nullptr);
    std::vector<Seen> first;
    TARMEMBER m(a);
    while (tar_next_header(a, &m)) {
        first.push_back(seen(m));
        tar_skip_member(a, &m);
    }
    // The tree has six entries: src, d, e, a.txt, d/link and the long name. Without this check an
    // empty walk would pass with nothing compared.
    ASSERT_GE(first.size(), 5u);
    for (auto it = first.rbegin(); it != first.rend(); ++it) {
        SCOPED_TRACE(it->name);
        TARMEMBER again(a);
        // A fresh TARMEMBER, so that no value left from the walk can make the comparison succeed.
        ASSERT_EQ(tar_header_at(a, it->hdr_pos, &again), 1);
        expect_same(seen(again), *it);
    }
    tar_close(a);
}

INSTANTIATE_TEST_SUITE_P(Formats, HeaderAtTest,
                         ::testing::Values("QXENG a -q -y", "QXENG a -q -y -t", "tar --format=gnu -cf",
                                           "tar --format=pax -cf"));

}  // namespace
