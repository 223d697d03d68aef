/*
 * Tests the object through which the engine prints, asks and reports errors during setup. Printed
 * pieces are gathered until one ends in a new line and then go to the installed console backend in
 * a single write. Questions become message boxes whose kind follows from the flags, and the button
 * pressed becomes one answer character. Along the way the host remembers errors and a cancel.
 * FakeUi hands out queued buttons and records the boxes, ScriptedConsole records the writes, and
 * the host is freed through release.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/console.h"
#include "core/engine_host.h"
#include "fake_ui.h"
#include "setup_host.h"
#include "support/scripted_console.h"

namespace {

class HostTest : public ::testing::Test {
protected:
    void SetUp() override { old_ = set_console_backend(&console); }
    void TearDown() override {
        // The old backend goes back first, since the console is a member of this fixture and is
        // destroyed soon after.
        set_console_backend(old_);
        host->release();
    }
    FakeUi ui;
    ScriptedConsole console;
    // Starts with one reference, so the single release in TearDown deletes it; deleting it
    // directly as well would free it twice.
    SetupHost* host = new SetupHost(&ui);

private:
    ConsoleBackend* old_ = nullptr;
};

TEST_F(HostTest, PrintWaitsForTheEndOfTheLine) {
    // The result is the number of characters still held back: this piece has 27, counting the tab
    // and the trailing space. The piece that ends the line brings it to 0.
    EXPECT_EQ(host->print(" x docs/manual.txt\tWriting "), 27);
    EXPECT_TRUE(console.writes.empty());
    EXPECT_EQ(host->print("86 bytes\n"), 0);
    ASSERT_EQ(console.writes.size(), 1u);
    EXPECT_EQ(console.writes[0], " x docs/manual.txt\tWriting 86 bytes\n");
    EXPECT_TRUE(host->pending().empty());
}

TEST_F(HostTest, PrintOfNothingWritesNothing) {
    host->print("part");
    // The 4 is the "part" still waiting; an empty text and a null pointer add nothing and flush
    // nothing.
    EXPECT_EQ(host->print(""), 4);
    EXPECT_EQ(host->print(nullptr), 4);
    EXPECT_TRUE(console.writes.empty());
}

// Only a final new line ends what is collected: lines before it go at once.
TEST_F(HostTest, SeveralLinesInOnePieceGoTogether) {
    host->print("one\ntwo");
    EXPECT_TRUE(console.writes.empty());
    host->print("\nthree\n");
    ASSERT_EQ(console.writes.size(), 1u);
    EXPECT_EQ(console.writes[0], "one\ntwo\nthree\n");
}

TEST_F(HostTest, LineLongerThanTheOldBufferIsWhole) {
    const std::string long_name(3000, 'n');
    host->print(long_name.c_str());
    host->print("\n");
    ASSERT_EQ(console.writes.size(), 1u);
    EXPECT_EQ(console.writes[0], long_name + "\n");
}

// One question and its outcome. The flags choose the box, and the button together with the flags
// chooses the answer; '\0' means no answer character was given.
struct AskCase {
    const char* name;
    int flags;
    const char* text;
    int button;         // what the user presses
    int kind;           // what box is shown
    const char* shown;  // with which text
    char answer;
};

class HostAsk : public ::testing::TestWithParam<AskCase> {};

TEST_P(HostAsk, ShowsTheBoxAndMapsTheButton) {
    const AskCase& c = GetParam();
    FakeUi ui;
    ui.buttons.push_back(c.button);
    SetupHost* host = new SetupHost(&ui);
    char answer[8] = "xyzw";
    EXPECT_EQ(host->ask("QXENG", c.text, c.flags, answer), 0);
    // Stops the test here when no box was shown, as the checks below index the first one.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, c.kind);
    EXPECT_EQ(ui.boxes[0].caption, "QXENG");
    EXPECT_EQ(ui.boxes[0].text, c.shown);
    EXPECT_EQ(answer[0], c.answer);
    // The first three characters are cleared; the rest is left alone.
    EXPECT_EQ(answer[1], '\0');
    EXPECT_EQ(answer[2], '\0');
    EXPECT_EQ(answer[3], 'w');
    host->release();
}

// The same button can give different answers: Yes to all is 'Y' with ASK_FORALL and 'a' without
// it. Cancel gives '.' only when ASK_CANCEL is among the flags. A null text is shown as "Continue
// ?", and the new line that ends a notice is dropped from the box.
const AskCase ASK_CASES[] = {
    {"yes_no_yes", ASK_YESNO, "Overwrite a ? [y/N]", BUTTON_YES, BOX_YESNO, "Overwrite a ? [y/N]", 'y'},
    {"yes_no_no", ASK_YESNO, "Overwrite a ? [y/N]", BUTTON_NO, BOX_YESNO, "Overwrite a ? [y/N]", 'n'},
    {"yes_no_not_shown", ASK_YESNO, "q", BUTTON_NONE, BOX_YESNO, "q", '\0'},
    // A question that takes answers for all offers them: Y and N for a
    // policy question, "a" for a confirmation with an all-word.
    {"policy_yes", ASK_YESNO | ASK_ALL | ASK_FORALL, "a equivalent, skip ? [y/(n)/Y/N]", BUTTON_YES,
     BOX_YESNO_ALL, "a equivalent, skip ? [y/(n)/Y/N]", 'y'},
    {"policy_no", ASK_YESNO | ASK_ALL | ASK_FORALL, "p", BUTTON_NO, BOX_YESNO_ALL, "p", 'n'},
    {"policy_yes_all", ASK_YESNO | ASK_ALL | ASK_FORALL, "p", BUTTON_YES_ALL, BOX_YESNO_ALL, "p", 'Y'},
    {"policy_no_all", ASK_YESNO | ASK_ALL | ASK_FORALL, "p", BUTTON_NO_ALL, BOX_YESNO_ALL, "p", 'N'},
    {"confirm_all_no", ASK_YESNO | ASK_ALL, "Cannot stat a, proceed ? [y/a/N]", BUTTON_NO, BOX_YESNO_ALL,
     "Cannot stat a, proceed ? [y/a/N]", 'n'},
    {"confirm_all_yes_all", ASK_YESNO | ASK_ALL, "c", BUTTON_YES_ALL, BOX_YESNO_ALL, "c", 'a'},
    // The cancel question has no text.
    {"cancel_question_cancel", ASK_CANCEL, nullptr, BUTTON_CANCEL, BOX_OKCANCEL, "Continue ?", '.'},
    {"cancel_question_ok", ASK_CANCEL, nullptr, BUTTON_OK, BOX_OKCANCEL, "Continue ?", '\0'},
    {"notice_has_warning_icon", ASK_NOTICE, "qxeng: Cannot open file x.\n", BUTTON_OK,
     BOX_OK | BOX_ICON_WARNING, "qxeng: Cannot open file x.", '\0'},
    {"yes_no_with_cancel", ASK_YESNO | ASK_CANCEL, "q", BUTTON_CANCEL, BOX_YESNOCANCEL, "q", '.'},
    {"cancel_button_ignored_without_flag", ASK_YESNO, "q", BUTTON_CANCEL, BOX_YESNO, "q", '\0'},
    {"no_flags_ok_box", 0, "note", BUTTON_OK, BOX_OK, "note", '\0'},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostAsk, ::testing::ValuesIn(ASK_CASES),
                         [](const ::testing::TestParamInfo<AskCase>& i) { return i.param.name; });

TEST_F(HostTest, AskWithoutAnswerBuffer) {
    // A notice needs no reply, so a null answer buffer must be accepted and the box still shown.
    ui.buttons.push_back(BUTTON_OK);
    EXPECT_EQ(host->ask("QXENG ERROR", "qxeng: bad.\n", ASK_NOTICE, nullptr), 0);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(HostTest, ErrorBoxShowsTheTextWithErrorIcon) {
    // The result counts the text as passed in, 23 characters and the new line, although the box
    // shows it without the new line.
    EXPECT_EQ(host->error_box("QX ENGINE", "Decompression table bad\n"), 24);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, BOX_OK | BOX_ICON_ERROR);
    EXPECT_EQ(ui.boxes[0].text, "Decompression table bad");
    EXPECT_EQ(ui.boxes[0].caption, "QX ENGINE");
}

// What decides whether the installation is reported complete.
TEST_F(HostTest, RemembersReportedErrorsAndCancel) {
    char answer[4];
    // One button for each of the three ask calls, in that order.
    ui.buttons = {BUTTON_YES, BUTTON_OK, BUTTON_CANCEL};
    host->ask("QXENG", "q", ASK_YESNO, answer);
    // An ordinary question is no error. A notice adds one and an error box adds one, which makes 2
    // at the end.
    EXPECT_EQ(host->errors_reported(), 0);
    EXPECT_FALSE(host->cancelled());
    host->ask("QXENG ERROR", "qxeng: e.\n", ASK_NOTICE, nullptr);
    EXPECT_EQ(host->errors_reported(), 1);
    host->ask("QXENG", nullptr, ASK_CANCEL, answer);
    EXPECT_TRUE(host->cancelled());
    host->error_box("QX ENGINE", "x");
    EXPECT_EQ(host->errors_reported(), 2);
}

TEST(HostRelease, CountsDownAndDeletesAtZero) {
    FakeUi ui;
    SetupHost* host = new SetupHost(&ui);
    EXPECT_EQ(host->release(), 0);  // the sanitizer sees the object freed once
}

TEST(HostRelease, WithoutOwnerNoBoxAndEmptyAnswer) {
    SetupHost* host = new SetupHost(nullptr);
    // Filled beforehand, so that the cleared first character is seen to come from ask. Without a
    // UI the result equals a box nobody answered.
    char answer[4] = "abc";
    host->ask("QXENG", "q", ASK_YESNO, answer);
    EXPECT_EQ(answer[0], '\0');
    host->release();
}

}  // namespace

TEST_F(HostTest, TheBareCancelQuestionIsAskedOnceThenFinal) {
    // OK retries once; when that fails too the run is given up unasked.
    ui.buttons = {BUTTON_OK};
    char answer[8];
    // OK leaves the answer empty, which lets the engine try again; the host has to remember that
    // this question was already put.
    host->ask("QXENG", nullptr, ASK_CANCEL, answer);
    EXPECT_EQ(answer[0], '\0');
    host->ask("QXENG", nullptr, ASK_CANCEL, answer);
    EXPECT_EQ(answer[0], '.');
    // Still one box, so the '.' above came from the host itself and not from a button.
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(host->cancelled());
}
