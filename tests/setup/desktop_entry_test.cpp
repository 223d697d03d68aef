/*
 * Checks the text of a desktop entry, the escaping of the values put into it, and how an entry is
 * recognised as one of ours. The recognition tests feed the generated text back into
 * is_own_desktop_entry, so writer and recogniser must agree on the mark line and on the form of
 * the Path value.
 */
#include <gtest/gtest.h>

#include "desktop_entry.h"

namespace {

struct ExecCase {
    const char* name;
    std::string path;
    std::string exec;
};

class ExecArgument : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecArgument, IsQuotedAndEscaped) {
    EXPECT_EQ(desktop_exec_argument(GetParam().path), GetParam().exec);
}

// Two layers of escaping add up here. Inside the quotes, a quote, dollar, backtick or backslash
// gets a backslash before it, and then each backslash is doubled for the key's string value. So a
// quote comes out behind two backslashes, and one backslash becomes four. A new line needs only
// the second layer and gets one.
const ExecCase EXEC_CASES[] = {
    {"plain", "/opt/vexlor/vrdriv.exe", "\"/opt/vexlor/vrdriv.exe\""},
    {"space", "/opt/my apps/vrdriv.exe", "\"/opt/my apps/vrdriv.exe\""},
    {"quote", "/opt/a\"b/v", "\"/opt/a\\\\\"b/v\""},
    {"dollar_and_backtick", "/opt/$HOME`id`/v", "\"/opt/\\\\$HOME\\\\`id\\\\`/v\""},
    {"backslash", "/opt/a\\b/v", "\"/opt/a\\\\\\\\b/v\""},
    {"percent_is_no_field_code", "/opt/100%u/v", "\"/opt/100%%u/v\""},
    // A new line must not end the key and start another.
    {"new_line", "/opt/x\nExec=evil/v", "\"/opt/x\\nExec=evil/v\""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExecArgument, ::testing::ValuesIn(EXEC_CASES),
                         [](const ::testing::TestParamInfo<ExecCase>& i) { return i.param.name; });

TEST(DesktopEntry, HasNameCommentExecAndPath) {
    EXPECT_EQ(desktop_entry_text("VEXLOR", "VEXLOR", "/opt/vexlor/vrdriv.exe", "/opt/vexlor"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=VEXLOR\n"
              "Comment=VEXLOR\n"
              "Exec=\"/opt/vexlor/vrdriv.exe\"\n"
              "Path=/opt/vexlor\n"
              "Terminal=false\n"
              "X-Vexlor-Setup=true\n");
}

// The mark is a line of its own, and the directory one of the entry's keys:
// a mark or a path inside another value counts for nothing.
TEST(DesktopEntry, OwnEntryIsTheMarkedOneForItsDirectory) {
    const std::string own = desktop_entry_text("VEXLOR", "VEXLOR", "/opt/v/vrdriv.exe", "/opt/v");
    EXPECT_TRUE(is_own_desktop_entry(own));
    EXPECT_TRUE(is_own_desktop_entry(own, "/opt/v"));
    // The directory must match whole: neither its parent nor a directory below it counts.
    EXPECT_FALSE(is_own_desktop_entry(own, "/opt"));
    EXPECT_FALSE(is_own_desktop_entry(own, "/opt/v/w"));
    const std::string inside = desktop_entry_text("VEXLOR\nX-Vexlor-Setup=true", "VEXLOR",
                                                  "/opt/w/vrdriv.exe", "/opt/w\nPath=/opt/v");
    // Cutting at the last mark removes the real line, so the only mark left is the one inside the
    // Name value.
    EXPECT_FALSE(is_own_desktop_entry(inside.substr(0, inside.rfind("X-Vexlor"))));
    // Here the real mark is still present, so it is the directory alone that must fail to match.
    EXPECT_FALSE(is_own_desktop_entry(inside, "/opt/v"));
    EXPECT_FALSE(is_own_desktop_entry("[Desktop Entry]\nName=Mine\n"));
}

TEST(DesktopEntry, PathValueCannotStartAnotherKey) {
    const std::string text = desktop_entry_text("VEXLOR", "VEXLOR", "/a\n/v", "/a\nExec=evil\t\\");
    EXPECT_NE(text.find("Path=/a\\nExec=evil\\t\\\\\n"), std::string::npos);
    // This would be found only if the new line in the directory had reached the text unescaped.
    EXPECT_EQ(text.find("\nExec=evil"), std::string::npos);
}

TEST(DesktopEntry, FileName) {
    EXPECT_EQ(desktop_file_name("Vexlor.lnk"), "Vexlor.desktop");
    EXPECT_EQ(desktop_file_name("Vexlor"), "Vexlor.desktop");
    // A name that is nothing but the extension leaves an empty stem.
    EXPECT_EQ(desktop_file_name(".lnk"), ".desktop");
}

}  // namespace
