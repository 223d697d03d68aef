// The console of the progress dialog: it feeds the engine's output into the
// dialog's edit control as if typed, keeping a line and column count with
// margins and tab stops. While installed as the engine's console backend,
// con_printf writes here and input_line asks through the "Enter input" dialog.
#pragma once

#include <cstdint>

#include "core/console.h"

class EditControl;
class SetupUi;

class ProgressConsole : public ConsoleBackend {
public:
    // The classic 80-column console; right below left is raised to left.
    static constexpr int32_t DEFAULT_LEFT = 0;
    static constexpr int32_t DEFAULT_RIGHT = 79;
    static constexpr int32_t TAB_WIDTH = 8;

    explicit ProgressConsole(SetupUi& ui, int32_t left = DEFAULT_LEFT, int32_t right = DEFAULT_RIGHT);

    // con_write: the whole text through the margins and tab stops. 0.
    int write(const char* text) override;
    // input_line: the "Enter input" dialog; Cancel gives an empty answer.
    char* read_line(char* answer) override;

    int32_t line = 0;    // lines begun
    int32_t column = 0;  // where the next character goes
    int32_t left;        // first column of a line
    int32_t right;       // last column of a line
    EditControl* edit;   // the progress dialog's edit control (may be null)

protected:
    // Called at every line begun; nothing to do on a text view.
    virtual void new_line() {}

private:
    void send(char c);
    SetupUi& ui_;
};
