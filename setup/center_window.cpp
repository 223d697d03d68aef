/*
 * Halves the space left over on each axis to place a window's corner, then pulls the result back
 * onto the screen.
 */
#include "center_window.h"

#include <algorithm>

WindowPoint center_window(int w, int h, const WindowRect* other, int screen_w, int screen_h) {
    WindowPoint p;
    if (!other) {
        p.x = (screen_w - w) / 2;
        p.y = (screen_h - h) / 2;
    } else {
        p.x = other->left + (other->width - w) / 2;
        if (p.x + w > screen_w) p.x = screen_w - w;
        p.y = other->top + (other->height - h) / 2;
        if (p.y + h > screen_h) p.y = screen_h - h;
    }
    // Runs last, so an oversized window keeps its top-left corner visible: width 1000 on 800 gives
    // -100, then 0.
    p.x = std::max(p.x, 0);
    p.y = std::max(p.y, 0);
    return p;
}
