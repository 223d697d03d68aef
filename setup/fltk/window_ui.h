// The setup dialogs as FLTK windows.
#pragma once

#include <memory>

#include "setup_ui.h"

// The window form, or null when no display can be opened.
std::unique_ptr<SetupUi> open_window_ui();
