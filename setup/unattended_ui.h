// The form without a window or a prompt: every dialog is a line of the log,
// every question takes the answer an unattended run gives (the engine's
// default, Cancel where going on would mean waiting or filling a disk).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "setup_ui.h"

class UnattendedUi : public SetupUi {
public:
    explicit UnattendedUi(FILE* log);
    ~UnattendedUi() override;

    bool welcome(std::string& directory) override;
    void open_progress() override;
    EditControl* progress_edit() override;
    void close_progress() override;
    int message_box(const char* text, const char* caption, int kind) override;
    bool input(std::string& answer) override;
    void done(const char* headline, const std::string& detail) override;

private:
    class Log;
    FILE* log_;
    std::unique_ptr<Log> edit_;
};
