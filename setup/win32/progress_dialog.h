// Dialog 102, shown without an owner while the engine unpacks: its edit
// control takes the console's characters as if they were typed. The edit
// control lays out its whole text again for every character it takes, so
// a run of printable characters is put in at the caret in one message;
// carriage returns and the other control characters go one by one as the
// character messages of the keyboard.
#pragma once

#include <windows.h>

#include <string>

#include "setup_ui.h"

class ProgressDialog : public EditControl {
public:
    ProgressDialog();
    ~ProgressDialog() override;
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    void send_char(char c) override;
    // Puts what has arrived on the screen and lets the window answer the
    // system.
    void flush();
    // Null when the dialog could not be made.
    HWND window() const { return dialog_; }
    HWND edit() const { return edit_; }

private:
    // The printable characters not yet in the control.
    void put_typed();

    HWND dialog_ = nullptr;
    HWND edit_ = nullptr;
    std::string typed_;
};
