// The one routine through which the setup program shows a message box.
#pragma once

#include <string>

class SetupUi;

// The text a box shows: one final new line removed; an empty (or null)
// text becomes "Continue ?".
std::string box_text(const char* text);

// Shows text under caption with the buttons and icon of kind (BOX_ values),
// owned by owner; returns the button pressed (BUTTON_NONE without an owner).
int show_box(SetupUi* owner, const char* text, const char* caption, int kind);
