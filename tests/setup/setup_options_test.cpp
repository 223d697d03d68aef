// The setup program's command line, its texts broken to fit, its install
// record and its product description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install_record.h"
#include "product_info.h"
#include "setup_flow.h"
#include "setup_options.h"
#include "text_wrap.h"

namespace {

// A command line and what it should parse to. When usage_error is true the other expected values
// are not compared, so those rows just fill them in.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    SetupAction action;
    const char* target;
    bool unattended;
    OverwriteRule overwrite;
    bool usage_error;
};

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, Parse) {
    const OptionCase& c = GetParam();
    const ParsedOptions p = parse_setup_options(c.args);
    EXPECT_EQ(!p.error.empty(), c.usage_error) << p.error;
    // After a usage error the options have no promised content, so checking stops at the error
    // text.
    if (c.usage_error) return;
    EXPECT_EQ(p.options.action, c.action);
    EXPECT_EQ(p.options.target, c.target);
    EXPECT_EQ(p.options.unattended, c.unattended);
    EXPECT_EQ(p.options.overwrite, c.overwrite);
}

using A = SetupAction;
using R = OverwriteRule;
// A target given with --target or /D= selects Install by itself; /S, --yes and -y add unattended.
// Extract and Uninstall carry their directory in the same target field. In the row with
// "/D=C:\\My" and "Programs" the two arguments are joined again by one space. The rows at the end
// are refused for an unknown option or rule, a missing or empty value, --yes without a target, or
// actions that exclude each other.
const OptionCase OPTION_CASES[] = {
    {"none", {}, A::Dialogs, "", false, R::Ask, false},
    {"windows_silent",
     {"/S", "/D=C:\\Program Files\\Vexlor"},
     A::Install,
     "C:\\Program Files\\Vexlor",
     true,
     R::Ask,
     false},
    // /D= takes the rest of the line, spaces and all.
    {"windows_dir_with_spaces",
     {"/S", "/D=C:\\My", "Programs"},
     A::Install,
     "C:\\My Programs",
     true,
     R::Ask,
     false},
    {"posix_target_yes", {"--target", "/opt/v", "--yes"}, A::Install, "/opt/v", true, R::Ask, false},
    {"target_equals",
     {"--target=/opt/v", "--overwrite=newer", "-y"},
     A::Install,
     "/opt/v",
     true,
     R::Newer,
     false},
    {"target_without_yes_shows_progress", {"--target", "d"}, A::Install, "d", false, R::Ask, false},
    {"overwrite_always", {"--overwrite", "always", "/S", "/D=x"}, A::Install, "x", true, R::Always, false},
    {"overwrite_never", {"--overwrite=never", "--target=x"}, A::Install, "x", false, R::Never, false},
    {"list", {"--list"}, A::List, "", false, R::Ask, false},
    {"check", {"--check"}, A::Check, "", false, R::Ask, false},
    {"extract", {"--extract", "out"}, A::Extract, "out", false, R::Ask, false},
    {"uninstall_yes", {"--uninstall=/opt/v", "--yes"}, A::Uninstall, "/opt/v", true, R::Ask, false},
    {"help", {"--help"}, A::Help, "", false, R::Ask, false},
    {"version", {"--version"}, A::Version, "", false, R::Ask, false},
    {"unknown", {"--frobnicate"}, A::Dialogs, "", false, R::Ask, true},
    {"bad_rule", {"--overwrite=sometimes", "--target=x"}, A::Dialogs, "", false, R::Ask, true},
    {"yes_without_target", {"--yes"}, A::Dialogs, "", false, R::Ask, true},
    {"missing_value", {"--target"}, A::Dialogs, "", false, R::Ask, true},
    {"two_actions", {"--list", "--check"}, A::Dialogs, "", false, R::Ask, true},
    {"target_with_list", {"--list", "--target=x"}, A::Dialogs, "", false, R::Ask, true},
    {"empty_windows_dir", {"/S", "/D="}, A::Dialogs, "", false, R::Ask, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Options, ::testing::ValuesIn(OPTION_CASES),
                         [](const ::testing::TestParamInfo<OptionCase>& i) { return i.param.name; });

TEST(Options, ThreadsTakeAWholeNumberFromOneTo64) {
    // 0 is what the field holds when the option is absent, so a typed 0 is refused instead of
    // being taken for "not given".
    EXPECT_EQ(parse_setup_options({"--target=x"}).options.threads, 0);
    EXPECT_EQ(parse_setup_options({"--target=x", "--threads", "1"}).options.threads, 1);
    EXPECT_EQ(parse_setup_options({"--threads=64", "--target=x"}).options.threads, 64);
    // Covers both sides of the range, a sign, trailing letters, an empty value and a number too
    // large for 32 bits.
    for (const char* bad : {"0", "65", "-1", "2x", "", "99999999999"})
        EXPECT_FALSE(parse_setup_options({"--target=x", std::string("--threads=") + bad}).error.empty())
            << bad;
}

// Stands in for a real text measurement: wrap_text asks a function whether a line fits, and here
// the width is simply the number of characters.
bool at_most(const std::string& line, size_t n) { return line.size() <= n; }

TEST(WrapText, BreaksAtSpacesThenSeparatorsThenAnywhere) {
    auto fits10 = [](const std::string& l) { return at_most(l, 10); };
    // "one two" has 7 characters and "one two three" has 13, so the break falls at the second
    // space, which is dropped.
    EXPECT_EQ(wrap_text("one two three", fits10), "one two\nthree");
    // A separator stays at the end of its line: "/usr/" is 5 characters, "/usr/local/" would be
    // 11. With neither space nor separator, the 26 letters below are cut into 10, 10 and 6.
    EXPECT_EQ(wrap_text("/usr/local/share/x", fits10), "/usr/\nlocal/\nshare/x");
    EXPECT_EQ(wrap_text("abcdefghijklmnopqrstuvwxyz", fits10), "abcdefghij\nklmnopqrst\nuvwxyz");
    EXPECT_EQ(wrap_text("keep\nlines", fits10), "keep\nlines");
    // Nothing is lost, however narrow.
    const std::string path = "C:\\Program Files\\Very Long Product Name\\bin";
    std::string joined;
    // A width of 3 forces breaks inside words. Spaces at a break may vanish, so both sides are
    // compared without spaces and without the added new lines.
    for (char c : wrap_text(path, [](const std::string& l) { return at_most(l, 3); }))
        if (c != '\n') joined += c;
    std::string spaceless;
    for (char c : path)
        if (c != ' ') spaceless += c;
    std::string joined_spaceless;
    for (char c : joined)
        if (c != ' ') joined_spaceless += c;
    EXPECT_EQ(joined_spaceless, spaceless);
}

TEST(InstallRecord, RoundTripsAnyName) {
    InstallRecord r;
    r.add_directory("");
    r.add_directory("docs/sub");
    // The tab and the percent sign, and the tab in the product name below, must come back from
    // text and parse unchanged. The empty directory name is an entry like the others and has to
    // survive too.
    r.add_file({"docs/a\tb%c.txt", 12, 1710498600});
    r.add_file({"docs/a\tb%c.txt", 13, 1710498601});  // the same file again: replaced
    r.shortcut = "/home/u/.local/share/applications/Vexlor.desktop";
    r.library = "vexlor.dll";
    r.product = "Acme\tTools";
    const InstallRecord back = InstallRecord::parse(r.text());
    // The second add_file has the same path, so it overwrites size 12 with 13 and the time with
    // the later one instead of adding a row.
    ASSERT_EQ(back.files.size(), 1u);
    EXPECT_EQ(back.files[0].path, "docs/a\tb%c.txt");
    EXPECT_EQ(back.files[0].size, 13);
    EXPECT_EQ(back.files[0].mtime, 1710498601);
    EXPECT_EQ(back.directories, r.directories);
    EXPECT_EQ(back.shortcut, r.shortcut);
    EXPECT_EQ(back.library, r.library);
    EXPECT_EQ(back.product, r.product);
}

// A directory is recorded once however often it is added, also when the
// list was changed behind the record's back; tens of thousands of them are
// recorded at once (the index spares a look through the list each time).
TEST(InstallRecord, DirectoriesAreRecordedOnce) {
    InstallRecord r;
    // 100,000 calls for 50,000 different names; the second round must add nothing and leave the
    // order of first addition as it was.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 50000; ++i) r.add_directory("d/" + std::to_string(i));
    ASSERT_EQ(r.directories.size(), 50000u);
    EXPECT_EQ(r.directories[49999], "d/49999");
    // Removes "d/0" directly from the list, which also moves every other entry down by one. After
    // that "d/1" must still be found and not added twice, while "d/0" must be seen as gone and
    // appended at the end, giving 50,000 again.
    r.directories.erase(r.directories.begin());
    r.add_directory("d/1");
    r.add_directory("d/0");
    EXPECT_EQ(r.directories.size(), 50000u);
    EXPECT_EQ(r.directories.back(), "d/0");
    EXPECT_EQ(InstallRecord::parse(r.text()).directories, r.directories);
}

TEST(ProductDescription, RoundTripsAndRefusesPathsOutside) {
    // The values are given in the order name, shortcut, library, default_dir, icon.
    ProductInfo info{"Acme Tools", "bin/acme", "lib/acme.so", "/opt/acme", "share/acme.png"};
    ProductInfo back;
    std::string why;
    ASSERT_TRUE(parse_product_description(product_description(info), back, why)) << why;
    EXPECT_EQ(back.name, info.name);
    EXPECT_EQ(back.shortcut, info.shortcut);
    EXPECT_EQ(back.library, info.library);
    EXPECT_EQ(back.default_dir, info.default_dir);
    EXPECT_EQ(back.icon, info.icon);
    // Paths must stay inside the installation: a leading "..", an absolute path, "a/../../b",
    // which goes down one level and up two, and a path with a drive letter are all refused.
    for (const char* bad :
         {"register=../evil.so", "register=/lib/evil.so", "shortcut=a/../../b", "register=C:\\evil.dll"}) {
        // The valid name line comes first, so the refusal can be due to the bad line alone; a
        // description without a name is refused for that reason in the check after the loop.
        EXPECT_FALSE(parse_product_description(std::string("name=x\n") + bad + "\n", back, why)) << bad;
    }
    EXPECT_FALSE(parse_product_description("shortcut=a\n", back, why));
    // The texts for the user are derived from the product name: the caption adds " Setup" and the
    // link name adds ".lnk".
    const ProductTexts t = texts_for(info);
    EXPECT_EQ(t.caption, "Acme Tools Setup");
    EXPECT_EQ(t.link_name, "Acme Tools.lnk");
    EXPECT_NE(t.welcome.find("Acme Tools"), std::string::npos);
}

TEST(SpaceQuestion, OnlyWhenThePayloadDoesNotFit) {
    // Needed and free space are equal, which still fits; the empty text means there is nothing to
    // ask.
    EXPECT_EQ(space_question("/d", 100, 100), "");
    EXPECT_EQ(space_question("/d", 1234567, 1000),
              "There is not enough free space to install in /d: 1,234,567 bytes are needed, "
              "1,000 bytes are free. Continue ?");
}

}  // namespace
