/*
 * Checks the text rules with a table run through box_text, and show_box against a FakeUi. The
 * double is given its button beforehand and records each box, so the returned button can be
 * compared as well as the text, caption and kind. With no owner the result is BUTTON_NONE.
 */
#include <gtest/gtest.h>

#include "fake_ui.h"
#include "show_box.h"

namespace {

struct TextCase {
    const char* name;
    const char* text;
    const char* shown;
};

class BoxText : public ::testing::TestWithParam<TextCase> {};

TEST_P(BoxText, FollowsTheRules) { EXPECT_EQ(box_text(GetParam().text), GetParam().shown); }

const TextCase TEXT_CASES[] = {
    {"as_it_is", "Overwrite ?", "Overwrite ?"},
    {"final_new_line_removed", "qxeng: Cannot open.\n", "qxeng: Cannot open."},
    {"only_one_new_line_removed", "two\n\n", "two\n"},
    {"inner_new_lines_kept", "a\nb", "a\nb"},
    {"empty_asks_to_continue", "", "Continue ?"},
    {"null_asks_to_continue", nullptr, "Continue ?"},
    {"lone_new_line_asks_to_continue", "\n", "Continue ?"},
};

// gtest needs these names unique and made of letters, digits and underscores, since they become
// part of the test name.
INSTANTIATE_TEST_SUITE_P(Cases, BoxText, ::testing::ValuesIn(TEXT_CASES),
                         [](const ::testing::TestParamInfo<TextCase>& i) { return i.param.name; });

TEST(ShowBox, PassesTextCaptionAndKindAndReturnsTheButton) {
    FakeUi ui;
    ui.buttons.push_back(BUTTON_NO);
    EXPECT_EQ(show_box(&ui, "q\n", "QXENG", BOX_YESNO), BUTTON_NO);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "q");
    EXPECT_EQ(ui.boxes[0].caption, "QXENG");
    EXPECT_EQ(ui.boxes[0].kind, BOX_YESNO);
}

TEST(ShowBox, LongTextIsWhole) {
    FakeUi ui;
    // 6000 characters plus the final line feed go in; all 6000 must arrive.
    const std::string text(6000, 't');
    show_box(&ui, (text + "\n").c_str(), "c", BOX_OK);
    EXPECT_EQ(ui.boxes.at(0).text, text);
}

TEST(ShowBox, NoOwnerNoBox) { EXPECT_EQ(show_box(nullptr, "q", "c", BOX_OK), BUTTON_NONE); }

}  // namespace
