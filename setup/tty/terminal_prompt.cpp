/*
 * Turns typed lines into button choices for the terminal dialogs. choose_button prints the labels
 * with their key letters in brackets, reads a line, trims and lowers it, and compares it with each
 * button's key letter and whole label. Anything else brings the question up again, while the end
 * of input or a noted interrupt yields the caller's at_end value.
 */
#include "terminal_prompt.h"

#include <cctype>
#include <cstring>

#include "osdep/temp_registry.h"

namespace {

char key_letter(const char* label) {
    const char* amp = std::strchr(label, '&');
    const char key = (amp && amp[1]) ? amp[1] : label[0];
    return static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
}

// "Yes to &all" becomes "yes to all", the form in which a typed answer is compared.
std::string plain_label(const char* label) {
    std::string plain;
    for (const char* p = label; *p; ++p)
        if (*p != '&') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return plain;
}

std::string lowered(const std::string& s) {
    std::string out;
    for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

}  // namespace

bool read_terminal_line(FILE* in, std::string& line) {
    line.clear();
    int c;
    // Tells an empty line from the end of input: "\n" alone gives true with an empty line, and a
    // last line without its "\n" still counts.
    bool any = false;
    // An interrupt noted while the question waits ends the input: the
    // program is on its way out, and no answer is to be waited for.
    while (!interrupt_noted() && (c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

std::string button_prompt_label(const char* label) {
    std::string out;
    const char* amp = std::strchr(label, '&');
    // Falls back on the first letter in the same cases as key_letter, so the bracketed letter is
    // the one choose_button accepts.
    if (!amp || !amp[1]) {
        // An empty label has no first letter, and label + 1 would point past its terminator.
        if (!*label) return out;
        out = std::string("[") + label[0] + "]" + (label + 1);
        return out;
    }
    out.append(label, amp);
    out += std::string("[") + amp[1] + "]";
    out += amp + 2;
    return out;
}

int choose_button(FILE* in, FILE* out, const std::vector<PromptButton>& buttons, int fallback, int at_end) {
    for (;;) {
        for (size_t i = 0; i < buttons.size(); ++i)
            std::fprintf(out, "%s%s", i ? "  " : "", button_prompt_label(buttons[i].label).c_str());
        std::fputs(" ? ", out);
        std::fflush(out);
        std::string line;
        if (!read_terminal_line(in, line)) {
            std::fputs("\n", out);
            return at_end;
        }
        const std::string answer = lowered(trimmed(line));
        // With fallback -1 an empty answer matches no button that has a label, so the question is
        // asked again.
        if (answer.empty() && fallback != -1) return fallback;
        for (const PromptButton& b : buttons) {
            if (answer.size() == 1 && answer[0] == key_letter(b.label)) return b.result;
            if (answer == plain_label(b.label)) return b.result;
        }
    }
}

std::string terminal_safe(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Compared as unsigned: where char is signed, the bytes of a UTF-8 name would be negative,
        // fall below 0x20 and turn into "?".
        if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7f) c = '?';
    }
    return out;
}
