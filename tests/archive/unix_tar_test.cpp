// Unix tar: the writer's header bytes and the reader, including the long
// names of ustar, GNU and pax writers.
#include <gtest/gtest.h>

#include "archive/engine_init.h"
#include "archive/tar_header.h"
#include "archive/tar_pax.h"
#include "archive/tar_sparse.h"
#include "archive/test_fixtures.h"
#include "support/recording_host.h"

using namespace fixtures;

namespace {

// Each test gets its own engine_init call and its own dir_. walk_bytes is the short path for
// reader tests: it puts the bytes in t.tar and walks that file, so a loop may call it again and
// again but has one such archive at a time. Tests that must look at a TARMEMBER itself write their
// own file and call taropen and tar_next_header directly.
class UnixTarTest : public ::testing::Test {
protected:
    void SetUp() override { engine_init(); }
    WalkResult walk_bytes(const std::string& bytes) {
        write_file(dir_.file("t.tar"), bytes);
        return walk_archive(dir_.file("t.tar"));
    }
    TempDir dir_;
};

// The tar checksum counts its own eight bytes, 148 to 155, as spaces, so the stored digits must be
// blanked before adding. The cast matters where char is signed: a byte of 0xc3 would otherwise add
// -61 instead of 195.
int64_t unsigned_sum(const std::string& b) {
    std::string c = b.substr(0, 512);
    c.replace(148, 8, "        ");
    int64_t s = 0;
    for (char ch : c) s += static_cast<unsigned char>(ch);
    return s;
}

// 737 is octal 1341, which the size field holds in eleven digits and a NUL. The data then needs
// 287 bytes of padding to reach the next multiple of 512, since 737 + 287 = 1024.
TEST_F(UnixTarTest, HeaderAsWritten) {
    UNIXTARFILE a;
    TARMEMBER m;
    fill_member(&m, {"doc\\readme.txt", std::string(737, 'r')});
    ArchiveBlock head, tail;
    ASSERT_EQ(a.constru_head(&m, 737, &head), 512);
    const std::string h(head.get(), 512);
    // The backslash in the member's name is stored as "/". The explicit count of 15 takes in the
    // closing NUL, which a plain literal would lose when converted to a string.
    EXPECT_EQ(h.substr(0, 15), std::string("doc/readme.txt\0", 15));
    // A member without a mode of its own gets what a new file would.
    EXPECT_EQ(h.substr(100, 8), std::string("0000644\0", 8));
    EXPECT_EQ(h.substr(124, 12), std::string("00000001341\0", 12));
    EXPECT_EQ(h[156], '0');
    // The literal is split because "\000" would be read as one octal escape, giving a single NUL
    // instead of a NUL and the digits "00".
    EXPECT_EQ(h.substr(257, 8), std::string("ustar\0" "00", 8));
    // The checksum field is six octal digits, then a NUL and a space. The digits are parsed here
    // and the two closing bytes are compared on the next line.
    EXPECT_EQ(std::strtol(h.substr(148, 6).c_str(), nullptr, 8), unsigned_sum(h));
    EXPECT_EQ(h.substr(154, 2), std::string("\0 ", 2));
    EXPECT_EQ(a.constru_tail(&m, 737, &tail), 287);
    // A size that is already a multiple of 512 needs no padding, so the tail is 0 bytes long and
    // no block is asked for.
    m.size = 1024;
    EXPECT_EQ(a.constru_tail(&m, 1024, nullptr), 0);
}

// What each kind of member becomes in its header: type, mode, link, owner.
TEST_F(UnixTarTest, KindsModesAndOwners) {
    struct Case {
        const char* label;
        const char* name;
        int32_t nm1;
        const char* link;
        uint32_t mode;  // 0: none carried
        char type;
        const char* mode_field;
        const char* stored_name;
    };
    // The file type bits of a mode do not reach the mode field, as the type byte already tells the
    // kind: 0104755 is stored as 0004755, with the set-user-ID bit kept, and 0040700 as 0000700. A
    // directory without a mode gets 0755, where a plain file gets 0644.
    const Case cases[] = {
        {"file with its mode", "bin/run", 13, "", 0104755, '0', "0004755", "bin/run"},
        {"directory", "bin/", 16, "", 0040700, '5', "0000700", "bin/"},
        {"directory without a mode", "share/", 16, "", 0, '5', "0000755", "share/"},
        {"symbolic link", "bin/sh", 18, "../lib/x", 0120777, '2', "0000777", "bin/sh"},
        {"hard link", "bin/again", 17, "bin\\run", 0100755, '1', "0000755", "bin/again"},
    };
    for (const Case& c : cases) {
        UNIXTARFILE a;
        TARMEMBER m;
        fill_member(&m, {c.name, ""});
        m.nm1 = c.nm1;
        std::snprintf(m.linkname, sizeof m.linkname, "%s", c.link);
        // With mode 0 has_mode is left alone, so the writer has to choose the default itself.
        if (c.mode) {
            m.meta.has_mode = true;
            m.meta.mode = c.mode;
        }
        // In octal, uid 1234 is 2322, gid 56 is 70 and the time 1234567891 is 11145401323. The
        // digits are padded with zeros to fill each field up to its NUL.
        m.meta.has_owner = true;
        m.meta.uid = 1234;
        m.meta.gid = 56;
        m.meta.uname = "alice";
        m.meta.gname = "staff";
        m.meta.has_mtime = true;
        m.meta.mtime = 1234567891;
        ArchiveBlock head;
        ASSERT_EQ(a.constru_head(&m, 0, &head), 512) << c.label;
        const std::string h(head.get(), 512);
        // Comparing one byte more than the name proves that the name ends there.
        EXPECT_EQ(h.substr(0, std::strlen(c.stored_name) + 1), std::string(c.stored_name) + '\0') << c.label;
        EXPECT_EQ(h[156], c.type) << c.label;
        EXPECT_EQ(h.substr(100, 7), c.mode_field) << c.label;
        EXPECT_EQ(h.substr(108, 8), std::string("0002322\0", 8)) << c.label;
        EXPECT_EQ(h.substr(116, 8), std::string("0000070\0", 8)) << c.label;
        EXPECT_EQ(h.substr(136, 12), std::string("11145401323\0", 12)) << c.label;
        EXPECT_EQ(h.substr(265, 6), std::string("alice\0", 6)) << c.label;
        EXPECT_EQ(h.substr(297, 6), std::string("staff\0", 6)) << c.label;
        // A hard link names another member of the archive, so its target gets "/" separators as
        // member names do. The symbolic link's text is expected exactly as it was given.
        const std::string link = c.nm1 == 17 ? "bin/run" : c.link;
        EXPECT_EQ(h.substr(157, link.size() + 1), link + '\0') << c.label;
        // Links and directories carry no data, so the size field must be zero for them as well.
        EXPECT_EQ(h.substr(124, 12), std::string("00000000000\0", 12)) << c.label;
    }
}

// The name is 120 + 1 + 60 = 181 characters, too long for the 100-byte name field. It is split at
// the "/": 60 characters go to the name field and 120 to the prefix at offset 345, which holds up
// to 155. The "/" itself is stored in neither, and the reader puts it back. The result is still
// one 512-byte header, with no extension record.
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

// What the plain fields cannot hold goes into a pax extended header before
// the member; the member reads back with all of it.
TEST_F(UnixTarTest, PaxRecordsForWhatTheFieldsCannotHold) {
    UNIXTARFILE a;
    TARMEMBER m;
    const std::string name(150, 'z');  // no "/" to split at
    // The target is 127 characters, over the 100 bytes of the link field, and a link has no prefix
    // field to overflow into.
    const std::string link = std::string(120, 'l') + "/target";
    fill_member(&m, {name, ""});
    m.nm1 = 18;
    std::snprintf(m.linkname, sizeof m.linkname, "%s", link.c_str());
    m.meta.has_mtime = true;
    // An octal field has no sign, so a time before 1970 can only be given as a pax record, here as
    // -31536000.
    m.meta.mtime = -86400 * 365;  // 1969
    m.meta.has_owner = true;
    // Seven octal digits end at 2097151, so this uid does not fit its field. The 40 letters of the
    // user name exceed the 32 bytes of theirs.
    m.meta.uid = 3000000;
    m.meta.uname = std::string(40, 'u');
    ArchiveBlock head;
    const int32_t len = a.constru_head(&m, 0, &head);
    // Three blocks come back in one buffer: the extended header at 0, its records padded to 512
    // bytes, and the member's own header at 1024.
    ASSERT_EQ(len, 1536);
    const std::string h(head.get(), static_cast<size_t>(len));
    EXPECT_EQ(h[156], 'x');
    const std::string records = h.substr(512, 512);
    // The length in front of each record is left out of the search, but the newline is kept, so a
    // value with extra characters at its end would not match.
    for (const std::string& want : {"path=" + name + "\n", "linkpath=" + link + "\n", std::string("uid=3000000\n"),
                                    "uname=" + std::string(40, 'u') + "\n", std::string("mtime=-31536000\n")})
        EXPECT_NE(records.find(want), std::string::npos) << want;
    // The member's own header keeps the symbolic link type; the records before it only add to it.
    EXPECT_EQ(h[1024 + 156], '2');
    // And it reads back whole.
    write_file(dir_.file("p.tar"), h + std::string(1024, '\0'));
    TARFILE* t = taropen(dir_.file("p.tar").c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(t, nullptr);
    TARMEMBER r(t);
    // The first call already returns the link: the extended header is consumed on the way and is
    // not reported as a member.
    ASSERT_EQ(tar_next_header(t, &r), 1);
    EXPECT_EQ(r.name, name);
    EXPECT_EQ(r.linkname, link);
    EXPECT_EQ(r.meta.mtime, -86400 * 365);
    EXPECT_EQ(r.meta.uid, 3000000);
    EXPECT_EQ(r.meta.uname, std::string(40, 'u'));
    tar_close(t);
}

// The three sizes cover the ways data can fill blocks: 5 bytes need padding, 1024 fill two blocks
// exactly, and 0 bytes have no data block at all. ERR_EOF is how a complete archive ends, not a
// failure.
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
    // The archive was opened with VARIANT_RIRAZO; taropen recognised the format from the contents
    // and set the variant.
    EXPECT_EQ(a->variant, VARIANT_UNIX_TAR);
    struct Want {
        const char* name;
        int32_t nm1;
        const char* link;
    };
    const Want wants[] = {{"dir/", 16, ""}, {"hard", 17, "target"}, {"soft", 18, "dir/x"}, {"plain", 13, ""}};
    // One TARMEMBER serves all four headers, so the empty link expected of "plain" also shows that
    // the target of "soft" before it was not left behind.
    TARMEMBER m(a);
    for (const Want& w : wants) {
        ASSERT_EQ(tar_next_header(a, &m), 1) << w.name;
        EXPECT_STREQ(m.name, w.name);
        EXPECT_EQ(m.nm1, w.nm1) << w.name;
        EXPECT_STREQ(m.linkname, w.link);
        EXPECT_EQ(m.os_kind, 2);
        EXPECT_EQ(m.tartime, 1000000000u);
        EXPECT_EQ(m.tardate, 0);
        // The reader must be moved past the member's data before the next header is read. Only
        // "plain" has data here, 3 bytes in one padded block, and the end blocks follow it.
        tar_skip_member(a, &m);
    }
    // At the end of the archive the call returns 0, and engine_state->error tells a regular end
    // (ERR_EOF) from damage.
    EXPECT_EQ(tar_next_header(a, &m), 0);
    EXPECT_EQ(engine_state->error, ERR_EOF);
    tar_close(a);
}

TEST_F(UnixTarTest, ExtensionRecordsAreNotMembers) {
    const std::string gnu_name(150, 'g');
    const std::string pax_name = std::string(130, 'p') + "/file";
    std::string record = " path=" + pax_name + "\n";
    // The record's length counts its own digits. The text from the space to the newline is 142
    // bytes, and three digits make it 145, which does take three digits.
    std::string len = std::to_string(record.size() + 3);
    record = len + record;
    // The long name goes with the member after it, in place of "cut", and the pax path replaces
    // "short" in the same way. "last" then keeps its own name, so neither is carried further. The
    // global header of type 'g' makes no member either, and the sizes 1, 2 and 0 come from the
    // members' own headers.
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
    // The size field is made negative and the checksum is then computed again; otherwise the
    // header would be refused for its checksum and the sign would not be tested.
    std::string neg = tar_block("neg", '0', 0);
    neg.replace(124, 12, "-0000000001 ");
    neg.replace(148, 8, "        ");
    {
        unsigned s = 0;
        for (unsigned char c : neg) s += c;
        char n[8];
        std::snprintf(n, sizeof n, "%06o", s);
        // Six digits and their NUL are copied, and the last byte of the field stays a space. The
        // largest sum of 512 bytes, 130560, is octal 377000, so six digits are enough.
        neg.replace(148, 7, n, 7);
    }
    // A regular end takes two zero blocks. If the file stops before the second, that is an
    // unexpected end; if something else stands in its place, the archive is damaged. The wrong
    // checksum is made by changing 'b' to 'c' in a finished header, which puts the sum off by one.
    const BadTar cases[] = {
        {"end block then data", good + std::string(512, '\0') + good, ERR_BAD_TAR},
        {"one end block only", good + std::string(512, '\0'), ERR_UNEXPECTED_EOF},
        {"no end blocks", good, ERR_UNEXPECTED_EOF},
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
        // Every case starts with the same good member, which is still delivered before the error;
        // nothing after the damage is.
        EXPECT_EQ(r.names.size(), 1u) << c.label;
    }
}

// The two bytes above 0x7f make the signed and unsigned sums differ by 512, so the probe has to
// accept the unsigned one. Changing one letter shifts the sum by one and must be noticed.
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

// An empty file has no bytes to recognise, so the name decides: e.tar opens as an archive without
// members, while e.dat is refused with ERR_BAD_SIGNATURE.
TEST_F(UnixTarTest, EmptyFileNamedTarIsAnEmptyArchive) {
    write_file(dir_.file("e.tar"), "");
    // Set to 1 beforehand so that the 0 found after opening must come from taropen.
    engine_state->go_on = 1;
    TARFILE* a = taropen(dir_.file("e.tar").c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->runtime_class()->name, std::string("UNIXTARFILE"));
    EXPECT_TRUE(a->mode & MODE_EMPTY_ARCHIVE);
    EXPECT_EQ(engine_state->go_on, 0);
    TARMEMBER m(a);
    // The missing end blocks are no error here: the mode flag marks the archive as empty, and
    // reading ends with ERR_EOF.
    EXPECT_EQ(tar_next_header(a, &m), 0);
    EXPECT_EQ(engine_state->error, ERR_EOF);
    tar_close(a);
    write_file(dir_.file("e.dat"), "");
    EXPECT_EQ(taropen(dir_.file("e.dat").c_str(), OPEN_READ, VARIANT_RIRAZO), nullptr);
    EXPECT_EQ(engine_state->error, ERR_BAD_SIGNATURE);
}

}  // namespace

