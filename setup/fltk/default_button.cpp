/*
 * Adds a black frame to an FLTK button and lets a plain Enter, main or keypad, run its callback.
 */
#include "default_button.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

DefaultButton::DefaultButton(int x, int y, int w, int h, const char* label) : Fl_Button(x, y, w, h, label) {}

int DefaultButton::handle(int event) {
    // FLTK sends FL_SHORTCUT after the focused widget has left the key unused, so Enter works
    // without focus here. With a modifier held, the event goes to Fl_Button.
    if (event == FL_SHORTCUT && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
        !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META))) {
        simulate_key_action();
        do_callback();
        return 1;
    }
    return Fl_Button::handle(event);
}

void DefaultButton::draw() {
    Fl_Button::draw();
    fl_color(FL_BLACK);
    fl_rect(x(), y(), w(), h());
}
