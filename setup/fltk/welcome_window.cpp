/*
 * Shows the first dialog, where the user edits the directory and picks Continue or Exit. The
 * callbacks only set flags in a Welcome on the stack, and run_modal watches one of them to know
 * when to stop. The caller's directory changes only after Continue.
 */
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include "default_button.h"

#include "dialog_fonts.h"
#include "dialogs.h"
#include "plain_text.h"
#include "product_info.h"
#include "setup_texts.h"
#include "window_place.h"

namespace {

// The directory buffer holds 260 characters with its end.
constexpr int PATH_MAX_TYPED = 259;

// done ends the event loop; chosen tells Continue from the other ways out, which leave it false.
struct Welcome {
    Fl_Input* path = nullptr;
    bool done = false;
    bool chosen = false;
};

void on_continue(Fl_Widget*, void* data) {
    auto* w = static_cast<Welcome*>(data);
    // Continue with an empty path does nothing.
    if (!w->path->value() || !*w->path->value()) return;
    w->chosen = true;
    w->done = true;
}

void on_exit(Fl_Widget*, void* data) { static_cast<Welcome*>(data)->done = true; }

}  // namespace

bool show_welcome_window(std::string& directory) {
    using namespace welcome_layout;
    // Declared before the window, so that it outlives the widgets whose callbacks point to it.
    Welcome state;
    const PixelRect size = pixels(SIZE);
    const ProductTexts& texts = product_texts();
    Fl_Window window(size.w, size.h, texts.caption.c_str());
    // Escape is Exit; closing the window ends the program the same way.
    window.callback(on_exit, &state);
    PixelRect r = pixels(WELCOME_STATIC);
    // Widgets made before window.end() become the window's children and are deleted with it, so no
    // pointer needs keeping.
    new PlainText(r.x, r.y, r.w, r.h, texts.welcome);
    r = pixels(SELECT_STATIC);
    new PlainText(r.x, r.y, r.w, r.h, texts.select);
    r = pixels(PATH_STATIC);
    new PlainText(r.x, r.y, r.w, r.h, PATH_LABEL, false);
    r = pixels(PATH_EDIT);
    state.path = new Fl_Input(r.x, r.y, r.w, r.h);
    state.path->maximum_size(PATH_MAX_TYPED);
    state.path->textfont(DIALOG_FONT);
    state.path->textsize(DIALOG_FONT_SIZE);
    if (!directory.empty()) state.path->value(directory.c_str());
    r = pixels(CONTINUE_BUTTON);
    auto* go = new DefaultButton(r.x, r.y, r.w, r.h, CONTINUE_LABEL);
    use_dialog_font(*go);
    go->callback(on_continue, &state);
    r = pixels(EXIT_BUTTON);
    auto* leave = new Fl_Button(r.x, r.y, r.w, r.h, EXIT_LABEL);
    use_dialog_font(*leave);
    leave->callback(on_exit, &state);
    add_icon(ICON);
    window.end();
    center_on_screen(window);
    state.path->take_focus();
    run_modal(window, state.done);
    // The window is hidden by now but not destroyed, so its input field can still be read.
    if (state.chosen) directory = state.path->value();
    return state.chosen;
}
