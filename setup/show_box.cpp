#include "show_box.h"

#include "message_box.h"
#include "setup_ui.h"

std::string box_text(const char* text) {
    std::string shown = text ? text : "";
    // Engine reports end in ".\n"; a box needs no final line break.
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    if (shown.empty()) shown = "Continue ?";
    return shown;
}

int show_box(SetupUi* owner, const char* text, const char* caption, int kind) {
    if (!owner) return BUTTON_NONE;
    const std::string shown = box_text(text);
    return owner->message_box(shown.c_str(), caption ? caption : "", kind);
}
