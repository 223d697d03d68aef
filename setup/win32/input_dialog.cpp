// Dialog 105 "Enter input": the answer to a question asked on the console.
#include "dialogs.h"
#include "resource_ids.h"

namespace {

// The answer buffer of the console holds 255 characters and its end.
constexpr int ANSWER_ROOM = 256;

INT_PTR CALLBACK input_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, GWLP_USERDATA, lparam);
            center_on_screen(dialog);
            SendDlgItemMessageA(dialog, TEXT_CONTROL_ID, EM_LIMITTEXT, ANSWER_ROOM - 1, 0);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDOK:
                    *reinterpret_cast<std::string*>(GetWindowLongPtrA(dialog, GWLP_USERDATA)) =
                        item_text(dialog, TEXT_CONTROL_ID, ANSWER_ROOM);
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDCANCEL: EndDialog(dialog, 0); return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            // The engine waits for an answer: the frame cannot close the box.
            return TRUE;
    }
    return FALSE;
}

}  // namespace

bool show_input_dialog(HWND owner, std::string& answer) {
    std::string typed;
    const INT_PTR result = DialogBoxParamA(app_instance, MAKEINTRESOURCEA(INPUT_DIALOG_ID), owner, input_proc,
                                           reinterpret_cast<LPARAM>(&typed));
    if (result != 1) return false;
    answer = typed;
    return true;
}
