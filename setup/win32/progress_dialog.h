// Dialog 102, shown without an owner while the engine unpacks: its edit
// control takes the console's characters. The control lays out its whole
// text again for every change, so the characters are put in at the end in
// runs (a carriage return as the line break it makes when typed), a few
// times a second, and the oldest lines go when the text grows long; other
// control characters go one by one as keyboard character messages. The bar
// under the log shows the bytes done.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "setup_ui.h"

class ProgressDialog : public EditControl {
public:
    ProgressDialog();
    ~ProgressDialog() override;
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    void send_char(char c) override;
    // The bar at done of total bytes.
    void set_bar(uint64_t done, uint64_t total);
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
    HWND bar_ = nullptr;
    std::string typed_;
    ULONGLONG last_put_ = 0;
    int bar_step_ = -1;  // where the bar was put last
    ULONGLONG last_bar_ = 0;
};
