// Putting the program's windows where they belong.
#pragma once

class Fl_Window;

// Centres window on the screen, or over other (kept on the screen).
void center_on_screen(Fl_Window& window, const Fl_Window* other = nullptr);
// Shows window as a modal dialog and runs events until done becomes true.
void run_modal(Fl_Window& window, const bool& done);
