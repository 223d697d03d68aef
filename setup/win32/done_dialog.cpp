// Dialog 700: the end of the installation, complete or not.
#include "dialogs.h"
#include "resource_ids.h"

namespace {

struct DoneTexts {
    const char* headline;
    const std::string* detail;
};

INT_PTR CALLBACK done_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: {
        center_on_screen(dialog);
        use_setup_icon(dialog);
        const DoneTexts* texts = reinterpret_cast<const DoneTexts*>(lparam);
        SetDlgItemTextA(dialog, HEADLINE_CONTROL_ID, texts->headline);
        SetDlgItemTextA(dialog, TEXT_CONTROL_ID, texts->detail->c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void show_done_dialog(const char* headline, const std::string& detail) {
    DoneTexts texts{headline, &detail};
    DialogBoxParamA(app_instance, MAKEINTRESOURCEA(DONE_DIALOG_ID), nullptr, done_proc,
                    reinterpret_cast<LPARAM>(&texts));
}
