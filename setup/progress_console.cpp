/*
 * Splits the engine's text into control characters and runs of plain ones, and feeds the edit
 * control while counting lines and columns. write keeps the column between calls, so a line may
 * arrive in pieces. With no edit control the counting goes on and nothing is sent. read_line asks
 * through the SetupUi, then uses write to begin a new line.
 */
#include "progress_console.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "setup_ui.h"

namespace {
constexpr char CARRIAGE_RETURN = 13;
constexpr size_t ANSWER_MAX = 255;

bool is_console_control(char c) { return c == '\n' || c == '\t' || c == '\b'; }
}  // namespace

ProgressConsole::ProgressConsole(SetupUi& ui, int32_t l, int32_t r)
    : left(l), right(std::max(l, r)), edit(ui.progress_edit()), ui_(ui) {
    column = left;
}

void ProgressConsole::send(char c) {
    if (edit) edit->send_char(c);
}

int ProgressConsole::write(const char* text) {
    if (!text) return 0;
    // The margins may have moved since the last call.
    if (column < left) column = left;
    while (*text) {
        switch (*text) {
            case '\n':
                ++text;
                column = left;
                ++line;
                new_line();
                send(CARRIAGE_RETURN);
                continue;
            case '\t': {
                ++text;
                const int32_t offset = column - left;
                const int32_t stop = offset / TAB_WIDTH * TAB_WIDTH + TAB_WIDTH;
                const int32_t before = column;
                // Capped one past the right margin, which makes the check below begin a new line.
                // With margins 0 and 76, a tab at column 75 has its stop at 80 but goes to 77.
                column = left + std::min(stop, right - left + 1);
                if (edit && column > before) edit->skip_columns(column - before);
                break;
            }
            case '\b':
                ++text;
                if (column > left) {
                    --column;
                    send(' ');
                }
                break;
            default: break;
        }
        // If right was lowered below column, the difference would be negative and turn into a huge
        // size_t, hence the test.
        const size_t room = column <= right ? static_cast<size_t>(right - column + 1) : 0;
        const size_t n = std::min(room, std::strlen(text));
        size_t sent = 0;
        while (sent < n && !is_console_control(text[sent])) send(text[sent++]);
        text += sent;
        column += static_cast<int32_t>(sent);
        if (column > right) {
            // The edit control wraps its own text: nothing is sent.
            column = left;
            ++line;
            new_line();
        }
    }
    return 0;
}

char* ProgressConsole::read_line(char* answer) {
    answer[0] = '\0';
    std::string typed;
    if (ui_.input(typed)) {
        // answer must hold 256 bytes, ANSWER_MAX and the terminator; longer input is cut.
        const size_t n = std::min(typed.size(), ANSWER_MAX);
        std::memcpy(answer, typed.data(), n);
        answer[n] = '\0';
    }
    write("\n");
    return answer;
}
