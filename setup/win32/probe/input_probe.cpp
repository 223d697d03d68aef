// A test program for the "Enter input" dialog: the progress dialog and its
// console as the setup program makes them, then one question read through
// input_line. The answer is written to the file named on the command line,
// so that the end-to-end test can see what the dialog gave back.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "core/console.h"
#include "dialogs.h"
#include "progress_console.h"
#include "win_ui.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc < 2) return 2;
    app_instance = instance;
    WinUi ui;
    ui.open_progress();
    char answer[256];
    {
        ProgressConsole console(ui);
        ConsoleBackend* previous = set_console_backend(&console);
        con_printf("A question for the input dialog:\n");
        input_line(answer);
        set_console_backend(previous);
    }
    ui.close_progress();
    FILE* out = std::fopen(__argv[1], "wb");
    if (!out) return 1;
    std::fputs(answer, out);
    return std::fclose(out) == 0 ? 0 : 1;
}
