#include "progress_dialog.h"

#include "dialogs.h"
#include "resource_ids.h"

namespace {

constexpr char CARRIAGE_RETURN = 13;
constexpr unsigned char FIRST_PRINTABLE = 32;
constexpr unsigned char DELETE_CHAR = 127;

INT_PTR CALLBACK progress_proc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        center_on_screen(dialog);
        return TRUE;
    case WM_CLOSE:
        // The installation cannot be left half done from the frame.
        return TRUE;
    }
    return FALSE;
}

// No message loop runs while the engine works. What is waiting (painting
// above all) is handled at each line's end, so that the log is seen as it
// grows and the window answers the system.
void handle_waiting_messages(HWND dialog) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Left for the loop that owns the program's end.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (IsDialogMessageA(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

ProgressDialog::ProgressDialog() {
    dialog_ = CreateDialogParamA(app_instance, MAKEINTRESOURCEA(PROGRESS_DIALOG_ID), nullptr,
                                 progress_proc, 0);
    if (!dialog_) return;
    // The frame and the taskbar show the program's icon.
    if (HICON icon = LoadIconA(app_instance, MAKEINTRESOURCEA(SETUP_ICON_ID)))
        SetClassLongPtrA(dialog_, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
    edit_ = GetDlgItem(dialog_, TEXT_CONTROL_ID);
    // A long log must not stop at the control's default limit: 0 lifts it.
    if (edit_) SendMessageA(edit_, EM_LIMITTEXT, 0, 0);
    ShowWindow(dialog_, SW_SHOW);
    UpdateWindow(dialog_);
    handle_waiting_messages(dialog_);
}

ProgressDialog::~ProgressDialog() {
    if (dialog_) DestroyWindow(dialog_);
}

void ProgressDialog::send_char(char c) {
    if (!edit_) return;
    const unsigned char code = static_cast<unsigned char>(c);
    if (code >= FIRST_PRINTABLE && code != DELETE_CHAR) {
        typed_ += c;
        return;
    }
    put_typed();
    SendMessageA(edit_, WM_CHAR, code, 0);
    if (c == CARRIAGE_RETURN) handle_waiting_messages(dialog_);
}

void ProgressDialog::put_typed() {
    if (typed_.empty() || !edit_) return;
    // Where typing puts them: at the caret, in place of any selection.
    SendMessageA(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(typed_.c_str()));
    typed_.clear();
}

void ProgressDialog::flush() {
    put_typed();
    if (dialog_) handle_waiting_messages(dialog_);
}
