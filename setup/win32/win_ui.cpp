/*
 * Answers the setup's user-interface calls with Windows dialogs. progress_ ties them together:
 * between open_progress and close_progress it takes the bar's position, serves as the edit control
 * and owns the message and input boxes. Outside that span bar updates are dropped and those boxes
 * open without an owner.
 */
#include "win_ui.h"

#include "dialogs.h"
#include "message_box.h"
#include "text_fit.h"

// The box kinds and buttons of the portable setup are the system's own.
static_assert(BOX_OK == MB_OK && BOX_OKCANCEL == MB_OKCANCEL && BOX_YESNO == MB_YESNO &&
              BOX_YESNOCANCEL == MB_YESNOCANCEL);
// message_box passes kind to MessageBoxA and returns its result unconverted, so both sets of
// values have to match.
static_assert(BOX_ICON_ERROR == MB_ICONERROR && BOX_ICON_WARNING == MB_ICONWARNING);
static_assert(BUTTON_OK == IDOK && BUTTON_CANCEL == IDCANCEL && BUTTON_YES == IDYES && BUTTON_NO == IDNO);

bool WinUi::welcome(std::string& directory) { return show_welcome_dialog(directory); }

void WinUi::open_progress() { progress_ = std::make_unique<ProgressDialog>(); }

EditControl* WinUi::progress_edit() { return progress_ && progress_->edit() ? progress_.get() : nullptr; }

void WinUi::close_progress() { progress_.reset(); }

void WinUi::progress(uint64_t done, uint64_t total) {
    if (progress_) progress_->set_bar(done, total);
}

HWND WinUi::owner() const { return progress_ ? progress_->window() : nullptr; }

int WinUi::message_box(const char* text, const char* caption, int kind) {
    // The log so far is on the screen before the question comes.
    if (progress_) progress_->flush();
    // MessageBoxA has no such set of buttons; the mask finds it whatever other bits kind carries.
    if ((kind & BOX_BUTTONS_MASK) == BOX_YESNO_ALL) return show_answer_dialog(owner(), text, caption);
    return MessageBoxA(owner(), fit_box_text(text).c_str(), caption, static_cast<UINT>(kind));
}

bool WinUi::input(std::string& answer) {
    if (progress_) progress_->flush();
    return show_input_dialog(owner(), answer);
}

void WinUi::done(const char* headline, const std::string& detail) { show_done_dialog(headline, detail); }
