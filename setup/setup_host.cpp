#include "setup_host.h"

#include <cstring>

#include "core/console.h"
#include "message_box.h"
#include "show_box.h"

SetupHost::SetupHost(SetupUi* owner) : owner_(owner) {}

int SetupHost::release() {
    if (--refs_ > 0) return refs_;
    delete this;
    return 0;
}

int SetupHost::error_box(const char* caption, const char* text) {
    ++errors_;
    show_box(owner_, text, caption, BOX_OK | BOX_ICON_ERROR);
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

int SetupHost::print(const char* text) {
    if (!text || !*text) return static_cast<int>(line_buf_.size());
    line_buf_ += text;
    // The console shows whole lines only: a piece without its line end waits.
    if (line_buf_.back() == '\n') {
        con_printf("%s", line_buf_.c_str());
        line_buf_.clear();
    }
    return static_cast<int>(line_buf_.size());
}

int SetupHost::box_kind(int flags) {
    const bool yes_no = (flags & ASK_YESNO) != 0;
    int kind = yes_no ? BOX_YESNO : BOX_OK;
    // Cancel joins whichever buttons the question has.
    if (flags & ASK_CANCEL) kind = yes_no ? BOX_YESNOCANCEL : BOX_OKCANCEL;
    if (flags & ASK_NOTICE) kind |= BOX_ICON_WARNING;
    return kind;
}

int SetupHost::ask(const char* caption, const char* text, int flags, char* answer) {
    if (answer) answer[0] = answer[1] = answer[2] = '\0';
    // The engine's error reports come as notices.
    if (flags & ASK_NOTICE) ++errors_;
    const int button = show_box(owner_, text, caption, box_kind(flags));
    char reply = '\0';
    if ((flags & ASK_YESNO) && button == BUTTON_YES) reply = 'y';
    if ((flags & ASK_YESNO) && button == BUTTON_NO) reply = 'n';
    if ((flags & ASK_CANCEL) && button == BUTTON_CANCEL) {
        reply = '.';
        cancelled_ = true;
    }
    if (answer) answer[0] = reply;
    return 0;
}
