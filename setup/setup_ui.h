// The dialogs of the setup program as each platform shows them: windows
// (FLTK, or Windows dialogs) or the terminal. The flow, the console and the
// host speak only to this interface.
#pragma once

#include <cstdint>
#include <string>

// The progress dialog's edit control: takes the console's character stream.
// A carriage return starts a new line; every other character goes at the end.
class EditControl {
public:
    virtual ~EditControl() = default;
    virtual void send_char(char c) = 0;
    // The console moved the column on by a tab stop without sending
    // anything; a form that cannot leave a gap may show it as space.
    virtual void skip_columns(int columns) { (void)columns; }
};

class SetupUi {
public:
    virtual ~SetupUi() = default;
    // The welcome dialog: true with the directory typed (never empty) after
    // Continue; false after Exit or when the window is closed. directory
    // comes in with the product's default, which the dialog offers.
    virtual bool welcome(std::string& directory) = 0;
    // The progress dialog, shown from open_progress to close_progress; its
    // edit control is there in between (null otherwise).
    virtual void open_progress() = 0;
    virtual EditControl* progress_edit() = 0;
    virtual void close_progress() = 0;
    // The progress bar: done of total bytes of the payload (total 0: unknown).
    virtual void progress(uint64_t done, uint64_t total) {
        (void)done;
        (void)total;
    }
    // A message box owned by the progress dialog while it is open. kind is
    // made of the BOX_ values; returns a BUTTON_ value.
    virtual int message_box(const char* text, const char* caption, int kind) = 0;
    // The "Enter input" dialog: true with the text after OK, false after Cancel.
    virtual bool input(std::string& answer) = 0;
    // The completion dialog: the headline and the detail text (the directory
    // already put in), with its Ok button.
    virtual void done(const char* headline, const std::string& detail) = 0;
};
