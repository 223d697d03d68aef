// The setup dialogs as Windows dialogs from the program's resources.
#pragma once

#include <memory>

#include "progress_dialog.h"
#include "setup_ui.h"

class WinUi : public SetupUi {
public:
    bool welcome(std::string& directory) override;
    void open_progress() override;
    EditControl* progress_edit() override;
    void close_progress() override;
    void progress(uint64_t done, uint64_t total) override;
    int message_box(const char* text, const char* caption, int kind) override;
    bool input(std::string& answer) override;
    void done(const char* headline, const std::string& detail) override;

private:
    // The owner of the engine's boxes: the progress dialog while it is open.
    HWND owner() const;

    std::unique_ptr<ProgressDialog> progress_;
};
