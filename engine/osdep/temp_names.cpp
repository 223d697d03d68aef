/*
 * Finds free names in the temporary directory and creates files under them. A name starts from
 * digits of the process number and is counted upwards while something holds it. The two makers of
 * files take that name and create it exclusively, counting on when another process was quicker.
 * They note each name as the run's own before the file exists and take the note back when the
 * creation fails.
 */
#include "osdep/temp_names.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "osdep/file_attrs.h"
#include "osdep/file_io.h"
#include "osdep/paths.h"
#include "osdep/process_id.h"
#include "osdep/temp_registry.h"

namespace {
constexpr size_t COUNTER_DIGITS = 5;
constexpr int COUNTER_LIMIT = 100000;

// A variable that is set but empty counts as unset, so the next one in the order gets its turn.
const char* env_value(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

// The platform's temporary-name step: trailing X characters become digits
// of the process number, so that two runs start from different names.
void fill_template(char* name) {
    size_t len = std::strlen(name);
    size_t x = len;
    while (x > 0 && name[x - 1] == 'X') --x;
    // Digits are laid from the right, lowest first: process 1234 turns "lzzXXXXX" into "lzz01234",
    // and 123456 gives "lzz23456", the higher digits being dropped.
    unsigned long seed = current_process_id();
    for (size_t i = len; i > x; --i) {
        name[i - 1] = static_cast<char>('0' + seed % 10);
        seed /= 10;
    }
}

// The next candidate: the last five characters, read as a number, plus one.
void next_candidate(char* name) {
    size_t len = std::strlen(name);
    if (len < COUNTER_DIGITS) return;
    char* tail = name + len - COUNTER_DIGITS;
    int value = 0;
    bool digits = true;
    for (size_t i = 0; i < COUNTER_DIGITS; ++i) {
        if (tail[i] < '0' || tail[i] > '9') digits = false;
        value = value * 10 + (tail[i] - '0');
    }
    // 99999 is followed by 00000. A tail with anything but digits in it, as from a template
    // without X characters, also goes to 00000, which overwrites those five characters.
    value = digits ? (value + 1) % COUNTER_LIMIT : 0;
    char text[16];
    std::snprintf(text, sizeof text, "%05d", value);
    std::memcpy(tail, text, COUNTER_DIGITS);
}
}  // namespace

int temp_directory(char* dest, size_t cap) {
    const char* dir = env_value("TEMP");
    if (!dir) dir = env_value("TMP");
#ifndef _WIN32
    if (!dir) dir = env_value("TMPDIR");
    if (!dir) dir = "/tmp";
#else
    if (!dir) dir = "\\";
#endif
    size_t n = std::strlen(dir);
    if (n + 1 > cap) return -1;
    std::memcpy(dest, dir, n + 1);
    return 0;
}

int make_temp_name(char* dest, const char* name_template) {
    char name[PATH_BUF];
    if (temp_directory(name) != 0 ||
        join_path(name, name_template ? name_template : TEMP_TEMPLATE_MEMBER) != 0) {
        dest[0] = '\0';
        return -1;
    }
    fill_template(name);
    // After COUNTER_LIMIT steps every number has been found taken, so going on would only repeat
    // them. A name shorter than the counter cannot be advanced at all.
    for (int tries = 0; path_exists(name); ++tries) {
        if (tries >= COUNTER_LIMIT || std::strlen(name) < COUNTER_DIGITS) {
            dest[0] = '\0';
            return -1;
        }
        next_candidate(name);
    }
    std::strcpy(dest, name);
    return 0;
}

// On success the name stays noted, so made_by_this_run still recognises it after the file has
// gone.
int make_unnamed_temp_file(const char* name_template) {
    char path[PATH_BUF];
    if (make_temp_name(path, name_template) != 0) return -1;
    for (int tries = 0; tries < COUNTER_LIMIT; ++tries) {
        note_made_by_this_run(path);
        const int fd = qx_open_exclusive_unnamed(path);
        if (fd >= 0) return fd;
        // Forgetting the name works out its full path and may change errno, which both the test
        // below and the caller depend on.
        const int err = errno;
        forget_made_by_this_run(path);
        errno = err;
        if (errno != EEXIST || std::strlen(path) < COUNTER_DIGITS) break;
        next_candidate(path);
    }
    return -1;
}

int make_temp_file(char* dest, const char* name_template) {
    if (make_temp_name(dest, name_template) != 0) return -1;
    for (int tries = 0; tries < COUNTER_LIMIT; ++tries) {
        note_made_by_this_run(dest);
        int fd = qx_open_exclusive(dest);
        if (fd >= 0) {
            temp_register(dest);
            return fd;
        }
        const int err = errno;
        forget_made_by_this_run(dest);
        errno = err;
        // Someone made the name meanwhile: go on counting. Any other failure
        // (no such directory, no permission) will not mend itself.
        if (errno != EEXIST || std::strlen(dest) < COUNTER_DIGITS) break;
        next_candidate(dest);
    }
    dest[0] = '\0';
    return -1;
}
