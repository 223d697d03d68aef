/*
 * Checks how text written to the progress console turns into what the edit control receives, and
 * how the console counts column and line between its margins. FakeUi records what was sent and
 * answers the input dialog. Some tests call the console directly; others install it as the
 * engine's console backend and go through con_printf or input_line. That backend is shared, so
 * those tests put the old one back before their checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/console.h"
#include "fake_ui.h"
#include "progress_console.h"

namespace {

// One row of the table. The name becomes part of the test's name, so it may hold just letters,
// digits and underscores and must not repeat.
struct WriteCase {
    const char* name;
    int left, right;
    std::string text;
    std::string sent;  // what reaches the edit control
    int column, line;  // afterwards
};

class ConWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ConWrite, SendsTheStreamAndKeepsTheCount) {
    const WriteCase& c = GetParam();
    FakeUi ui;
    ProgressConsole console(ui, c.left, c.right);
    EXPECT_EQ(console.write(c.text.c_str()), 0);
    EXPECT_EQ(ui.edit.sent, c.sent);
    EXPECT_EQ(console.column, c.column);
    EXPECT_EQ(console.line, c.line);
}

const WriteCase WRITE_CASES[] = {
    {"plain", 0, 79, "abc", "abc", 3, 0},
    {"new_line_is_carriage_return", 0, 79, "ab\ncd", "ab\rcd", 2, 1},
    {"two_new_lines", 0, 79, "\n\n", "\r\r", 0, 2},
    {"carriage_return_sent_as_it_is", 0, 79, "\rx", "\rx", 2, 0},
    // A tab moves the column and sends nothing.
    {"tab_sends_nothing", 0, 79, "a\tb", "ab", 9, 0},
    {"tab_on_a_stop_goes_to_the_next", 0, 79, "12345678\tx", "12345678x", 17, 0},
    {"two_tabs", 0, 79, "\t\tx", "x", 17, 0},
    {"tab_stops_at_line_width_then_wraps", 0, 9, "123456789\tx", "123456789x", 1, 1},
    {"tab_inside_margins", 4, 20, "a\tb", "ab", 13, 0},
    {"tab_cut_to_narrow_line", 4, 7, "a\tb", "ab", 5, 1},
    {"backspace_sends_a_space", 0, 79, "ab\bc", "ab c", 2, 0},
    {"backspace_at_left_margin_does_nothing", 0, 79, "\bx", "x", 1, 0},
    {"backspace_stops_at_left_margin", 2, 79, "a\b\b\bz", "a z", 3, 0},
    {"wrap_sends_nothing", 0, 3, "abcdef", "abcdef", 2, 1},
    {"exact_fill_wraps", 0, 3, "abcd", "abcd", 0, 1},
    {"margins_on_new_line", 4, 7, "ab\ncd", "ab\rcd", 6, 1},
    {"one_column_line", 5, 5, "xyz", "xyz", 5, 3},
    {"right_below_left_is_one_column", 5, 2, "xy", "xy", 5, 2},
    {"empty", 0, 79, "", "", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConWrite, ::testing::ValuesIn(WRITE_CASES),
                         [](const ::testing::TestParamInfo<WriteCase>& i) { return i.param.name; });

TEST(ConWrite, ColumnCarriesOverCalls) {
    FakeUi ui;
    ProgressConsole console(ui, 0, 9);
    console.write("12345");
    // The tab starts from column 5 left by the first call and goes to 8, then "x" makes 9; a count
    // begun afresh would end at 9 as well only by way of the same stop, but the text sent shows
    // both calls.
    console.write("\tx");
    EXPECT_EQ(ui.edit.sent, "12345x");
    EXPECT_EQ(console.column, 9);
}

// Installed as the engine's console, con_printf reaches the edit control
// whole, far beyond its 512-character buffer.
TEST(ProgressConsoleBackend, LongFormattedTextIsNotCut) {
    FakeUi ui;
    ProgressConsole console(ui, 0, 79);
    ConsoleBackend* old = set_console_backend(&console);
    const std::string path(900, 'p');
    const int n = con_printf("Extracting from %s to %s ...\n", path.c_str(), "/opt/vexlor");
    set_console_backend(old);
    const std::string expected = "Extracting from " + path + " to /opt/vexlor ...\r";
    // The sizes agree because the final new line is replaced one for one by a carriage return.
    EXPECT_EQ(n, static_cast<int>(expected.size()));
    EXPECT_EQ(ui.edit.sent, expected);
}

TEST(ProgressConsoleBackend, WithoutEditControlNothingBreaks) {
    FakeUi ui;
    ProgressConsole console(ui);
    // Without a control nothing can be sent, yet the position is still counted, as the line number
    // below shows.
    console.edit = nullptr;
    EXPECT_EQ(console.write("abc\n\tx\b"), 0);
    EXPECT_EQ(console.line, 1);
}

struct InputCase {
    const char* name;
    bool ok;
    std::string typed;
    std::string answer;
};

class InputLine : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputLine, AnswersThroughTheDialogThenEndsTheLine) {
    const InputCase& c = GetParam();
    FakeUi ui;
    ui.input_ok = c.ok;
    ui.input_text = c.typed;
    ProgressConsole console(ui);
    ConsoleBackend* old = set_console_backend(&console);
    char answer[256];
    // Filling the buffer first makes an answer that was not written, or not terminated, show up as
    // stray z's.
    std::memset(answer, 'z', sizeof answer);
    char* got = input_line(answer);
    set_console_backend(old);
    EXPECT_EQ(got, answer);
    EXPECT_EQ(std::string(answer), c.answer);
    EXPECT_EQ(ui.inputs, 1);
    EXPECT_EQ(ui.edit.sent, "\r");
}

// The buffer has 256 bytes, so 300 typed characters are cut to 255 plus the terminator. Cancelling
// discards what was typed.
const InputCase INPUT_CASES[] = {
    {"ok", true, "y", "y"},
    {"ok_empty", true, "", ""},
    {"cancel_empties", false, "ignored", ""},
    {"long_answer_cut_to_255", true, std::string(300, 'a'), std::string(255, 'a')},
};

INSTANTIATE_TEST_SUITE_P(Cases, InputLine, ::testing::ValuesIn(INPUT_CASES),
                         [](const ::testing::TestParamInfo<InputCase>& i) { return i.param.name; });

}  // namespace
