// Dialog 106: a question with answers for all (Yes, Yes to all, No, No to
// all), which no system message box offers. The text is broken to the
// dialog's width and the dialog grows to hold it.
#include "dialogs.h"

#include "message_box.h"
#include "resource_ids.h"
#include "text_fit.h"

namespace {

struct Question {
    const char* text;
    const char* caption;
};

// Moves a control down by dy pixels.
void move_down(HWND dialog, int id, int dy) {
    HWND item = GetDlgItem(dialog, id);
    RECT r;
    if (!item || !GetWindowRect(item, &r)) return;
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(item, r.left, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
}

INT_PTR CALLBACK answer_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            const Question* q = reinterpret_cast<const Question*>(lparam);
            SetWindowTextA(dialog, q->caption);
            HWND text = GetDlgItem(dialog, TEXT_CONTROL_ID);
            RECT r;
            GetWindowRect(text, &r);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            int height = 0;
            const std::string shown = fit_text(text, q->text, r.right - r.left, &height);
            SetWindowTextA(text, shown.c_str());
            const int grow = height > r.bottom - r.top ? height - (r.bottom - r.top) : 0;
            if (grow > 0) {
                MoveWindow(text, r.left, r.top, r.right - r.left, height, TRUE);
                for (int id : {IDYES, ANSWER_YES_ALL_ID, IDNO, ANSWER_NO_ALL_ID}) move_down(dialog, id, grow);
                RECT w;
                GetWindowRect(dialog, &w);
                MoveWindow(dialog, w.left, w.top, w.right - w.left, w.bottom - w.top + grow, TRUE);
            }
            center_on_screen(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDYES: EndDialog(dialog, BUTTON_YES); return TRUE;
                case IDNO: EndDialog(dialog, BUTTON_NO); return TRUE;
                case ANSWER_YES_ALL_ID: EndDialog(dialog, BUTTON_YES_ALL); return TRUE;
                case ANSWER_NO_ALL_ID: EndDialog(dialog, BUTTON_NO_ALL); return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            // As a Yes/No box: the question must be answered.
            return TRUE;
    }
    return FALSE;
}

}  // namespace

int show_answer_dialog(HWND owner, const char* text, const char* caption) {
    Question q{text, caption};
    const INT_PTR result = DialogBoxParamA(app_instance, MAKEINTRESOURCEA(ANSWER_DIALOG_ID), owner,
                                           answer_proc, reinterpret_cast<LPARAM>(&q));
    return result > 0 ? static_cast<int>(result) : BUTTON_NONE;
}
