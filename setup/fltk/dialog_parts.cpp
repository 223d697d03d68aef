/*
 * Builds the icon box and sets the label font that the dialogs share.
 */
#include <FL/Fl_Box.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>

#include "dialog_fonts.h"
#include "dialogs.h"
#include "setup_icon.h"

Fl_Box* add_icon(const DialogRect& place) {
    const PixelRect r = pixels(place);
    // FLTK adds the box to the group being built, so call this before the window's end(); that
    // group then owns it.
    auto* box = new Fl_Box(r.x, r.y, r.w, r.h);
    // The shorter side limits the icon: a box of 18 by 20 units is 27 by 33 pixels, so 27 is asked
    // for.
    box->image(setup_icon(r.w < r.h ? r.w : r.h));
    box->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
    return box;
}

void use_dialog_font(Fl_Widget& widget) {
    widget.labelfont(DIALOG_FONT);
    widget.labelsize(DIALOG_FONT_SIZE);
}
