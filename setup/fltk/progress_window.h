// The progress dialog: the icon and a text view that takes the console's
// character stream. No event loop runs while the engine works, so the view
// lets the window catch up on its events as the text arrives.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "setup_ui.h"

class Fl_Text_Buffer;
class Fl_Progress;
class Fl_Text_Display;
class Fl_Window;

class ProgressWindow : public EditControl {
public:
    ProgressWindow();
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void send_char(char c) override;
    // A tab's gap is a space here, so that a name and what follows it stay
    // apart in the log.
    void skip_columns(int) override { pending_ += ' '; }
    // The bar at done of total bytes.
    void progress(uint64_t done, uint64_t total);
    // Puts what has arrived on the screen.
    void flush();
    Fl_Window* window() { return window_.get(); }

private:
    std::unique_ptr<Fl_Window> window_;
    std::unique_ptr<Fl_Text_Buffer> buffer_;
    Fl_Text_Display* view_ = nullptr;  // owned by the window
    Fl_Progress* bar_ = nullptr;       // owned by the window
    std::string pending_;
    std::chrono::steady_clock::time_point last_flush_;
};
