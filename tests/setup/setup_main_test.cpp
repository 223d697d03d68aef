// The whole flow on a recording UI, with the real engine unpacking the
// sample product's archive.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fake_ui.h"
#include "platform_services.h"
#include "setup_flow.h"
#include "setup_texts.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Builds a small world for setup_main: the program sits in "cd", where an archive may be put
// beside it, and the shortcut folder and registration log are redirected into the scratch
// directory. A test can then tell from missing files that a step was not carried out.
class SetupMain : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratch_.path();
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        setenv("VEXLOR_REGISTER_LOG", (dir / "register.log").c_str(), 1);
        // The program itself carries no archive: the one beside it is used.
        fs::create_directory(dir / "cd");
        exe = (dir / "cd" / "setup").string();
        std::ofstream(exe) << "no archive here";
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("VEXLOR_REGISTER_LOG");
    }
    // Puts the sample archive where the program looks for it, beside itself and named vexlor.tar.
    // False means the archive has not been built; the tests that need its contents then skip
    // themselves.
    bool with_sample_archive() {
        if (!fs::exists(QX_SAMPLE_ARCHIVE)) return false;
        fs::copy_file(QX_SAMPLE_ARCHIVE, dir / "cd" / "vexlor.tar");
        return true;
    }
    ScratchDir scratch_;
    fs::path dir;
    std::string exe;
    FakeUi ui;
};

TEST_F(SetupMain, ExitAtWelcomeDoesNothing) {
    // The result is ignored because leaving at the welcome dialog must do nothing with or without
    // an archive. No welcome_answer is set, which is how FakeUi plays the user leaving, and that
    // is a normal end with exit code 0.
    with_sample_archive();
    EXPECT_EQ(setup_main(ui, platform_services(), exe), 0);
    EXPECT_TRUE(ui.edit.sent.empty());
    EXPECT_TRUE(ui.done_headline.empty());
    EXPECT_FALSE(fs::exists(dir / "data"));
    EXPECT_FALSE(fs::exists(dir / "register.log"));
}

TEST_F(SetupMain, InstallsThenShortcutRegistrationAndCompletion) {
    if (!with_sample_archive()) GTEST_SKIP() << "the sample archive is not built yet";
    // Neither "new" nor "inst" exists, so the installation has to create both levels.
    const std::string target = (dir / "new" / "inst").string();
    ui.welcome_answer = target;
    EXPECT_EQ(setup_main(ui, platform_services(), exe), 0);
    const std::string first =
        "Extracting from " + (dir / "cd" / "vexlor.tar").string() + " to " + target + " ...\r";
    // Compares just the beginning, as the engine's own messages follow in the same stream. The
    // line ends in "\r" because the progress console sends a new line that way.
    EXPECT_EQ(ui.edit.sent.compare(0, first.size(), first), 0) << ui.edit.sent;
    // A clean install into an empty place asks nothing and reports nothing.
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(ui.progress_open);
    EXPECT_EQ(ui.done_headline, DONE_HEADLINE);
    EXPECT_EQ(ui.done_detail, format_with_directory(DONE_DETAIL, target));
    EXPECT_TRUE(fs::is_regular_file(fs::path(target) / "vrdriv.exe"));
    EXPECT_TRUE(fs::is_regular_file(dir / "data" / "applications" / "Vexlor.desktop"));
    EXPECT_EQ(read_file(dir / "register.log"), "DllRegisterServer\n");
}

