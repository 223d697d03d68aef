// A setup UI that records what the flow, console and host show, and answers
// from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "message_box.h"
#include "setup_ui.h"

class RecordingEdit : public EditControl {
public:
    void send_char(char c) override { sent += c; }
    std::string sent;
};

struct ShownBox {
    std::string text, caption;
    int kind;
};

// A test fills in the answers before the run and reads the records afterwards. With nothing set,
// the welcome is declined, message boxes return BUTTON_NONE, and input succeeds with an empty
// text.
class FakeUi : public SetupUi {
public:
    bool welcome(std::string& directory) override {
        // An empty answer stands for giving up, and the caller's directory is left as it was.
        if (welcome_answer.empty()) return false;
        directory = welcome_answer;
        return true;
    }
    void open_progress() override { progress_open = true; }
    // The edit belongs to this object, so its text can still be read after close_progress.
    EditControl* progress_edit() override { return &edit; }
    void close_progress() override { progress_open = false; }
    int message_box(const char* text, const char* caption, int kind) override {
        // Recorded before the script is consulted, so a box shown after the buttons run out still
        // counts.
        boxes.push_back({text, caption, kind});
        if (buttons.empty()) return BUTTON_NONE;
        const int b = buttons.front();
        buttons.pop_front();
        return b;
    }
    bool input(std::string& answer) override {
        // Refused requests are counted too.
        ++inputs;
        if (!input_ok) return false;
        answer = input_text;
        return true;
    }
    void done(const char* headline, const std::string& detail) override {
        done_headline = headline;
        done_detail = detail;
    }

    std::string welcome_answer;
    bool progress_open = false;
    RecordingEdit edit;
    std::vector<ShownBox> boxes;
    std::deque<int> buttons;
    bool input_ok = true;
    std::string input_text;
    int inputs = 0;
    std::string done_headline, done_detail;
};
