/*
 * Helpers the dialog procedures share; app_instance must be set before a dialog or icon is loaded
 * from the program's resources.
 */
#include "dialogs.h"

#include "center_window.h"
#include "resource_ids.h"

HINSTANCE app_instance = nullptr;

void center_on_screen(HWND window) {
    RECT r;
    if (!GetWindowRect(window, &r)) return;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const WindowPoint p =
        center_window(w, h, nullptr, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    MoveWindow(window, p.x, p.y, w, h, TRUE);
}

void use_setup_icon(HWND dialog) {
    HICON icon = LoadIconA(app_instance, MAKEINTRESOURCEA(SETUP_ICON_ID));
    if (!icon) return;
    SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

std::string item_text(HWND dialog, int id, int limit) {
    // limit counts the terminating null: 256 leaves room for 255 characters. A failed read returns
    // 0, which makes the text empty.
    std::string text(static_cast<size_t>(limit), '\0');
    const UINT n = GetDlgItemTextA(dialog, id, &text[0], limit);
    text.resize(n);
    return text;
}
