// A dialog's default button: Enter presses it, and a dark frame shows it.
#pragma once

#include <FL/Fl_Button.H>

class DefaultButton : public Fl_Button {
public:
    DefaultButton(int x, int y, int w, int h, const char* label);
    int handle(int event) override;
    void draw() override;
};
