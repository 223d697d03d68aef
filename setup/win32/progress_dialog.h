// Dialog 102, shown without an owner while the engine unpacks: its edit
// control takes the console's characters as if they were typed.
#pragma once

#include <windows.h>

#include "setup_ui.h"

class ProgressDialog : public EditControl {
public:
    ProgressDialog();
    ~ProgressDialog() override;
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    void send_char(char c) override;
    // Null when the dialog could not be made.
    HWND window() const { return dialog_; }
    HWND edit() const { return edit_; }

private:
    HWND dialog_ = nullptr;
    HWND edit_ = nullptr;
};
