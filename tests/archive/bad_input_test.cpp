// Damaged archives end the walk with an error; none reads as complete.
#include <gtest/gtest.h>

#include "archive/engine_init.h"
#include "archive/test_fixtures.h"

using namespace fixtures;

namespace {

class BadInputTest : public ::testing::Test {
protected:
    // The tests read engine_state->error, which outlives a single walk, so each test starts from a
    // fresh engine.
    void SetUp() override { engine_init(); }
    TempDir dir_;
};

// A walk that saw the whole archive: no error but the end, last member seen.
bool looks_complete(const WalkResult& r) {
    // The end error alone does not prove that the archive was finished; the state has to show the
    // last member too.
    return r.opened && !r.fault && r.error == ERR_EOF && r.state == STATE_LAST_SEEN;
}

TEST_F(BadInputTest, RirazoCutAtEveryByte) {
    const std::string full = rirazo_bytes({{"first.txt", "abcdef"}, {"second", std::string(40, 's')}});
    // The uncut archive has to pass first. Otherwise the loop below would succeed even if
    // looks_complete were false for everything.
    ASSERT_TRUE(looks_complete([&] {
        write_file(dir_.file("full.rz"), full);
        return walk_archive(dir_.file("full.rz"));
    }()));
    // Only the final LF may go: the line reader drops the byte after CR blindly.
    for (size_t cut = 0; cut + 1 < full.size(); ++cut) {
        write_file(dir_.file("cut.rz"), full.substr(0, cut));
        WalkResult r = walk_archive(dir_.file("cut.rz"));
        EXPECT_FALSE(looks_complete(r)) << "cut at " << cut;
    }
}

TEST_F(BadInputTest, TarCutAtEveryByte) {
    // 600 bytes spill into a second 512-byte block, so the cuts fall in headers, in data, in the
    // padding and in the end of the archive.
    const std::string full = tar_bytes({{"a", "12345"}, {"b", std::string(600, 'b')}});
    // Cut at 0 is an empty file, which a .tar name makes an empty archive.
    for (size_t cut = 1; cut < full.size(); ++cut) {
        write_file(dir_.file("cut.tar"), full.substr(0, cut));
        WalkResult r = walk_archive(dir_.file("cut.tar"));
        // Stricter than looks_complete: an opened tar that was cut may not report a plain end at
        // all, whatever its state.
        EXPECT_FALSE(r.opened && r.error == ERR_EOF) << "cut at " << cut;
    }
}

struct BadCase {
    const char* label;
    std::string bytes;
    int error;
    size_t members;  // read before the error
    // Set for the two over-long lines; the other cases end with an error but without a fault.
    bool fault;
};

TEST_F(BadInputTest, RirazoHeaders) {
    // The walk goes on past this member, so the damage appended to it is met after one good name.
    // The trailer case instead swaps the member's own last 9 bytes for a long line, when its name
    // is already read.
    const std::string good = rirazo_bytes({{"ok", "1"}}, false);
    const std::string sig = sig_primary;
    // The fourth number is the size and the ninth the offset. In the overflow case each fits in 32
    // signed bits, but 2000000000 + 2000000000 = 4000000000 is past 2147483647.
    auto member = [&](const std::string& numbers) { return sig + "\r\nname\r\n" + numbers + "\r\n"; };
    const BadCase cases[] = {
        {"bad signature", good + "RIRAZO DATA FILE!! VER 9.99 <<<>>>\r\n", ERR_BAD_SIGNATURE, 1, false},
        {"over-long name line", good + sig + "\r\n" + std::string(300, 'n') + "\r\n", ERR_OVERFLOW, 1, true},
        {"over-long trailer", good.substr(0, good.size() - 9) + std::string(60, '7') + "\r\n", ERR_OVERFLOW,
         1, true},
        {"negative size", good + member("1 3 13 -5 0 0 0 0 0"), ERR_BAD_TAR, 1, false},
        {"size past 32 bits", good + member("1 3 13 4294967296 0 0 0 0 0"), ERR_BAD_TAR, 1, false},
        {"offset plus size overflow", good + member("1 3 13 2000000000 0 0 0 0 2000000000"), ERR_BAD_TAR, 1,
         false},
        {"number past 64 bits", good + member("1 3 13 99999999999999999999 0 0 0 0 0"), ERR_BAD_TAR, 1,
         false},
        {"ends in the name line", good + sig + "\r\nna", ERR_UNEXPECTED_EOF, 1, false},
        {"ends in the signature", good + sig.substr(0, 10), ERR_UNEXPECTED_EOF, 1, false},
    };
    for (const BadCase& c : cases) {
        write_file(dir_.file("bad.rz"), c.bytes);
        WalkResult r = walk_archive(dir_.file("bad.rz"));
        // The first header is intact, so opening succeeds and the error has to come from the walk.
        ASSERT_TRUE(r.opened) << c.label;
        EXPECT_EQ(r.error, c.error) << c.label;
        EXPECT_EQ(r.names.size(), c.members) << c.label;
        EXPECT_EQ(r.fault, c.fault) << c.label;
    }
}

TEST_F(BadInputTest, GarbageNumbersReadAsZero) {
    // The NUL is added as a char because inside the literal it would end the string. With a size
    // of 0 the trailer follows the numbers directly.
    const std::string bytes = std::string(sig_primary) + "\r\nname\r\n1 3 abc 5\r\n0 0001" + '\0' + "\r\n";
    write_file(dir_.file("g.rz"), bytes);
    WalkResult r = walk_archive(dir_.file("g.rz"));
    EXPECT_EQ(r.names.size(), 1u);
    // The 5 after abc is not taken for the size either.
    EXPECT_EQ(r.sizes[0], 0);
    EXPECT_TRUE(looks_complete(r));
}

TEST_F(BadInputTest, UnopenableAndUnknown) {
    EXPECT_FALSE(walk_archive(dir_.file("missing")).opened);
    EXPECT_EQ(engine_state->error, ERR_OPEN);
    // 2000 bytes are more than a tar header block, so the file is refused for its content and not
    // for being short.
    write_file(dir_.file("junk"), std::string(2000, 'j'));
    EXPECT_FALSE(walk_archive(dir_.file("junk")).opened);
    EXPECT_EQ(engine_state->error, ERR_BAD_SIGNATURE);
}

}  // namespace