TEST_F(SetupMain, GivenUpAtTheEngineQuestionIsNotComplete) {
    // No archive at all: the engine reports it and asks whether to go on.
    ui.welcome_answer = (dir / "inst").string();
    // OK dismisses the error notice, then Cancel answers "Continue ?". The order must match the
    // order of the boxes.
    ui.buttons = {BUTTON_OK, BUTTON_CANCEL};
    EXPECT_EQ(setup_main(ui, platform_services(), exe), 1);
    ASSERT_GE(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].caption, "QXENG ERROR");
    EXPECT_EQ(ui.boxes[1].text, "Continue ?");
    EXPECT_EQ(ui.boxes[1].kind, BOX_OKCANCEL);
    EXPECT_EQ(ui.done_headline, FAILED_HEADLINE);
    // The failure text must not contain the advice that belongs to a finished installation.
    EXPECT_EQ(ui.done_detail.find(DONE_DETAIL), std::string::npos);
    // Shortcut and registration come after a complete run, so neither may leave a trace here.
    EXPECT_FALSE(fs::exists(dir / "data"));
    EXPECT_FALSE(fs::exists(dir / "register.log"));
}

TEST_F(SetupMain, RunTheEngineEndsStillSaysNotComplete) {
    if (!with_sample_archive()) GTEST_SKIP() << "the sample archive is not built yet";
    // A target the engine cannot look at: declining to go on ends the run.
    const fs::path target = dir / "inst";
    fs::create_directories(target);
    // A link to nothing, at a name the sample archive holds: the name is there, but looking at the
    // file behind it fails, which brings up the engine's "Cannot stat" question.
    fs::create_symlink(dir / "nowhere", target / "vrdriv.exe");
    ui.welcome_answer = target.string();
    ui.buttons = {BUTTON_NO};
    EXPECT_EQ(setup_main(ui, platform_services(), exe), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("Cannot stat "), std::string::npos) << ui.boxes[0].text;
    // The progress window has to be closed even when the engine ends the run early.
    EXPECT_FALSE(ui.progress_open);
    EXPECT_EQ(ui.done_headline, FAILED_HEADLINE);
    EXPECT_FALSE(fs::exists(dir / "data"));
    EXPECT_FALSE(fs::exists(dir / "register.log"));
}

TEST_F(SetupMain, DamagedMemberIsPassedOverWithoutAQuestionAndTheRunIsNotComplete) {
    // Three members, the second with its signature spoilt.
    std::string archive;
    const char* names[] = {"one.txt", "two.txt", "three.txt"};
    for (int i = 0; i < 3; ++i) {
        std::string sig = "RIRAZO DATA FILE!! VER 1.00 <<<>>>";
        // Changes the third character, "RIRAZO" to "RIrAZO", so the second member is no longer
        // recognised while its size and layout stay the same.
        if (i == 1) sig[2] = 'r';
        // Each member is a signature line, a name line, a line of numbers, then the two bytes of
        // content, "x0" to "x2", directly followed by the closing line. The last member closes
        // with 0001 and the ones before it with 0000.
        archive += sig + "\r\n" + names[i] + "\r\n1 3 13 2 2 24576 8911 32 0\r\nx" + std::to_string(i) +
                   "2 " + (i == 2 ? "0001" : "0000") + "\r\n";
    }
    std::ofstream(dir / "cd" / "vexlor.tar", std::ios::binary) << archive;
    const std::string target = (dir / "inst").string();
    ui.welcome_answer = target;
    // One OK for the one notice expected. A question about going on would show up as a second box
    // and fail the count below.
    ui.buttons = {BUTTON_OK};
    EXPECT_EQ(setup_main(ui, platform_services(), exe), 1);
    for (const auto& box : ui.boxes)
        EXPECT_EQ(box.text.find("try to proceed"), std::string::npos) << box.text;
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("two.txt Bad signature"), std::string::npos) << ui.boxes[0].text;
    // The members on both sides of the damaged one are unpacked, so the engine found its way to
    // the third signature after the bad second one.
    EXPECT_EQ(read_file(fs::path(target) / "one.txt"), "x0");
    EXPECT_FALSE(fs::exists(fs::path(target) / "two.txt"));
    EXPECT_EQ(read_file(fs::path(target) / "three.txt"), "x2");
    // Two good files out of three still count as a failure: the exit code is 1 and the last dialog
    // says so.
    EXPECT_EQ(ui.done_headline, FAILED_HEADLINE);
    EXPECT_FALSE(fs::exists(dir / "register.log"));
}

}  // namespace