// Members this engine does not make are passed over by name, counted as
// failed, and the members after them are still read.
TEST_F(UnixTarTest, MembersPassedOverByName) {
    const std::string long_name(300, 'n');
    const std::string after = tar_block("after", '0', 2) + pad512("ok") + std::string(1024, '\0');
    struct Case {
        const char* label;
        std::string before;
        const char* said;
    };
    // The long name's size of 301 includes its NUL. That case has two headers and 3 bytes of data
    // to step over, yet it counts as one failed member.
    const Case cases[] = {
        {"GNU long name of 300", tar_block("././@LongLink", 'L', 301) + pad512(long_name + '\0') +
                                     tar_block("cut", '0', 3) + pad512("abc"),
         "the name is too long"},
        {"fifo", tar_block("pipe", '6', 0), "a fifo"},
        {"character device", tar_block("tty", '3', 0), "a device"},
        {"block device", tar_block("sda", '4', 0), "a device"},
    };
    for (const Case& c : cases) {
        // The console is made anew for each case, so the text searched below comes from this
        // archive alone. failed_members is shared by all the cases and has to be reset by hand.
        ScriptedConsole console;
        ConsoleScope scope(&console);
        failed_members = 0;
        WalkResult r = walk_bytes(tar_block("first", '0', 1) + pad512("1") + c.before + after);
        EXPECT_EQ(r.names, (std::vector<std::string>{"first", "after"})) << c.label;
        EXPECT_EQ(r.error, ERR_EOF) << c.label;
        EXPECT_EQ(failed_members, 1) << c.label;
        EXPECT_NE(console.output.find(c.said), std::string::npos) << c.label << ": " << console.output;
        EXPECT_NE(console.output.find("passed over"), std::string::npos) << c.label;
    }
}

