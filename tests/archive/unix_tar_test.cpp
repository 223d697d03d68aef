// Unix tar: the writer's header bytes and the reader, including the long
// names of ustar, GNU and pax writers.
#include <gtest/gtest.h>

#include "archive/engine_init.h"
#include "archive/tar_header.h"
#include "archive/test_fixtures.h"
#include "support/recording_host.h"

using namespace fixtures;

namespace {

class UnixTarTest : public ::testing::Test {
protected:
    void SetUp() override { engine_init(); }
    WalkResult walk_bytes(const std::string& bytes) {
        write_file(dir_.file("t.tar"), bytes);
        return walk_archive(dir_.file("t.tar"));
    }
    TempDir dir_;
};

int64_t signed_sum(const std::string& b) {
    std::string c = b;
    c.replace(148, 8, "        ");
    int64_t s = 0;
    for (char ch : c) s += static_cast<signed char>(ch);
    return s;
}

TEST_F(UnixTarTest, HeaderAsWritten) {
    UNIXTARFILE a;
    TARMEMBER m;
    fill_member(&m, {"doc\\readme.txt", std::string(737, 'r')});
    ArchiveBlock head, tail;
    ASSERT_EQ(a.constru_head(&m, 737, &head), 512);
    const std::string h(head.get(), 512);
    EXPECT_EQ(h.substr(0, 15), std::string("doc/readme.txt\0", 15));
    EXPECT_EQ(h.substr(100, 8), std::string("   666 \0", 8));
    EXPECT_EQ(h.substr(124, 12), "       1341 ");
    EXPECT_EQ(h[156], '\0');
    EXPECT_EQ(std::strtol(h.substr(148, 6).c_str(), nullptr, 8), signed_sum(h));
    EXPECT_EQ(h.substr(154, 2), std::string(" \0", 2));
    EXPECT_EQ(a.constru_tail(&m, 737, &tail), 287);
    m.size = 1024;
    EXPECT_EQ(a.constru_tail(&m, 1024, nullptr), 0);
}

TEST_F(UnixTarTest, LongNameGoesToTheUstarPrefix) {
    UNIXTARFILE a;
    TARMEMBER m;
    const std::string dir(120, 'd'), file(60, 'f');
    fill_member(&m, {dir + "/" + file, "x"});
    ArchiveBlock head;
    ASSERT_EQ(a.constru_head(&m, 1, &head), 512);
    const std::string h(head.get(), 512);
    EXPECT_EQ(h.substr(257, 6), std::string("ustar\0", 6));
    EXPECT_EQ(h.substr(0, 61), file + '\0');
    EXPECT_EQ(h.substr(345, 121), dir + '\0');
    // And it reads back whole.
    std::string bytes = h + pad512("x") + std::string(1024, '\0');
    WalkResult r = walk_bytes(bytes);
    ASSERT_EQ(r.names.size(), 1u);
    EXPECT_EQ(r.names[0], dir + "/" + file);
}

TEST_F(UnixTarTest, NameThatFitsNoHeaderIsRefused) {
    UNIXTARFILE a;
    TARMEMBER m;
    fill_member(&m, {std::string(150, 'z'), "x"});  // no "/" to split at
    ArchiveBlock head;
    ScriptedConsole console;
    ConsoleScope scope(&console);
    EXPECT_EQ(a.constru_head(&m, 1, &head), 0);
    EXPECT_FALSE(head);
    EXPECT_EQ(engine_state->error, ERR_OVERFLOW);
    EXPECT_NE(console.output.find("Name too long"), std::string::npos);
}

TEST_F(UnixTarTest, WriterOutputReadsBack) {
    WalkResult r = walk_bytes(tar_bytes({{"a.txt", "hello"}, {"b", std::string(1024, 'b')}, {"c", ""}}));
    EXPECT_EQ(r.names, (std::vector<std::string>{"a.txt", "b", "c"}));
    EXPECT_EQ(r.sizes, (std::vector<int32_t>{5, 1024, 0}));
    EXPECT_EQ(r.error, ERR_EOF);
    EXPECT_EQ(r.state, STATE_LAST_SEEN);
}

TEST_F(UnixTarTest, MemberMapping) {
    std::string bytes = tar_block("dir/", '5', 0) + tar_block("hard", '1', 0, "target") +
                        tar_block("soft", '2', 0, "dir/x") + tar_block("plain", '0', 3) +
                        pad512("abc") + std::string(1024, '\0');
    write_file(dir_.file("m.tar"), bytes);
    TARFILE* a = taropen(dir_.file("m.tar").c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->variant, VARIANT_UNIX_TAR);
    struct Want {
        const char* name;
        int32_t nm1;
        const char* link;
    };
    const Want wants[] = {{"dir/", 13, ""}, {"hard", 17, "target"}, {"soft", 18, "dir/x"}, {"plain", 13, ""}};
    TARMEMBER m(a);
    for (const Want& w : wants) {
        ASSERT_EQ(tar_next_header(a, &m), 1) << w.name;
        EXPECT_STREQ(m.name, w.name);
        EXPECT_EQ(m.nm1, w.nm1) << w.name;
        EXPECT_STREQ(m.linkname, w.link);
        EXPECT_EQ(m.os_kind, 2);
        EXPECT_EQ(m.tartime, 1000000000u);
        EXPECT_EQ(m.tardate, 0);
        tar_skip_member(a, &m);
    }
    EXPECT_EQ(tar_next_header(a, &m), 0);
    EXPECT_EQ(engine_state->error, ERR_EOF);
    tar_close(a);
}

TEST_F(UnixTarTest, ExtensionRecordsAreNotMembers) {
    const std::string gnu_name(150, 'g');
    const std::string pax_name = std::string(130, 'p') + "/file";
    std::string record = " path=" + pax_name + "\n";
    std::string len = std::to_string(record.size() + 3);
    record = len + record;
    std::string bytes = tar_block("././@LongLink", 'L', static_cast<int64_t>(gnu_name.size() + 1)) +
                        pad512(gnu_name + '\0') + tar_block("cut", '0', 1) + pad512("1") +
                        tar_block("PaxHeaders/x", 'x', static_cast<int64_t>(record.size())) +
                        pad512(record) + tar_block("short", '0', 2) + pad512("22") +
                        tar_block("glob", 'g', 10) + pad512("9 a=bcd\n\n") +
                        tar_block("last", '0', 0) + std::string(1024, '\0');
    WalkResult r = walk_bytes(bytes);
    EXPECT_EQ(r.names, (std::vector<std::string>{gnu_name, pax_name, "last"}));
    EXPECT_EQ(r.sizes, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(r.error, ERR_EOF);
}

struct BadTar {
    const char* label;
    std::string bytes;
    int error;
};

TEST_F(UnixTarTest, BadInput) {
    const std::string good = tar_block("a", '0', 1) + pad512("1");
    std::string neg = tar_block("neg", '0', 0);
    neg.replace(124, 12, "-0000000001 ");
    neg.replace(148, 8, "        ");
    {
        unsigned s = 0;
        for (unsigned char c : neg) s += c;
        char n[8];
        std::snprintf(n, sizeof n, "%06o", s);
        neg.replace(148, 7, n, 7);
    }
    const BadTar cases[] = {
        {"end block then data", good + std::string(512, '\0') + good, ERR_BAD_TAR},
        {"one end block only", good + std::string(512, '\0'), ERR_UNEXPECTED_EOF},
        {"no end blocks", good, ERR_UNEXPECTED_EOF},
        {"size of 2 GiB", good + tar_block("big", '0', INT64_C(0x80000000)) + std::string(1024, '\0'), ERR_BAD_TAR},
        {"negative size", good + neg + std::string(1024, '\0'), ERR_BAD_TAR},
        {"second checksum wrong",
         good + [] { std::string b = tar_block("b", '0', 0); b[0] = 'c'; return b; }() + std::string(1024, '\0'),
         ERR_BAD_TAR},
        {"huge extension record", good + tar_block("L", 'L', 1 << 24) + std::string(1024, '\0'), ERR_BAD_TAR},
    };
    for (const BadTar& c : cases) {
        WalkResult r = walk_bytes(c.bytes);
        ASSERT_TRUE(r.opened) << c.label;
        EXPECT_EQ(r.error, c.error) << c.label;
        EXPECT_EQ(r.names.size(), 1u) << c.label;
    }
}

TEST_F(UnixTarTest, ProbeChecksum) {
    std::string block = tar_block("caf\xc3\xa9", '0', 0);  // unsigned sum, high bytes
    EXPECT_TRUE(tar_checksum_ok(reinterpret_cast<const unsigned char*>(block.data())));
    block[0] = 'd';
    EXPECT_FALSE(tar_checksum_ok(reinterpret_cast<const unsigned char*>(block.data())));
    // An all-zero first block is not a tar archive.
    write_file(dir_.file("z.tar"), std::string(1024, '\0'));
    EXPECT_EQ(taropen(dir_.file("z.tar").c_str(), OPEN_READ, VARIANT_RIRAZO), nullptr);
    EXPECT_EQ(engine_state->error, ERR_BAD_SIGNATURE);
}

TEST_F(UnixTarTest, EmptyFileNamedTarIsAnEmptyArchive) {
    write_file(dir_.file("e.tar"), "");
    engine_state->go_on = 1;
    TARFILE* a = taropen(dir_.file("e.tar").c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->runtime_class()->name, std::string("UNIXTARFILE"));
    EXPECT_TRUE(a->mode & MODE_EMPTY_ARCHIVE);
    EXPECT_EQ(engine_state->go_on, 0);
    TARMEMBER m(a);
    EXPECT_EQ(tar_next_header(a, &m), 0);
    EXPECT_EQ(engine_state->error, ERR_EOF);
    tar_close(a);
    write_file(dir_.file("e.dat"), "");
    EXPECT_EQ(taropen(dir_.file("e.dat").c_str(), OPEN_READ, VARIANT_RIRAZO), nullptr);
    EXPECT_EQ(engine_state->error, ERR_BAD_SIGNATURE);
}

}  // namespace
