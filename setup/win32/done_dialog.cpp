// Dialog 700: the end of the installation, complete or not.
#include "dialogs.h"
#include "product_info.h"
#include "resource_ids.h"
#include "text_fit.h"

namespace {

struct DoneTexts {
    const char* headline;
    const std::string* detail;
};

RECT item_rect(HWND dialog, HWND item) {
    RECT r{};
    GetWindowRect(item, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void move_by(HWND dialog, int id, int dy) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return;
    const RECT r = item_rect(dialog, item);
    MoveWindow(item, r.left, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
}

// Sets the control's text, moved down by moved and made as tall as the
// text; returns moved plus what the control grew.
int fit_control(HWND dialog, int id, const std::string& text, int moved) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return moved;
    const RECT r = item_rect(dialog, item);
    int height = 0;
    SetWindowTextA(item, fit_text(item, text, r.right - r.left, &height).c_str());
    const int h = height > r.bottom - r.top ? height : r.bottom - r.top;
    MoveWindow(item, r.left, r.top + moved, r.right - r.left, h, TRUE);
    return moved + (h - (r.bottom - r.top));
}

INT_PTR CALLBACK done_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            use_setup_icon(dialog);
            const DoneTexts* texts = reinterpret_cast<const DoneTexts*>(lparam);
            SetWindowTextA(dialog, product_texts().caption.c_str());
            // Each text is broken to its control's width; a long directory makes
            // the controls, and the dialog, taller rather than cut.
            int grow = fit_control(dialog, HEADLINE_CONTROL_ID, texts->headline, 0);
            grow = fit_control(dialog, TEXT_CONTROL_ID, *texts->detail, grow);
            if (grow > 0) {
                move_by(dialog, IDOK, grow);
                RECT w;
                GetWindowRect(dialog, &w);
                MoveWindow(dialog, w.left, w.top, w.right - w.left, w.bottom - w.top + grow, TRUE);
            }
            center_on_screen(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    }
    return FALSE;
}

}  // namespace

void show_done_dialog(const char* headline, const std::string& detail) {
    DoneTexts texts{headline, &detail};
    DialogBoxParamA(app_instance, MAKEINTRESOURCEA(DONE_DIALOG_ID), nullptr, done_proc,
                    reinterpret_cast<LPARAM>(&texts));
}
