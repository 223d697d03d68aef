// Dialog 103: the installation directory.
#include "dialogs.h"
#include "product_info.h"
#include "resource_ids.h"

namespace {

// Room for a path of the system's longest length with its terminator.
constexpr int PATH_ROOM = MAX_PATH;

INT_PTR CALLBACK welcome_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrA(dialog, GWLP_USERDATA, lparam);
            center_on_screen(dialog);
            use_setup_icon(dialog);
            // A longer path could not be read back whole: it is not taken at all.
            SendDlgItemMessageA(dialog, TEXT_CONTROL_ID, EM_LIMITTEXT, PATH_ROOM - 1, 0);
            const ProductTexts& t = product_texts();
            SetWindowTextA(dialog, t.caption.c_str());
            SetDlgItemTextA(dialog, WELCOME_TEXT_ID, t.welcome.c_str());
            SetDlgItemTextA(dialog, SELECT_TEXT_ID, t.select.c_str());
            const std::string* offered = reinterpret_cast<std::string*>(lparam);
            if (!offered->empty()) SetDlgItemTextA(dialog, TEXT_CONTROL_ID, offered->c_str());
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case CONTINUE_BUTTON_ID: {
                    std::string text = item_text(dialog, TEXT_CONTROL_ID, PATH_ROOM);
                    // An empty path leaves the dialog where it is.
                    if (!text.empty()) {
                        *reinterpret_cast<std::string*>(GetWindowLongPtrA(dialog, GWLP_USERDATA)) = text;
                        EndDialog(dialog, 1);
                    }
                    return TRUE;
                }
                case IDCANCEL: EndDialog(dialog, 0); return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            // Closing the frame leaves the program, as Exit does.
            EndDialog(dialog, 0);
            return TRUE;
    }
    return FALSE;
}

}  // namespace

bool show_welcome_dialog(std::string& directory) {
    std::string typed = directory;
    const INT_PTR result = DialogBoxParamA(app_instance, MAKEINTRESOURCEA(WELCOME_DIALOG_ID), nullptr,
                                           welcome_proc, reinterpret_cast<LPARAM>(&typed));
    if (result != 1) return false;
    directory = typed;
    return true;
}
