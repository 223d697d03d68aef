// The setup dialogs in a terminal, for a machine without a display: each
// dialog prints its texts, each message box is a prompt whose answers are
// its buttons, and the progress log runs down the terminal.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "setup_ui.h"

// The directory typed at the terminal as the installation will use it: "~"
// is home, a relative path is taken from current.
std::string terminal_directory(const std::string& typed, const std::string& home, const std::string& current);

class TerminalUi : public SetupUi {
public:
    TerminalUi(FILE* in, FILE* out);
    ~TerminalUi() override;

    bool welcome(std::string& directory) override;
    void open_progress() override;
    EditControl* progress_edit() override;
    void close_progress() override;
    void progress(uint64_t done, uint64_t total) override;
    int message_box(const char* text, const char* caption, int kind) override;
    bool input(std::string& answer) override;
    void done(const char* headline, const std::string& detail) override;

private:
    class Log;
    FILE* in_;
    FILE* out_;
    std::unique_ptr<Log> log_;
    int shown_percent_ = 0;
};