// A member of 2 GiB: its data is stepped over, not read (the file is sparse
// on disk, so the test costs no space).
TEST_F(UnixTarTest, MemberOf2GiBIsPassedOver) {
    // 0x80000000 is 2147483648, one more than a signed 32-bit size can hold. It is also a multiple
    // of 512, so the header of "after" follows the data with no padding.
    const std::string path = dir_.file("big.tar");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string head = tar_block("first", '0', 1) + pad512("1") + tar_block("big", '0', INT64_C(0x80000000));
        std::fwrite(head.data(), 1, head.size(), f);
        // Seeking past the end and then writing leaves a hole where the data would be. The file
        // must be closed before the walk, or buffered bytes might not be on disk yet.
        ASSERT_EQ(fseeko(f, static_cast<off_t>(head.size()) + INT64_C(0x80000000), SEEK_SET), 0);
        const std::string tail = tar_block("after", '0', 2) + pad512("ok") + std::string(1024, '\0');
        std::fwrite(tail.data(), 1, tail.size(), f);
        std::fclose(f);
    }
    ScriptedConsole console;
    ConsoleScope scope(&console);
    failed_members = 0;
    WalkResult r = walk_archive(path);
    EXPECT_EQ(r.names, (std::vector<std::string>{"first", "after"}));
    EXPECT_EQ(r.error, ERR_EOF);
    EXPECT_EQ(failed_members, 1);
    EXPECT_NE(console.output.find("big: 2 GiB or larger"), std::string::npos) << console.output;
}

