// The four dialogs of the setup program, laid out in dialog units, and the
// conversion to pixels used where the dialogs are drawn by the program.
#pragma once

struct DialogRect {
    int x, y, w, h;
};

// One dialog unit is 1.5 pixels across and 1.625 pixels down.
constexpr int dialog_x(int units) { return (units * 3 + 1) / 2; }
constexpr int dialog_y(int units) { return (units * 13 + 4) / 8; }

namespace welcome_layout {
constexpr DialogRect SIZE{0, 0, 206, 138};
constexpr DialogRect WELCOME_STATIC{41, 12, 155, 29};
constexpr DialogRect SELECT_STATIC{41, 46, 155, 24};
constexpr DialogRect PATH_STATIC{15, 78, 17, 10};
constexpr DialogRect PATH_EDIT{39, 76, 153, 15};
constexpr DialogRect CONTINUE_BUTTON{41, 109, 50, 14};
constexpr DialogRect EXIT_BUTTON{106, 109, 50, 14};
constexpr DialogRect ICON{11, 11, 18, 20};
}  // namespace welcome_layout

namespace progress_layout {
// The dialog is taller than the log by the progress bar under it.
constexpr DialogRect SIZE{0, 0, 206, 152};
constexpr DialogRect EDIT{31, 8, 167, 122};
constexpr DialogRect BAR{31, 134, 167, 10};
constexpr DialogRect ICON{5, 10, 18, 20};
}  // namespace progress_layout

namespace input_layout {
constexpr DialogRect SIZE{0, 0, 173, 57};
constexpr DialogRect EDIT{8, 10, 153, 13};
constexpr DialogRect OK_BUTTON{8, 34, 50, 14};
constexpr DialogRect CANCEL_BUTTON{69, 34, 50, 14};
}  // namespace input_layout

namespace done_layout {
constexpr DialogRect SIZE{0, 0, 211, 96};
constexpr DialogRect OK_BUTTON{80, 76, 40, 14};
constexpr DialogRect HEADLINE{46, 14, 150, 22};
constexpr DialogRect DETAIL{20, 40, 177, 26};
constexpr DialogRect ICON{17, 11, 18, 20};
}  // namespace done_layout
