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
    // A question that takes an answer for all offers it, so that a
    // reinstall is not one box per file.
    if (yes_no && (flags & (ASK_ALL | ASK_FORALL))) kind = BOX_YESNO_ALL;
    // Cancel joins whichever buttons the question has.
    if (flags & ASK_CANCEL) kind = yes_no ? BOX_YESNOCANCEL : BOX_OKCANCEL;
    if (flags & ASK_NOTICE) kind |= BOX_ICON_WARNING;
    return kind;
}

int SetupHost::ask(const char* caption, const char* text, int flags, char* answer) {
    if (answer) answer[0] = answer[1] = answer[2] = '\0';
    // The engine's error reports come as notices.
    if (flags & ASK_NOTICE) ++errors_;
    // The bare cancel question follows an archive that would not open (or a
    // header that would not read): one retry is offered, a second failure
    // is final rather than the same question for ever.
    const bool bare_cancel = (flags & ASK_CANCEL) && !(flags & ASK_YESNO) && (!text || !*text);
    if (bare_cancel && ++retries_ > RETRIES_OFFERED) {
        cancelled_ = true;
        if (answer) answer[0] = '.';
        return 0;
    }
    const int button = show_box(owner_, text, caption, box_kind(flags));
    char reply = '\0';
    if ((flags & ASK_YESNO) && button == BUTTON_YES) reply = 'y';
    if ((flags & ASK_YESNO) && button == BUTTON_NO) reply = 'n';
    // "Y" and "N" where the engine takes them; "a" where it takes yes for
    // all alone.
    if ((flags & ASK_YESNO) && button == BUTTON_YES_ALL) reply = (flags & ASK_FORALL) ? 'Y' : 'a';
    if ((flags & ASK_YESNO) && button == BUTTON_NO_ALL) reply = (flags & ASK_FORALL) ? 'N' : 'n';
    if ((flags & ASK_CANCEL) && button == BUTTON_CANCEL) {
        reply = '.';
        cancelled_ = true;
    }
    if (answer) answer[0] = reply;
    return 0;
}
