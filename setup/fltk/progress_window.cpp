#include "progress_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>

#include "dialog_fonts.h"
#include "dialogs.h"
#include "product_info.h"
#include "setup_texts.h"
#include "window_place.h"

namespace {
constexpr char CARRIAGE_RETURN = 13;
// Often enough to look live, seldom enough to cost nothing.
constexpr auto REFRESH_EVERY = std::chrono::milliseconds(40);
// Past this many characters the oldest lines go, so that a line costs the
// same however long the log is; what stays fills the view many times over.
constexpr int LOG_KEEP_MAX = 64 * 1024;

// The frame's close request is swallowed: the dialog stays while it works.
void ignore_close(Fl_Widget*, void*) {}
}  // namespace

ProgressWindow::ProgressWindow() : buffer_(std::make_unique<Fl_Text_Buffer>()) {
    using namespace progress_layout;
    const PixelRect size = pixels(SIZE);
    window_ = std::make_unique<Fl_Window>(size.w, size.h, product_texts().caption.c_str());
    window_->callback(ignore_close);
    const PixelRect r = pixels(EDIT);
    view_ = new Fl_Text_Display(r.x, r.y, r.w, r.h);
    view_->buffer(buffer_.get());
    view_->textfont(DIALOG_FONT);
    view_->textsize(DIALOG_FONT_SIZE);
    // A long path wraps at the view's edge: the file name stays in sight.
    view_->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
    const PixelRect b = pixels(BAR);
    bar_ = new Fl_Progress(b.x, b.y, b.w, b.h);
    bar_->minimum(0);
    bar_->maximum(1);
    bar_->value(0);
    bar_->selection_color(fl_rgb_color(40, 110, 200));
    add_icon(ICON);
    window_->end();
    center_on_screen(*window_);
    window_->show();
    last_flush_ = std::chrono::steady_clock::now();
    Fl::check();
}

ProgressWindow::~ProgressWindow() {
    // The view goes with the window; it must not outlive its buffer.
    view_->buffer(nullptr);
    window_.reset();
    Fl::check();
}

void ProgressWindow::send_char(char c) {
    pending_ += c == CARRIAGE_RETURN ? '\n' : c;
    if (c == CARRIAGE_RETURN && std::chrono::steady_clock::now() - last_flush_ >= REFRESH_EVERY) flush();
}

void ProgressWindow::progress(uint64_t done, uint64_t total) {
    if (total == 0) return;
    bar_->value(
        static_cast<float>(done >= total ? 1.0 : static_cast<double>(done) / static_cast<double>(total)));
}

void ProgressWindow::flush() {
    if (!pending_.empty()) {
        const int length = buffer_->length();
        if (length + static_cast<int>(pending_.size()) > LOG_KEEP_MAX) {
            // The older half goes, from a line's start, so that no line is cut.
            const int cut = buffer_->line_end(length / 2) + 1;
            if (cut > 0 && cut <= length) buffer_->remove(0, cut);
        }
        buffer_->append(pending_.c_str());
        pending_.clear();
        view_->insert_position(buffer_->length());
        view_->show_insert_position();
    }
    Fl::check();
    last_flush_ = std::chrono::steady_clock::now();
}
