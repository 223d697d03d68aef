#include "window_ui.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "dialogs.h"
#include "progress_window.h"
#include "setup_icon.h"

namespace {

class WindowUi : public SetupUi {
public:
    bool welcome(std::string& directory) override { return show_welcome_window(directory); }
    void open_progress() override { progress_ = std::make_unique<ProgressWindow>(); }
    EditControl* progress_edit() override { return progress_.get(); }
    void close_progress() override { progress_.reset(); }
    void progress(uint64_t done, uint64_t total) override {
        if (progress_) progress_->progress(done, total);
    }
    int message_box(const char* text, const char* caption, int kind) override {
        // The log so far is on the screen before the question comes.
        if (progress_) progress_->flush();
        return show_message_window(progress_ ? progress_->window() : nullptr, text, caption, kind);
    }
    bool input(std::string& answer) override {
        if (progress_) progress_->flush();
        return show_input_window(answer);
    }
    void done(const char* headline, const std::string& detail) override {
        show_done_window(headline, detail);
    }

private:
    std::unique_ptr<ProgressWindow> progress_;
};

}  // namespace

std::unique_ptr<SetupUi> open_window_ui() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    // FLTK ends the program when it cannot open its display; it is tried
    // here first so that the terminal can take over instead. A server that
    // is there now and then drops a connection while setting it up (seen
    // with Xvfb about once in a hundred); a few more tries keep such a drop
    // from turning the installer into its terminal form.
    Display* display = nullptr;
    for (int attempt = 0; attempt < 5 && !display; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display = XOpenDisplay(name);
    }
    if (!display) return nullptr;
    fl_open_display(display);
    Fl::scheme("gtk+");
    use_setup_icon_for_windows();
    return std::make_unique<WindowUi>();
}
