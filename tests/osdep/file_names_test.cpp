#include <gtest/gtest.h>

#include <string>

#include "osdep/file_names.h"

namespace {

// One rule for whether two names are one file: Windows does not tell case
// or the two separators apart, POSIX tells every byte apart.
TEST(SameFileName, ThePlatformsRule) {
#ifdef _WIN32
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    const struct {
        const char *a, *b;
        bool same_on_windows, same_on_posix;
    } cases[] = {
        {"a/b.txt", "a/b.txt", true, true},  {"", "", true, true},
        {"Read.Me", "read.me", true, false}, {"C:\\Dir\\x", "c:/dir/X", true, false},
        {"a/b", "a/bc", false, false},       {"ab", "a", false, false},
        {"a-b", "a_b", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(same_file_name(c.a, c.b), windows ? c.same_on_windows : c.same_on_posix);
        EXPECT_EQ(same_file_name(c.b, c.a), windows ? c.same_on_windows : c.same_on_posix);
    }
}

}  // namespace
