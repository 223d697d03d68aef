// Static text drawn as it stands: no "&" shortcut marks and no "@" symbols,
// so that a directory typed by the user shows exactly as typed.
#pragma once

#include <FL/Fl_Box.H>

#include <string>

class PlainText : public Fl_Box {
public:
    PlainText(int x, int y, int w, int h, const std::string& text);
    void draw() override;

private:
    std::string text_;
};
