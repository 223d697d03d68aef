#include "osdep/sibling_temp.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "osdep/file_io.h"
#include "osdep/paths.h"
#include "osdep/process_id.h"

namespace {
constexpr int NAME_TRIES = 1000;
constexpr unsigned NAME_RANGE = 100000;  // five digits
// Each call begins where the one before left off: a run that holds many
// such files at once (the volumes of a large set, renamed only at the end)
// would otherwise find its own names in the way of every try.
std::atomic<unsigned long> calls{0};
}  // namespace

int create_sibling_temp(const char* path, char* out, size_t cap, int mode) {
    size_t dir_len = std::strlen(path);
    while (dir_len > 0 && !is_path_separator(path[dir_len - 1])) --dir_len;
    const unsigned long seed = current_process_id() * 7919ul + calls.fetch_add(1);
    for (int i = 0; i < NAME_TRIES; ++i) {
        const int n =
            std::snprintf(out, cap, "%.*s.qx%05u", static_cast<int>(dir_len), path,
                          static_cast<unsigned>((seed + static_cast<unsigned long>(i)) % NAME_RANGE));
        if (n < 0 || static_cast<size_t>(n) >= cap) {
            errno = ENAMETOOLONG;
            break;
        }
        const int fd = qx_open(out, O_RDWR | O_CREAT | O_EXCL, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    if (cap) out[0] = '\0';
    return -1;
}
