// The numbers of the setup program's resources and dialog controls, as the
// resource script setup.rc gives them.
#pragma once

constexpr int PROGRESS_DIALOG_ID = 102;
constexpr int WELCOME_DIALOG_ID = 103;
constexpr int INPUT_DIALOG_ID = 105;
constexpr int DONE_DIALOG_ID = 700;
constexpr int ANSWER_DIALOG_ID = 106;
constexpr int SETUP_ICON_ID = 104;

// The edit control of the welcome, progress and input dialogs, and the
// detail text of the completion dialog.
constexpr int TEXT_CONTROL_ID = 1000;
// The completion dialog's headline: it says whether the installation completed.
constexpr int HEADLINE_CONTROL_ID = 1001;
constexpr int ICON_CONTROL_ID = 202;
constexpr int CONTINUE_BUTTON_ID = 403;
// The welcome dialog's two texts, which name the product.
constexpr int WELCOME_TEXT_ID = 1002;
constexpr int SELECT_TEXT_ID = 1003;
// The progress dialog's bar.
constexpr int PROGRESS_BAR_ID = 1010;
// The answers for all of dialog 106 (Yes and No are IDYES and IDNO).
constexpr int ANSWER_YES_ALL_ID = 1100;
constexpr int ANSWER_NO_ALL_ID = 1101;
