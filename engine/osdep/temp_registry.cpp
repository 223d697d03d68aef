#include "osdep/temp_registry.h"

#include <csignal>
#include <cstring>

#include "osdep/fs_ops.h"
#include "osdep/platform.h"

namespace {

constexpr int TEMP_SLOTS = 16;

// A slot is filled before it is marked used, and unmarked before it is
// reused, so that a handler running in between sees either nothing or a
// complete name.
struct Slot {
    char path[PATH_BUF];
    volatile std::sig_atomic_t used;
};
Slot slots[TEMP_SLOTS];

}  // namespace

bool temp_register(const char* path) {
    if (!path || !*path || std::strlen(path) >= PATH_BUF) return false;
    for (Slot& s : slots)
        if (s.used && std::strcmp(s.path, path) == 0) return true;
    for (Slot& s : slots) {
        if (s.used) continue;
        std::memcpy(s.path, path, std::strlen(path) + 1);
        s.used = 1;
        return true;
    }
    return false;
}

void temp_unregister(const char* path) {
    if (!path) return;
    for (Slot& s : slots)
        if (s.used && std::strcmp(s.path, path) == 0) s.used = 0;
}

void remove_registered_temps() {
    for (Slot& s : slots) {
        if (!s.used) continue;
        remove_file(s.path);
        s.used = 0;
    }
}
