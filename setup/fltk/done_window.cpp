#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include "default_button.h"

#include <algorithm>

#include "dialog_fonts.h"
#include "dialogs.h"
#include "plain_text.h"
#include "product_info.h"
#include "setup_texts.h"
#include "text_wrap.h"
#include "window_place.h"

namespace {
void on_ok(Fl_Widget*, void* data) { *static_cast<bool*>(data) = true; }

// text broken to width w, and the height it then takes.
std::string wrapped(const std::string& text, int w, int& h) {
    fl_font(DIALOG_FONT, DIALOG_FONT_SIZE);
    const std::string out =
        wrap_text(text, [w](const std::string& line) { return fl_width(line.c_str()) <= w; });
    int mw = 0;
    h = 0;
    fl_measure(out.c_str(), mw, h, 0);
    return out;
}
}  // namespace

void show_done_window(const char* headline, const std::string& detail) {
    using namespace done_layout;
    bool done = false;
    const PixelRect size = pixels(SIZE);
    PixelRect head = pixels(HEADLINE), text = pixels(DETAIL), button = pixels(OK_BUTTON);
    // A long directory makes the texts taller; the window grows with them,
    // so that nothing is cut.
    int head_h = 0, text_h = 0;
    const std::string head_text = wrapped(headline, head.w, head_h);
    const std::string detail_text = wrapped(detail, text.w, text_h);
    const int head_grow = std::max(0, head_h - head.h);
    text.y += head_grow;
    const int grow = head_grow + std::max(0, text_h - text.h);
    head.h = std::max(head.h, head_h);
    text.h = std::max(text.h, text_h);
    button.y += grow;

    Fl_Window window(size.w, size.h + grow, product_texts().caption.c_str());
    // Closing the window ends the program as Ok does.
    window.callback(on_ok, &done);
    auto* ok = new DefaultButton(button.x, button.y, button.w, button.h, DONE_OK_LABEL);
    use_dialog_font(*ok);
    ok->callback(on_ok, &done);
    new PlainText(head.x, head.y, head.w + 4, head.h, head_text);
    new PlainText(text.x, text.y, text.w + 4, text.h, detail_text);
    add_icon(ICON);
    window.end();
    center_on_screen(window);
    run_modal(window, done);
}
