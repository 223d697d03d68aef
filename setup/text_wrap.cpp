#include "text_wrap.h"

#include <vector>

namespace {

bool breaks_after(char c) { return c == ' ' || c == '/' || c == '\\'; }

std::string trimmed_end(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void wrap_paragraph(const std::string& p, const std::function<bool(const std::string&)>& fits,
                    std::vector<std::string>& lines) {
    std::string line;
    size_t i = 0;
    while (i < p.size()) {
        size_t j = i + 1;
        while (j < p.size() && !breaks_after(p[j - 1])) ++j;
        const std::string token = p.substr(i, j - i);
        if (fits(trimmed_end(line + token))) {
            line += token;
            i = j;
            continue;
        }
        if (!trimmed_end(line).empty()) {
            lines.push_back(trimmed_end(line));
            line.clear();
            // A line never starts with the space that ended the last.
            while (i < p.size() && p[i] == ' ') ++i;
            continue;
        }
        // One run wider than the line: as much of it as fits, at least one
        // character, so that the loop always moves on.
        size_t k = 1;
        while (k < token.size() && fits(token.substr(0, k + 1))) ++k;
        lines.push_back(token.substr(0, k));
        i += k;
    }
    lines.push_back(trimmed_end(line));
}

}  // namespace

std::string wrap_text(const std::string& text, const std::function<bool(const std::string&)>& fits) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        wrap_paragraph(text.substr(start, end == std::string::npos ? std::string::npos : end - start), fits,
                       lines);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string out;
    for (size_t n = 0; n < lines.size(); ++n) {
        if (n) out += '\n';
        out += lines[n];
    }
    return out;
}
