/*
 * Draws a fixed text wrapped from the top left of its box, passing fl_draw a zero for symbols and
 * leaving the widget's own label unused.
 */
#include "plain_text.h"

#include <FL/fl_draw.H>

#include "dialog_fonts.h"

PlainText::PlainText(int x, int y, int w, int h, const std::string& text, bool clip)
    : Fl_Box(x, y, w, h), text_(text), clip_(clip) {
    box(FL_NO_BOX);
}

void PlainText::draw() {
    draw_box();
    fl_font(DIALOG_FONT, DIALOG_FONT_SIZE);
    fl_color(FL_FOREGROUND_COLOR);
    if (clip_) fl_push_clip(x(), y(), w(), h());
    fl_draw(text_.c_str(), x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_INSIDE,
            nullptr, 0);
    if (clip_) fl_pop_clip();
}
