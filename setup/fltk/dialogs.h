// The setup program's windows, each in a file of its own.
#pragma once

#include <string>

#include "dialog_layout.h"

class Fl_Box;
class Fl_Widget;
class Fl_Window;

struct PixelRect {
    int x, y, w, h;
};

inline PixelRect pixels(const DialogRect& r) {
    return {dialog_x(r.x), dialog_y(r.y), dialog_x(r.w), dialog_y(r.h)};
}

// The program's icon in a dialog's icon control.
Fl_Box* add_icon(const DialogRect& place);
// The dialogs' face on a widget and its label.
void use_dialog_font(Fl_Widget& widget);

// The welcome dialog: true with the directory after Continue.
bool show_welcome_window(std::string& directory);
// The "Enter input" dialog: true with the text after OK.
bool show_input_window(std::string& answer);
// The completion dialog.
void show_done_window(const char* headline, const std::string& detail);
// A message box over owner (null: on the screen) with the buttons and icon
// of kind; returns the BUTTON_ value of the button pressed.
int show_message_window(Fl_Window* owner, const char* text, const char* caption, int kind);
