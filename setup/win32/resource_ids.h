// The numbers of the setup program's resources and dialog controls, as the
// resource script setup.rc gives them.
#pragma once

constexpr int PROGRESS_DIALOG_ID = 102;
constexpr int WELCOME_DIALOG_ID = 103;
constexpr int INPUT_DIALOG_ID = 105;
constexpr int DONE_DIALOG_ID = 700;
constexpr int SETUP_ICON_ID = 104;

// The edit control of the welcome, progress and input dialogs, and the
// detail text of the completion dialog.
constexpr int TEXT_CONTROL_ID = 1000;
// The completion dialog's headline: it says whether the installation completed.
constexpr int HEADLINE_CONTROL_ID = 1001;
constexpr int ICON_CONTROL_ID = 202;
constexpr int CONTINUE_BUTTON_ID = 403;
