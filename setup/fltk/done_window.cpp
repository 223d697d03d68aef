#include <FL/Fl.H>
#include "default_button.h"
#include <FL/Fl_Window.H>

#include "dialogs.h"
#include "plain_text.h"
#include "setup_texts.h"
#include "window_place.h"

namespace {
void on_ok(Fl_Widget*, void* data) { *static_cast<bool*>(data) = true; }
}  // namespace

void show_done_window(const char* headline, const std::string& detail) {
    using namespace done_layout;
    bool done = false;
    const PixelRect size = pixels(SIZE);
    Fl_Window window(size.w, size.h, SETUP_CAPTION);
    // Closing the window ends the program as Ok does.
    window.callback(on_ok, &done);
    PixelRect r = pixels(OK_BUTTON);
    auto* ok = new DefaultButton(r.x, r.y, r.w, r.h, DONE_OK_LABEL);
    use_dialog_font(*ok);
    ok->callback(on_ok, &done);
    r = pixels(HEADLINE);
    new PlainText(r.x, r.y, r.w, r.h, headline);
    r = pixels(DETAIL);
    new PlainText(r.x, r.y, r.w, r.h, detail);
    add_icon(ICON);
    window.end();
    center_on_screen(window);
    run_modal(window, done);
}
