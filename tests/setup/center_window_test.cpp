/*
 * Checks where a window is placed and how dialog units are converted. Each table row becomes one
 * named test: its window size, screen size and optional other window go to center_window, and the
 * point returned is compared with the row's x and y. The unit conversion is checked separately on
 * fixed values.
 */
#include <gtest/gtest.h>

#include "center_window.h"
#include "dialog_layout.h"

namespace {

struct CenterCase {
    const char* name;
    int w, h;
    bool has_other;
    WindowRect other;
    int sw, sh;
    int x, y;
};

class CenterWindow : public ::testing::TestWithParam<CenterCase> {};

TEST_P(CenterWindow, Places) {
    const CenterCase& c = GetParam();
    const WindowPoint p = center_window(c.w, c.h, c.has_other ? &c.other : nullptr, c.sw, c.sh);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
}

// Over another window, the result is that window's origin plus half the size difference, then kept
// on the screen. In the right edge row, 900 + (200 - 200) / 2 = 900 is pulled back to 1024 - 200 =
// 824.
const CenterCase CENTER_CASES[] = {
    {"screen", 309, 224, false, {}, 1024, 768, 357, 272},
    {"screen_odd_halves_truncate", 101, 51, false, {}, 1024, 768, 461, 358},
    {"larger_than_screen_at_zero", 1200, 900, false, {}, 1024, 768, 0, 0},
    {"over_other", 100, 50, true, {200, 100, 300, 200}, 1024, 768, 300, 175},
    {"over_other_kept_left_of_right_edge", 200, 100, true, {900, 100, 200, 100}, 1024, 768, 824, 100},
    {"over_other_kept_above_bottom", 100, 200, true, {100, 700, 100, 100}, 1024, 768, 100, 568},
    {"over_other_off_left_raised_to_zero", 300, 100, true, {-200, -100, 100, 50}, 1024, 768, 0, 0},
    // Truncation toward zero of a negative half.
    {"wider_than_other", 301, 20, true, {101, 100, 100, 20}, 1024, 768, 1, 100},
};

INSTANTIATE_TEST_SUITE_P(Cases, CenterWindow, ::testing::ValuesIn(CENTER_CASES),
                         [](const ::testing::TestParamInfo<CenterCase>& i) { return i.param.name; });

TEST(DialogUnits, ConvertAcrossAndDown) {
    EXPECT_EQ(dialog_x(206), 309);
    EXPECT_EQ(dialog_y(138), 224);
    EXPECT_EQ(dialog_x(50), 75);
    // The result is rounded, not cut: at 13/8 per unit, 14 gives 22.75 and so 23, while 138 above
    // gives 224.25 and so 224.
    EXPECT_EQ(dialog_y(14), 23);
    EXPECT_EQ(dialog_x(0), 0);
    EXPECT_EQ(dialog_y(0), 0);
}

}  // namespace
