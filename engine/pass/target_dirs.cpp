#include "pass/target_dirs.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/engine_state.h"
#include "osdep/paths.h"
#include "pass/extract_observer.h"
#include "pass/path_qualify.h"

namespace {

// Enough for the directories of any ordinary tree; past it they are
// forgotten and found again.
constexpr size_t KNOWN_MOST = 4096;
// Names met before the run forgets them, and with them which directories it
// made (16 MB of hashes at most).
constexpr size_t NAMES_MOST = size_t{1} << 20;

// The length of path's directory part without its last separators; 0 for
// none (the current directory).
size_t directory_end(const char* path) {
    size_t n = std::strlen(path);
    while (n > 0 && !is_path_separator(path[n - 1])) --n;
    while (n > 1 && is_path_separator(path[n - 1])) --n;
    return n == 1 && is_path_separator(path[0]) ? 0 : n;
}

bool known(const char* path, size_t length) {
    return known_directories.count(std::string(path, length)) != 0;
}

}  // namespace

int build_target_dirs(const char* path) {
    const size_t end = directory_end(path);
    if (end == 0 || known(path, end)) return 0;
    // The nearest directory on the way that is known: everything up to it is.
    size_t known_length = 0;
    for (size_t k = end - 1; k > 0; --k) {
        if (is_path_separator(path[k]) && !is_path_separator(path[k - 1]) && known(path, k)) {
            known_length = k;
            break;
        }
    }
    size_t made_from = SIZE_MAX;
    if (build_path_dirs(path, known_length, &made_from) != 0) return 1;
    if (known_directories.size() >= KNOWN_MOST) known_directories.clear();
    const bool observed = made_from != SIZE_MAX && extraction_observed();
    const auto note = [&](size_t k) {
        const bool made = k >= made_from;
        const auto at = known_directories.emplace(std::string(path, k), made).first;
        if (made && observed) tell_directory_made(at->first.c_str());
    };
    for (size_t k = known_length + 1; k < end; ++k)
        if (is_path_separator(path[k]) && !is_path_separator(path[k - 1])) note(k);
    note(end);
    return 0;
}

bool claim_target_name(const char* path) {
    if (names_met.size() >= NAMES_MOST) {
        // The names met are forgotten: so must be what the run made, for
        // a name in its directories may be taken now.
        names_met.clear();
        known_directories.clear();
    }
    if (!names_met.insert(path)) return false;
    // Only a plain spelling is judged: one separator between names.
    for (const char* p = path; *p; ++p)
        if (is_path_separator(p[0]) && (is_path_separator(p[1]) || p[1] == '\0')) return false;
    const size_t end = directory_end(path);
    if (end == 0) return false;
    const auto dir = known_directories.find(std::string(path, end));
    return dir != known_directories.end() && dir->second && known_directories.count(std::string(path)) == 0;
}

void forget_target_dirs() { known_directories.clear(); }
