/*
 * Places windows in screen coordinates and runs a modal window's event loop until a flag is set or
 * the window is no longer shown.
 */
#include "window_place.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "center_window.h"

void center_on_screen(Fl_Window& window, const Fl_Window* other) {
    int sx, sy, sw, sh;
    Fl::screen_xywh(sx, sy, sw, sh);
    WindowRect rect{};
    // The centring works from the screen's corner, which is added back below.
    if (other) rect = {other->x() - sx, other->y() - sy, other->w(), other->h()};
    const WindowPoint p = center_window(window.w(), window.h(), other ? &rect : nullptr, sw, sh);
    window.position(sx + p.x, sy + p.y);
}

void run_modal(Fl_Window& window, const bool& done) {
    window.set_modal();
    window.show();
    while (!done && window.shown()) Fl::wait();
    window.hide();
    Fl::check();
}
