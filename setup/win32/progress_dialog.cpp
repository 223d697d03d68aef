#include "progress_dialog.h"

#include <commctrl.h>

#include "dialogs.h"
#include "product_info.h"
#include "resource_ids.h"

namespace {

constexpr char CARRIAGE_RETURN = 13;
constexpr unsigned char FIRST_PRINTABLE = 32;
constexpr unsigned char DELETE_CHAR = 127;
// The control's whole text is laid out again as it grows: past this many
// characters the oldest lines go, so that a line costs the same however
// long the log is. What stays fills the control many times over.
constexpr int LOG_KEEP_MAX = 48 * 1024;
// The log is put on the screen at a line's end this often, not at every line:
// each time costs the control a layout and a paint (some tens of
// milliseconds under Wine), so that five times a second keeps it live at a
// small part of the extraction's time.
constexpr ULONGLONG REFRESH_MS = 200;
constexpr int BAR_STEPS = 1000;

INT_PTR CALLBACK progress_proc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: center_on_screen(dialog); return TRUE;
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
    dialog_ =
        CreateDialogParamA(app_instance, MAKEINTRESOURCEA(PROGRESS_DIALOG_ID), nullptr, progress_proc, 0);
    if (!dialog_) return;
    // The frame and the taskbar show the program's icon.
    if (HICON icon = LoadIconA(app_instance, MAKEINTRESOURCEA(SETUP_ICON_ID)))
        SetClassLongPtrA(dialog_, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
    SetWindowTextA(dialog_, product_texts().caption.c_str());
    edit_ = GetDlgItem(dialog_, TEXT_CONTROL_ID);
    bar_ = GetDlgItem(dialog_, PROGRESS_BAR_ID);
    if (bar_) SendMessageA(bar_, PBM_SETRANGE32, 0, BAR_STEPS);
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
    if (c == CARRIAGE_RETURN) {
        // What the control makes of a typed return: a line break.
        typed_ += "\r\n";
        const ULONGLONG now = GetTickCount64();
        if (now - last_put_ >= REFRESH_MS) {
            put_typed();
            handle_waiting_messages(dialog_);
            last_put_ = now;
        }
        return;
    }
    if (code >= FIRST_PRINTABLE && code != DELETE_CHAR) {
        typed_ += c;
        return;
    }
    put_typed();
    SendMessageA(edit_, WM_CHAR, code, 0);
}

void ProgressDialog::put_typed() {
    if (typed_.empty() || !edit_) return;
    int length = GetWindowTextLengthA(edit_);
    if (length + static_cast<int>(typed_.size()) > LOG_KEEP_MAX) {
        // The older half goes, from a line's start, so that no line is cut.
        const LRESULT line = SendMessageA(edit_, EM_LINEFROMCHAR, length / 2, 0);
        const LRESULT cut = SendMessageA(edit_, EM_LINEINDEX, line + 1, 0);
        if (cut > 0) {
            SendMessageA(edit_, EM_SETSEL, 0, cut);
            SendMessageA(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
            length = GetWindowTextLengthA(edit_);
        }
    }
    // At the end, where typing would have put them had nobody clicked.
    SendMessageA(edit_, EM_SETSEL, length, length);
    SendMessageA(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(typed_.c_str()));
    SendMessageA(edit_, EM_SCROLLCARET, 0, 0);
    typed_.clear();
}

void ProgressDialog::set_bar(uint64_t done, uint64_t total) {
    if (!bar_ || total == 0) return;
    const int step = done >= total ? BAR_STEPS : static_cast<int>(done * BAR_STEPS / total);
    // The bar may paint itself at once when moved: it is moved as often as
    // the log is put on the screen, not for every file, and always at the end.
    const ULONGLONG now = GetTickCount64();
    if (step == bar_step_ || (step < BAR_STEPS && now - last_bar_ < REFRESH_MS)) return;
    SendMessageA(bar_, PBM_SETPOS, static_cast<WPARAM>(step), 0);
    bar_step_ = step;
    last_bar_ = now;
}

void ProgressDialog::flush() {
    put_typed();
    if (dialog_) handle_waiting_messages(dialog_);
}
