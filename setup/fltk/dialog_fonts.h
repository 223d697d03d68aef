// The dialogs' 8-point sans-serif face at screen size.
#pragma once

#include <FL/Enumerations.H>

constexpr Fl_Font DIALOG_FONT = FL_HELVETICA;
constexpr Fl_Fontsize DIALOG_FONT_SIZE = 11;
