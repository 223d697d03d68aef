// The option parser: a permuting scan over a word table with "-" (and on
// Windows "/") as option marks, letter options and quoted long options.
#include "commands/option_parser.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

OptState opt_state;

namespace {

bool is_mark(char c) { return c == '-' || (c == '/' && opt_state.slash_marks); }

// The system error print of an option error: the message, ": " and the
// platform's text for EINVAL, on the standard error stream.
void report_option_error(const char* what, const std::string& name) {
    errno = EINVAL;
    if (!opt_state.opterr) return;
    std::fprintf(stderr, "%s '%s': %s\n", what, name.c_str(), std::strerror(EINVAL));
}

void mark(std::vector<unsigned char>* marks, int index) {
    if (marks) (*marks)[static_cast<size_t>(index)] = 1;
}

// One scan of the words from optind. Without marks it returns at the first
// option (its code), at an error ('?') or where the options end (-1). With
// marks it walks every word, marking options and their arguments, and
// returns -1 at the end or '?' at the first error.
int scan(int count, char** words, const char* options, std::vector<unsigned char>* marks) {
    OptState& s = opt_state;
    while (s.optind < count) {
        if (!s.position) {
            char* word = words[s.optind];
            // A lone "-" is an operand: it names the standard input or output.
            if (!is_mark(word[0]) || word[1] == '\0') {
                if (!marks) break;  // an operand: the options end here
                ++s.optind;
                continue;
            }
            s.position = word + 1;
            if (is_mark(*s.position)) {
                if (s.position[1] == '\0') {
                    // "--" ends the options. It is marked so that it moves
                    // ahead of the operands with the options and is consumed
                    // there, rather than becoming an operand itself.
                    mark(marks, s.optind);
                    ++s.optind;
                    break;
                }
                // "--name": the name is scanned as after a single mark, so
                // that it is matched or reported, never silently dropped.
                ++s.position;
            }
        }
        const char* next = nullptr;
        OptMatch match = opt_match(options, s.position, &next);
        s.option_name = match.name;
        if (!match.found) {
            s.optarg = nullptr;
            report_option_error("Command line option", match.name);
            // Step past the unknown letter, so that a caller that counts the
            // error and asks again goes on with the next option.
            ++s.position;
            if (*s.position == '\0') {
                s.position = nullptr;
                ++s.optind;
            }
            return '?';
        }
        s.last_code = match.code;
        mark(marks, s.optind);
        char* after = s.position + (next - s.position);

        if (match.takes_argument) {
            ++s.optind;
            if (*after == '\0') {
                if (s.optind >= count) {
                    s.optarg = nullptr;
                    s.position = nullptr;
                    report_option_error("Missing argument for option", match.name);
                    return '?';
                }
                s.optarg = words[s.optind];
                mark(marks, s.optind);
                ++s.optind;
            } else {
                if (*after == ':') ++after;
                s.optarg = after;
            }
            s.position = nullptr;
        } else {
            if (*after == '\0') {
                s.position = nullptr;
                ++s.optind;
            } else {
                s.position = after;
            }
            s.optarg = nullptr;
        }
        if (!marks) return match.code;
    }
    s.position = nullptr;
    s.optarg = nullptr;
    return -1;
}

}  // namespace

void opt_reset() {
    opt_state.optind = 1;
    opt_state.optarg = nullptr;
    opt_state.opterr = 1;
    opt_state.permuted = 0;
    // A parse abandoned in the middle of a word must not leave a pointer into
    // the previous word table behind.
    opt_state.position = nullptr;
    opt_state.last_code = 0;
    opt_state.option_name.clear();
    opt_state.slash_marks = OptState().slash_marks;
}

OptMatch opt_match(const char* options, const char* position, const char** next) {
    OptMatch result;
    const char* p = options;
    while (*p) {
        if (*p == '\'') {
            ++p;
            int code = 0;
            if (std::isdigit(static_cast<unsigned char>(*p))) {
                char* end = nullptr;
                long value = std::strtol(p, &end, 0);
                if (value > INT_MAX) value = INT_MAX;
                if (value < INT_MIN) value = INT_MIN;
                code = static_cast<int>(value);
                p = end;
            } else if (*p && *p != '\'') {
                code = static_cast<unsigned char>(*p++);
            }
            if (*p && *p != '\'') ++p;  // the separator after the code
            const char* name = p;
            while (*p && *p != '\'' && *p != ':') ++p;
            size_t length = static_cast<size_t>(p - name);
            bool takes_argument = *p == ':';
            while (*p && *p != '\'') ++p;
            if (*p == '\'') ++p;
            if (length > 0 && std::strncmp(position, name, length) == 0) {
                result.found = true;
                result.code = code;
                result.takes_argument = takes_argument;
                result.name.assign(name, length);
                *next = position + length;
                return result;
            }
            continue;
        }
        char letter = *p++;
        bool takes_argument = *p == ':';
        if (takes_argument) ++p;
        if (letter != ':' && letter == *position) {
            result.found = true;
            result.code = static_cast<unsigned char>(letter);
            result.takes_argument = takes_argument;
            result.name.assign(1, letter);
            *next = position + 1;
            return result;
        }
    }
    result.name.assign(1, *position);
    *next = position + 1;
    return result;
}

void opt_permute(int count, char** words, const std::vector<unsigned char>& marks) {
    int insert = 1;
    for (int j = 1; j < count && static_cast<size_t>(j) < marks.size(); ++j) {
        if (!marks[static_cast<size_t>(j)]) continue;
        if (j > insert) {
            char* moved = words[j];
            for (int k = j; k > insert; --k) words[k] = words[k - 1];
            words[insert] = moved;
        }
        ++insert;
    }
}

int opt_parse(int count, char** words, const char* options) {
    OptState& s = opt_state;
    if (count >= 2 && !s.permuted) {
        std::vector<unsigned char> marks(static_cast<size_t>(count), 0);
        const int opterr = s.opterr;
        s.optind = 1;
        s.position = nullptr;
        int result = scan(count, words, options, &marks);
        if (result != '?') opt_permute(count, words, marks);
        s.permuted = 1;
        s.optind = 1;
        s.optarg = nullptr;
        // The caller's wish to silence errors holds for the whole parse.
        s.opterr = opterr;
        s.position = nullptr;
        if (result == '?') return '?';
    }
    return scan(count, words, options, nullptr);
}
