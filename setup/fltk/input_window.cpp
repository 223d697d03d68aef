/*
 * Asks for one line of text in a modal window. The callbacks write to a single Input record on the
 * stack of show_input_window: done ends the wait, and ok tells acceptance from cancelling. The
 * answer is read from the edit field only after run_modal returns.
 */
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include "default_button.h"

#include "dialog_fonts.h"
#include "dialogs.h"
#include "setup_texts.h"
#include "window_place.h"

namespace {

// The answer buffer holds 256 characters with its end.
constexpr int ANSWER_MAX_TYPED = 255;

struct Input {
    bool done = false;
    bool ok = false;
};

void on_ok(Fl_Widget*, void* data) {
    auto* s = static_cast<Input*>(data);
    s->ok = true;
    s->done = true;
}

// Leaves ok false, which is what makes the result a cancelled one.
void on_cancel(Fl_Widget*, void* data) { static_cast<Input*>(data)->done = true; }

// Escape means Cancel; the close request of the frame is swallowed.
void on_window(Fl_Widget*, void* data) {
    // FLTK runs the window's callback for both Escape and the close button, so the current event
    // has to tell them apart.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) on_cancel(nullptr, data);
}

}  // namespace

bool show_input_window(std::string& answer) {
    using namespace input_layout;
    Input state;
    const PixelRect size = pixels(SIZE);
    Fl_Window window(size.w, size.h, INPUT_CAPTION);
    window.callback(on_window, &state);
    PixelRect r = pixels(EDIT);
    auto* edit = new Fl_Input(r.x, r.y, r.w, r.h);
    edit->maximum_size(ANSWER_MAX_TYPED);
    edit->textfont(DIALOG_FONT);
    edit->textsize(DIALOG_FONT_SIZE);
    r = pixels(OK_BUTTON);
    auto* ok = new DefaultButton(r.x, r.y, r.w, r.h, OK_LABEL);
    use_dialog_font(*ok);
    ok->callback(on_ok, &state);
    r = pixels(CANCEL_BUTTON);
    auto* cancel = new Fl_Button(r.x, r.y, r.w, r.h, CANCEL_LABEL);
    use_dialog_font(*cancel);
    cancel->callback(on_cancel, &state);
    // Ends the adding of widgets to this window; it deletes its children when it goes out of
    // scope.
    window.end();
    center_on_screen(window);
    edit->take_focus();
    run_modal(window, state.done);
    // Cancelling empties answer, so the caller's earlier text is not kept.
    answer = state.ok ? edit->value() : "";
    return state.ok;
}
