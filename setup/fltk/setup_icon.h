// The program's icon, drawn in code: a yellow arrow going down into a white
// tray on a blue tile.
#pragma once

class Fl_RGB_Image;

// The icon at size x size pixels (kept for the life of the program).
Fl_RGB_Image* setup_icon(int size);
// Makes the icon, in its three sizes, every window's icon.
void use_setup_icon_for_windows();
