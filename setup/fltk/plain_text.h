// Static text drawn as it stands: no "&" shortcut marks and no "@" symbols,
// so that a directory typed by the user shows exactly as typed.
#pragma once

#include <FL/Fl_Box.H>

#include <string>

class PlainText : public Fl_Box {
public:
    // clip: nothing is drawn outside the box (a label that may run a few
    // pixels past its box sets it false).
    PlainText(int x, int y, int w, int h, const std::string& text, bool clip = true);
    void draw() override;

private:
    std::string text_;
    bool clip_;
};
