/*
 * Runs the terminal prompts against scripted input held in memory. Each Terminal is built from
 * everything the user will type; the code under test reads it through in and writes to out, and
 * shown() gives back the output so far. Running off the end of the typed text acts as end of
 * input, which is how some cancelling paths are reached.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "message_box.h"
#include "terminal_prompt.h"
#include "terminal_ui.h"

namespace {

// A terminal made of two memory streams: what the user types, what is shown.
class Terminal {
public:
    explicit Terminal(const std::string& typed) : typed_(typed) {
        in = fmemopen(typed_.empty() ? nullptr : &typed_[0], typed_.size(), "r");
        // fmemopen may refuse a length of zero, so for no typed text an empty temporary file
        // stands in, and its first read is at the end.
        if (!in) in = std::tmpfile();
        out = open_memstream(&shown_, &size_);
    }
    ~Terminal() {
        std::fclose(in);
        std::fclose(out);
        // The buffer is the caller's to free once out is closed; freeing it earlier would leave
        // fclose working on freed memory.
        std::free(shown_);
    }
    std::string shown() {
        // shown_ and size_ are brought up to date only by a flush or close of the memory stream.
        std::fflush(out);
        return std::string(shown_, size_);
    }
    FILE* in;
    FILE* out;

private:
    // Kept as a member because in reads straight from its bytes, not from a copy.
    std::string typed_;
    char* shown_ = nullptr;
    size_t size_ = 0;
};

const std::vector<PromptButton> YES_NO = {{"&Yes", BUTTON_YES}, {"&No", BUTTON_NO}};

struct ChoiceCase {
    const char* name;
    std::string typed;
    // -1 means no default, so an empty line asks again.
    int fallback;
    int result;
};

class ChooseButton : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseButton, AnswersAreTheButtons) {
    const ChoiceCase& c = GetParam();
    Terminal t(c.typed);
    EXPECT_EQ(choose_button(t.in, t.out, YES_NO, c.fallback, BUTTON_CANCEL), c.result);
}

const ChoiceCase CHOICE_CASES[] = {
    {"letter", "y\n", -1, BUTTON_YES},
    {"upper_letter", "N\n", -1, BUTTON_NO},
    {"whole_word", "  yes \n", -1, BUTTON_YES},
    {"unknown_asks_again", "maybe\nn\n", -1, BUTTON_NO},
    {"empty_without_default_asks_again", "\ny\n", -1, BUTTON_YES},
    {"empty_takes_default", "\n", BUTTON_NO, BUTTON_NO},
    {"end_of_input", "", -1, BUTTON_CANCEL},
    {"end_after_unknown", "what\n", -1, BUTTON_CANCEL},
    {"crlf_line", "y\r\n", -1, BUTTON_YES},
};

INSTANTIATE_TEST_SUITE_P(Cases, ChooseButton, ::testing::ValuesIn(CHOICE_CASES),
                         [](const ::testing::TestParamInfo<ChoiceCase>& i) { return i.param.name; });

TEST(ButtonLabel, ShowsTheKeyLetter) {
    EXPECT_EQ(button_prompt_label("&Continue"), "[C]ontinue");
    EXPECT_EQ(button_prompt_label("E&xit"), "E[x]it");
    EXPECT_EQ(button_prompt_label("OK"), "[O]K");
}

TEST(TerminalSafe, ControlCharactersCannotDriveTheTerminal) {
    // The literal is split because \x07b would be read as one hex escape. Line feed and tab pass;
    // the other control characters become question marks.
    EXPECT_EQ(terminal_safe("a\x1b]0;x\x07"
                            "b\n\tc\x7f"),
              "a?]0;x?b\n\tc?");
}

TEST(TerminalUiWelcome, EmptyPathWithContinueAsksAgain) {
    // Path and button lines alternate: an empty path with Enter for Continue, then /opt/vexlor
    // with c.
    Terminal t("\n\n/opt/vexlor\nc\n");
    TerminalUi ui(t.in, t.out);
    std::string dir;
    EXPECT_TRUE(ui.welcome(dir));
    EXPECT_EQ(dir, "/opt/vexlor");
    const std::string shown = t.shown();
    EXPECT_NE(shown.find("Welcome to the Vexlor setup program."), std::string::npos);
    // Asked twice.
    EXPECT_NE(shown.find("Path: "), shown.rfind("Path: "));
}

TEST(TerminalUiWelcome, ExitAndEndOfInputLeave) {
    // The user exits with x, then input runs out at the buttons, then already at the path.
    for (const char* typed : {"/opt/vexlor\nx\n", "/opt/vexlor\n", ""}) {
        Terminal t(typed);
        TerminalUi ui(t.in, t.out);
        std::string dir;
        EXPECT_FALSE(ui.welcome(dir)) << typed;
    }
}

TEST(TerminalUiBox, ShowsCaptionTextAndButtons) {
    Terminal t("\n");
    TerminalUi ui(t.in, t.out);
    EXPECT_EQ(ui.message_box("qxeng: bad \x1b[2J.", "QXENG ERROR", BOX_OK | BOX_ICON_WARNING), BUTTON_OK);
    EXPECT_NE(t.shown().find("QXENG ERROR: qxeng: bad ?[2J.\n[O]K ? "), std::string::npos);
}

TEST(TerminalUiBox, OkCancelEndOfInputCancels) {
    Terminal t("");
    TerminalUi ui(t.in, t.out);
    EXPECT_EQ(ui.message_box("Continue ?", "QXENG", BOX_OKCANCEL), BUTTON_CANCEL);
}

TEST(TerminalUiLog, CarriageReturnEndsTheLine) {
    Terminal t("");
    TerminalUi ui(t.in, t.out);
    ui.open_progress();
    for (char c : std::string("ab\rc\x1b")) ui.progress_edit()->send_char(c);
    ui.close_progress();
    EXPECT_EQ(ui.progress_edit(), nullptr);
    EXPECT_EQ(t.shown(), "\nab\nc?");
}

}  // namespace

namespace {

// Enter at a Yes/No question presses no button, so the engine's own default
// answer holds (the question shows it in parentheses).
TEST(TerminalUiBox, EnterAtYesNoPressesNothing) {
    Terminal t("\n");
    TerminalUi ui(t.in, t.out);
    EXPECT_EQ(ui.message_box("a equivalent, skip ? [y/(n)/Y/N]", "QXENG", BOX_YESNO), BUTTON_NONE);
}

}  // namespace

namespace {

TEST(TerminalDirectory, HomeAndRelativeBecomeAbsolute) {
    EXPECT_EQ(terminal_directory("~", "/home/u", "/cwd"), "/home/u");
    EXPECT_EQ(terminal_directory("~/vexlor", "/home/u", "/cwd"), "/home/u/vexlor");
    EXPECT_EQ(terminal_directory("inst", "/home/u", "/cwd"), "/cwd/inst");
    EXPECT_EQ(terminal_directory("/opt/v", "/home/u", "/cwd"), "/opt/v");
    // ~other is not replaced by the home directory but taken as a relative name, and joining it to
    // / adds no second slash.
    EXPECT_EQ(terminal_directory("~other/x", "/home/u", "/"), "/~other/x");
}

}  // namespace
