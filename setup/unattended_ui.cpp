/*
 * Answers the setup dialogs without waiting for anyone and writes their texts to a log stream. The
 * stream may be null, in which case the answers are the same and nothing is written. It is flushed
 * after boxes, at the end of progress and on destruction, but not closed here.
 */
#include "unattended_ui.h"

#include "message_box.h"

namespace {
constexpr char CARRIAGE_RETURN = 13;

// Names from an archive must not drive a terminal the log is shown on.
void put_safe(FILE* out, const std::string& text) {
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // A tab becomes "?" here too; only the new line passes.
        std::fputc((u < 0x20 && c != '\n') || u == 0x7f ? '?' : c, out);
    }
}
}  // namespace

class UnattendedUi::Log : public EditControl {
public:
    explicit Log(FILE* out) : out_(out) {}
    void send_char(char c) override {
        if (!out_) return;
        if (c == CARRIAGE_RETURN) {
            std::fputc('\n', out_);
            return;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        // Even "\n" becomes "?", since the stream marks its line ends with carriage returns.
        std::fputc(u < 0x20 || u == 0x7f ? '?' : c, out_);
    }
    void skip_columns(int) override {
        if (out_) std::fputc(' ', out_);
    }

private:
    FILE* out_;
};

UnattendedUi::UnattendedUi(FILE* log) : log_(log) {}
UnattendedUi::~UnattendedUi() {
    if (log_) std::fflush(log_);
}

// The directory must come in already filled. An empty one gives false, the same result as Exit.
bool UnattendedUi::welcome(std::string& directory) { return !directory.empty(); }

// Created even without a log stream, so progress_edit is not null during progress and the
// characters are dropped in send_char.
void UnattendedUi::open_progress() { edit_ = std::make_unique<Log>(log_); }

EditControl* UnattendedUi::progress_edit() { return edit_.get(); }

void UnattendedUi::close_progress() {
    if (log_) std::fflush(log_);
    edit_.reset();
}

int UnattendedUi::message_box(const char* text, const char* caption, int kind) {
    if (log_) {
        put_safe(log_, std::string(caption) + ": " + text + "\n");
        std::fflush(log_);
    }
    // Boxes that offer Cancel are answered with it, so nothing is agreed to on the user's behalf.
    switch (kind & BOX_BUTTONS_MASK) {
        case BOX_OK: return BUTTON_OK;
        case BOX_OKCANCEL:
        case BOX_YESNOCANCEL: return BUTTON_CANCEL;
        default:
            // No button: the engine takes its own default answer.
            return BUTTON_NONE;
    }
}

bool UnattendedUi::input(std::string& answer) {
    answer.clear();
    return false;
}

void UnattendedUi::done(const char* headline, const std::string& detail) {
    if (!log_) return;
    put_safe(log_, std::string(headline) + "\n" + detail + "\n");
    std::fflush(log_);
}