// Mode, owner, exact time (a pax time before 1970) and the sparse maps of
// the GNU formats as the reader takes them.
TEST_F(UnixTarTest, MetadataAndSparseMaps) {
    // The map is a list of offset and length pairs: 2 bytes at 10 and 3 at 4000. Together they
    // make the 5 bytes stored in the archive, "ab123", while the full file is 5000 bytes long.
    std::string pax;
    pax_record(&pax, "mtime", "-100.5");
    pax_record(&pax, "uname", "bob");
    pax_record(&pax, "GNU.sparse.size", "5000");
    pax_record(&pax, "GNU.sparse.map", "10,2,4000,3");
    pax_record(&pax, "GNU.sparse.name", "real/name");
    std::string ustar = tar_block("GNUSparseFile.1/name", '0', 5, "", true);
    write_file(dir_.file("s.tar"), tar_block("PaxHeaders/n", 'x', static_cast<int64_t>(pax.size())) + pad512(pax) +
                                       ustar + pad512("ab123") + std::string(1024, '\0'));
    TARFILE* t = taropen(dir_.file("s.tar").c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(t, nullptr);
    TARMEMBER m(t);
    ASSERT_EQ(tar_next_header(t, &m), 1);
    // GNU.sparse.name wins over the placeholder name in the member's header.
    EXPECT_STREQ(m.name, "real/name");
    // A fraction is rounded down, not towards zero, so -100.5 becomes -101.
    EXPECT_EQ(m.meta.mtime, -101);
    EXPECT_EQ(m.meta.mode, 0100644u);
    EXPECT_EQ(m.meta.uname, "bob");
    EXPECT_TRUE(m.meta.sparse);
    EXPECT_EQ(m.meta.sparse_size, 5000);
    EXPECT_EQ(m.meta.sparse_map, (SparseMap{{10, 2}, {4000, 3}}));
    // size stays the number of bytes stored in the archive, which the reader needs to find the
    // next header; size_of_file is the length after the holes are filled in.
    EXPECT_EQ(m.size, 5);
    EXPECT_EQ(m.size_of_file, 5000);
    tar_close(t);
    // A map whose pieces do not add up to the stored bytes is damage.
    std::string bad;
    pax_record(&bad, "GNU.sparse.size", "5000");
    // The pieces now add up to 2 + 9 = 11 bytes against 5 stored. Both still lie inside the 5000
    // bytes, so the sum is the only thing wrong.
    pax_record(&bad, "GNU.sparse.map", "10,2,4000,9");
    WalkResult r = walk_bytes(tar_block("PaxHeaders/n", 'x', static_cast<int64_t>(bad.size())) + pad512(bad) +
                              ustar + pad512("ab123") + std::string(1024, '\0'));
    EXPECT_EQ(r.error, ERR_BAD_TAR);
}

// A record's length counts its own digits: lengths across 9/10 and 99/100
// come out right and parse back.
TEST_F(UnixTarTest, PaxRecordLengthsCountThemselves) {
    // Besides its digits and value a record holds four bytes: the space, "k", "=" and the newline.
    // An empty value gives "5 k=\n", 85 letters give a length of 91, and 989 letters give 996.
    for (size_t value_len : {0u, 1u, 2u, 3u, 85u, 86u, 87u, 88u, 989u, 990u, 991u}) {
        std::string out;
        const std::string value(value_len, 'v');
        pax_record(&out, "k", value);
        const size_t space = out.find(' ');
        ASSERT_NE(space, std::string::npos);
        EXPECT_EQ(std::stoul(out.substr(0, space)), out.size()) << value_len;
        PaxRecords records;
        ASSERT_TRUE(pax_parse(out, &records)) << value_len;
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].second, value);
    }
    PaxRecords records;
    // Both strings are 6 bytes long. The first claims 5 and so would end before its newline; the
    // second has the right length and lacks only the "=".
    EXPECT_FALSE(pax_parse("5 k=v\n", &records));  // says 5, holds 6
    EXPECT_FALSE(pax_parse("6 kv\n\n", &records));  // no "="
}
