/*
 * Shows a message box whose buttons and icon come from the bits of kind. The text is wrapped and
 * measured first, and the window is sized around it and the button row. Each button's callback
 * copies its own result into the shared MessageState and sets done, which ends run_modal; the
 * window callback does the same for Escape or closing where the box allows it.
 */
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include "default_button.h"

#include <algorithm>
#include <vector>

#include "dialog_fonts.h"
#include "dialogs.h"
#include "message_box.h"
#include "plain_text.h"
#include "setup_texts.h"
#include "text_wrap.h"
#include "window_place.h"

namespace {

// These sizes are pixels, used without the dialog unit conversion.
constexpr int MARGIN = 12;
constexpr int ICON_SIZE = 32;
constexpr int TEXT_MAX_WIDTH = 420;
constexpr int BUTTON_W = 75;
constexpr int BUTTON_H = 23;
constexpr int BUTTON_GAP = 8;

struct Choice {
    const char* label;
    int result;
};

struct MessageState {
    bool done = false;
    int result = BUTTON_NONE;
    int on_escape = BUTTON_NONE;  // none: Escape and the frame do nothing
};

// One button's callback argument: where to write and what to write. Both the state and this record
// must outlive the modal loop.
struct ButtonData {
    MessageState* state;
    int result;
};

void on_button(Fl_Widget*, void* data) {
    auto* b = static_cast<ButtonData*>(data);
    b->state->result = b->result;
    b->state->done = true;
}

void on_window(Fl_Widget*, void* data) {
    auto* s = static_cast<MessageState*>(data);
    if (s->on_escape == BUTTON_NONE) return;
    s->result = s->on_escape;
    s->done = true;
}

// The icon of a box: a warning triangle or an error disc.
class BoxIcon : public Fl_Box {
public:
    BoxIcon(int x, int y, int kind) : Fl_Box(x, y, ICON_SIZE, ICON_SIZE), kind_(kind) {}
    void draw() override {
        const int cx = x() + w() / 2;
        // Only the error value selects the disc; any other icon value reaching this class draws
        // the triangle.
        if (kind_ == BOX_ICON_ERROR) {
            fl_color(fl_rgb_color(200, 30, 30));
            fl_pie(x(), y(), w(), h(), 0, 360);
            fl_color(FL_WHITE);
            fl_line_style(FL_SOLID | FL_CAP_ROUND, 4);
            fl_line(x() + 10, y() + 10, x() + w() - 10, y() + h() - 10);
            fl_line(x() + w() - 10, y() + 10, x() + 10, y() + h() - 10);
            // The line style stays set across widgets in FLTK, so it is put back to the default
            // for later drawing.
            fl_line_style(0);
        } else {
            fl_color(fl_rgb_color(245, 200, 30));
            fl_polygon(cx, y() + 1, x() + w() - 1, y() + h() - 2, x() + 1, y() + h() - 2);
            fl_color(FL_BLACK);
            fl_loop(cx, y() + 1, x() + w() - 1, y() + h() - 2, x() + 1, y() + h() - 2);
            fl_rectf(cx - 2, y() + 10, 4, 12);
            fl_rectf(cx - 2, y() + 24, 4, 4);
        }
    }

private:
    int kind_;
};

// The order is the order on screen, and the first entry becomes the default button that Enter
// presses. Button bits not listed fall back to OK alone, so the list is never empty.
std::vector<Choice> choices_for(int kind) {
    switch (kind & BOX_BUTTONS_MASK) {
        case BOX_YESNO: return {{"&Yes", BUTTON_YES}, {"&No", BUTTON_NO}};
        case BOX_YESNO_ALL:
            return {{"&Yes", BUTTON_YES},
                    {"Yes to &all", BUTTON_YES_ALL},
                    {"&No", BUTTON_NO},
                    {"No to a&ll", BUTTON_NO_ALL}};
        case BOX_YESNOCANCEL:
            return {{"&Yes", BUTTON_YES}, {"&No", BUTTON_NO}, {CANCEL_LABEL, BUTTON_CANCEL}};
        case BOX_OKCANCEL: return {{OK_LABEL, BUTTON_OK}, {CANCEL_LABEL, BUTTON_CANCEL}};
        default: return {{OK_LABEL, BUTTON_OK}};
    }
}

}  // namespace

int show_message_window(Fl_Window* owner, const char* text, const char* caption, int kind) {
    const std::vector<Choice> choices = choices_for(kind);
    MessageState state;
    // As with the system's boxes: Escape means Cancel, or OK on a box with
    // OK alone; a Yes/No box must be answered.
    for (const Choice& c : choices)
        if (c.result == BUTTON_CANCEL) state.on_escape = BUTTON_CANCEL;
    if (choices.size() == 1) state.on_escape = BUTTON_OK;

    const int icon = kind & BOX_ICON_MASK;
    // fl_width and fl_measure use the current font, so it must be set before wrapping.
    fl_font(DIALOG_FONT, DIALOG_FONT_SIZE);
    // Broken into lines here, at separators or anywhere when need be: a long
    // path is shown whole, never cut at the box's edge.
    const std::string shown =
        wrap_text(text, [](const std::string& line) { return fl_width(line.c_str()) <= TEXT_MAX_WIDTH; });
    // A starting width of 0 stops fl_measure from wrapping the lines again, and its last argument
    // of 0 keeps "@" in a path from being read as a symbol.
    int tw = 0, th = 0;
    fl_measure(shown.c_str(), tw, th, 0);
    tw = std::max(tw, 1);
    const int text_x = MARGIN + (icon ? ICON_SIZE + MARGIN : 0);
    // The gap after the last button is taken off: four buttons give 4 * 83 - 8 = 324.
    const int buttons_w = static_cast<int>(choices.size()) * (BUTTON_W + BUTTON_GAP) - BUTTON_GAP;
    const int body_h = std::max(th, icon ? ICON_SIZE : 0);
    // The wider of the text row and the button row decides, so a short text cannot squeeze the
    // buttons. The extra 4 matches the width given to PlainText below.
    const int win_w = std::max(text_x + tw + 4 + MARGIN, buttons_w + 2 * MARGIN);
    const int win_h = MARGIN + body_h + MARGIN + BUTTON_H + MARGIN;

    Fl_Window window(win_w, win_h, caption);
    window.callback(on_window, &state);
    if (icon) new BoxIcon(MARGIN, MARGIN, icon);
    // Centres a short text beside the icon: a height of 14 in a body of 32 starts 9 pixels lower.
    new PlainText(text_x, MARGIN + (body_h - th) / 2, tw + 4, th + 2, shown);
    // Sized in full before the loop because the callbacks keep pointers to the elements; growing
    // the vector later would leave those pointers dangling.
    std::vector<ButtonData> data(choices.size());
    int bx = (win_w - buttons_w) / 2;
    for (size_t i = 0; i < choices.size(); ++i) {
        data[i] = {&state, choices[i].result};
        const int by = win_h - MARGIN - BUTTON_H;
        Fl_Button* b = i == 0 ? new DefaultButton(bx, by, BUTTON_W, BUTTON_H, choices[i].label)
                              : new Fl_Button(bx, by, BUTTON_W, BUTTON_H, choices[i].label);
        use_dialog_font(*b);
        b->callback(on_button, &data[i]);
        bx += BUTTON_W + BUTTON_GAP;
    }
    window.end();
    // An owner that is not on display gives no useful position, so null is passed instead.
    center_on_screen(window, owner && owner->shown() ? owner : nullptr);
    run_modal(window, state.done);
    return state.result;
}
