// Texts measured in the fonts they are shown in, and broken into lines so
// that a dialog or message box shows them whole.
#pragma once

#include <windows.h>

#include <string>

// text broken to width pixels in the font of window (a control); height
// receives the pixels the lines take.
std::string fit_text(HWND window, const std::string& text, int width, int* height);
// text broken for a message box of the system's message font, so that a
// long path is wrapped at its separators rather than cut.
std::string fit_box_text(const std::string& text);
