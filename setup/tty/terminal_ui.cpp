/*
 * Carries out the setup dialogs as printed text and typed lines on the two streams it is given,
 * which it does not close. Message boxes and the welcome buttons go through choose_button, which
 * needs a result for an empty answer and one for the end of input. The progress log exists from
 * open_progress to close_progress, and both progress_edit and progress depend on it. Output is
 * flushed before each wait for an answer, so the question is visible.
 */
#include "terminal_ui.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "message_box.h"
#include "product_info.h"
#include "setup_texts.h"
#include "terminal_prompt.h"

namespace {
// Results for choose_button. Continue also serves as its fallback, so it must not be -1, which
// there means no fallback.
constexpr int WELCOME_CONTINUE = 1;
constexpr int WELCOME_EXIT = 2;
constexpr char CARRIAGE_RETURN = 13;
}  // namespace

// The progress dialog's edit control: the character stream straight onto the
// terminal, a carriage return ending the line.
class TerminalUi::Log : public EditControl {
public:
    explicit Log(FILE* out) : out_(out) {}
    void send_char(char c) override {
        if (c == CARRIAGE_RETURN) {
            std::fputc('\n', out_);
            std::fflush(out_);
            return;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        // Line ends come from carriage returns alone, so a "\n" in the stream is shown as "?" like
        // other control characters. A tab passes.
        std::fputc((u < 0x20 && c != '\t') || u == 0x7f ? '?' : c, out_);
    }
    // A tab leaves a gap in the log; here it is one space, so that a name
    // and what follows it stay apart.
    void skip_columns(int) override { std::fputc(' ', out_); }

private:
    FILE* out_;
};

TerminalUi::TerminalUi(FILE* in, FILE* out) : in_(in), out_(out) {}
TerminalUi::~TerminalUi() = default;

std::string terminal_directory(const std::string& typed, const std::string& home,
                               const std::string& current) {
    // With home "/home/u" and current "/tmp", "~/v" gives "/home/u/v" and "v" gives "/tmp/v".
    // "~bob" is not expanded and becomes "/tmp/~bob".
    std::string path = typed;
    // As a shell would read it: "~" is the home directory.
    if (!home.empty() && (path == "~" || path.compare(0, 2, "~/") == 0)) path = home + path.substr(1);
    // When current is unknown (empty), a relative path stays as typed. The root directory already
    // ends in "/", so no second one is added.
    if (!path.empty() && path[0] != '/' && !current.empty())
        path = current + (current.back() == '/' ? "" : "/") + path;
    return path;
}

bool TerminalUi::welcome(std::string& directory) {
    const ProductTexts& t = product_texts();
    std::fprintf(out_, "%s\n\n%s\n\n%s\n", t.caption.c_str(), t.welcome.c_str(), t.select.c_str());
    // directory is written only when Continue is accepted with a path. After Exit or the end of
    // input the caller's value is unchanged.
    const std::string offered = directory;
    if (!offered.empty()) std::fprintf(out_, "(Enter takes %s)\n", terminal_safe(offered).c_str());
    const std::vector<PromptButton> buttons = {{CONTINUE_LABEL, WELCOME_CONTINUE},
                                               {EXIT_LABEL, WELCOME_EXIT}};
    for (;;) {
        std::fprintf(out_, "%s ", PATH_LABEL);
        std::fflush(out_);
        std::string path;
        if (!read_terminal_line(in_, path)) {
            std::fputs("\n", out_);
            return false;
        }
        if (path.empty()) path = offered;
        // Enter at the buttons is the default button, Continue.
        const int button = choose_button(in_, out_, buttons, WELCOME_CONTINUE, WELCOME_EXIT);
        if (button == WELCOME_EXIT) return false;
        // Continue with an empty path does nothing: the path is asked again.
        if (!path.empty()) {
            const char* home = std::getenv("HOME");
            std::error_code ec;
            // The overload with an error code gives an empty path on failure instead of throwing,
            // and terminal_directory then leaves a relative path alone.
            const std::string current = std::filesystem::current_path(ec).string();
            directory = terminal_directory(path, home ? home : "", current);
            return true;
        }
    }
}

void TerminalUi::open_progress() {
    log_ = std::make_unique<Log>(out_);
    // Each run counts from 0 again, so the first line appears only once 10 percent is reached.
    shown_percent_ = 0;
    std::fputs("\n", out_);
}

EditControl* TerminalUi::progress_edit() { return log_.get(); }

void TerminalUi::progress(uint64_t done, uint64_t total) {
    if (total == 0 || !log_) return;
    // Capped at 100 when done passes total. Otherwise the division rounds down: 1 of 3 bytes gives
    // 33.
    const int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
    // A line at each tenth, so that the log stays the log.
    if (percent / 10 == shown_percent_ / 10) return;
    // Kept only when a line is printed. After 12 is shown, 19 falls in the same tenth and prints
    // nothing, while 35 prints "[ 35%]" without lines for the tenths skipped.
    shown_percent_ = percent;
    std::fprintf(out_, "[%3d%%]\n", percent);
    std::fflush(out_);
}

void TerminalUi::close_progress() {
    std::fflush(out_);
    // Destroys the edit control, so a pointer taken from progress_edit must not be used after
    // this.
    log_.reset();
}

int TerminalUi::message_box(const char* text, const char* caption, int kind) {
    std::fprintf(out_, "\n%s: %s\n", terminal_safe(caption).c_str(), terminal_safe(text).c_str());
    std::vector<PromptButton> buttons;
    int fallback = -1;
    // Stays in force for both Yes/No kinds: the end of input presses no button there.
    int at_end = BUTTON_NONE;
    // The mask keeps only the bits that choose the buttons; the rest of kind has no effect here.
    switch (kind & BOX_BUTTONS_MASK) {
        case BOX_YESNO_ALL:
            buttons = {{"&Yes", BUTTON_YES},
                       {"Yes to &all", BUTTON_YES_ALL},
                       {"&No", BUTTON_NO},
                       {"No to a&ll", BUTTON_NO_ALL}};
            fallback = BUTTON_NONE;
            break;
        case BOX_YESNO:
            // An empty answer presses no button: the engine's own default holds.
            buttons = {{"&Yes", BUTTON_YES}, {"&No", BUTTON_NO}};
            fallback = BUTTON_NONE;
            break;
        case BOX_YESNOCANCEL:
            // fallback is left at -1, so an empty answer asks again and a choice must be typed.
            // Only the end of input cancels by itself.
            buttons = {{"&Yes", BUTTON_YES}, {"&No", BUTTON_NO}, {CANCEL_LABEL, BUTTON_CANCEL}};
            at_end = BUTTON_CANCEL;
            break;
        case BOX_OKCANCEL:
            buttons = {{OK_LABEL, BUTTON_OK}, {CANCEL_LABEL, BUTTON_CANCEL}};
            fallback = BUTTON_OK;
            at_end = BUTTON_CANCEL;
            break;
        default:
            buttons = {{OK_LABEL, BUTTON_OK}};
            fallback = BUTTON_OK;
            at_end = BUTTON_OK;
            break;
    }
    return choose_button(in_, out_, buttons, fallback, at_end);
}

bool TerminalUi::input(std::string& answer) {
    std::fprintf(out_, "%s: ", INPUT_CAPTION);
    std::fflush(out_);
    if (!read_terminal_line(in_, answer)) {
        answer.clear();
        return false;
    }
    // An empty line is an answer too: it returns true with empty text.
    return true;
}

void TerminalUi::done(const char* headline, const std::string& detail) {
    std::fprintf(out_, "\n%s\n%s\n", terminal_safe(headline).c_str(), terminal_safe(detail).c_str());
    std::fflush(out_);
}
