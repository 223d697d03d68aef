// Where a window goes when it is centred: on the screen, or over another
// window while staying on the screen.
#pragma once

struct WindowRect {
    int left, top, width, height;
};

struct WindowPoint {
    int x, y;
};

// The top-left corner for a window of size width x height; other is null to
// centre on the screen. Never negative.
WindowPoint center_window(int width, int height, const WindowRect* other, int screen_width,
                          int screen_height);
