#include "osdep/temp_registry.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "osdep/fs_ops.h"
#include "osdep/name_key.h"
#include "osdep/paths.h"
#include "osdep/platform.h"

namespace {

// Every new target being decoded holds one, and the members handed out
// ahead (up to 16 for each of 8 workers) are decoded at once.
constexpr int TEMP_SLOTS = 256;

// A slot is filled before it is marked used, and unmarked before it is
// reused, so that a handler running in between sees either nothing or a
// complete name.
struct Slot {
    char path[PATH_BUF];
    volatile std::sig_atomic_t used;
};
Slot slots[TEMP_SLOTS];
// Slots from here on are all free: a new target is registered and let go
// for every file extracted, and most runs hold only a few at a time.
int slots_reached = 0;

// The run's files by whole path and by last part, under the platform's
// rule for names; the last parts let a walk pass over all other names
// without working out where they lie. Apart from the slots: never touched
// by a signal handler, and workers may register too.
struct History {
    std::mutex lock;
    std::set<std::string> paths;
    std::set<std::string> last_parts;
};
History& history() {
    static History h;
    return h;
}

std::string last_part(const char* path) {
    const char* last = path;
    for (const char* c = path; *c; ++c)
        if (is_path_separator(static_cast<unsigned char>(*c))) last = c + 1;
    return file_name_key(last);
}

std::string whole_path(const char* path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) p = path;
    return file_name_key(p.lexically_normal().string());
}

}  // namespace

void note_made_by_this_run(const char* path) {
    std::string part = last_part(path);
    std::string whole = whole_path(path);
    History& h = history();
    std::lock_guard<std::mutex> held(h.lock);
    h.last_parts.insert(std::move(part));
    h.paths.insert(std::move(whole));
}

void forget_made_by_this_run(const char* path) {
    const std::string whole = whole_path(path);
    History& h = history();
    std::lock_guard<std::mutex> held(h.lock);
    h.paths.erase(whole);
}

bool made_by_this_run(const char* path) {
    if (!path || !*path) return false;
    History& h = history();
    const std::string part = last_part(path);
    {
        std::lock_guard<std::mutex> held(h.lock);
        if (h.last_parts.count(part) == 0) return false;
    }
    const std::string whole = whole_path(path);
    std::lock_guard<std::mutex> held(h.lock);
    return h.paths.count(whole) != 0;
}

void forget_temp_history() {
    History& h = history();
    std::lock_guard<std::mutex> held(h.lock);
    h.paths.clear();
    h.last_parts.clear();
}

bool temp_register(const char* path) {
    if (!path || !*path || std::strlen(path) >= PATH_BUF) return false;
    Slot* free_slot = nullptr;
    for (int i = 0; i < slots_reached; ++i) {
        Slot& s = slots[i];
        if (!s.used) {
            if (!free_slot) free_slot = &s;
        } else if (std::strcmp(s.path, path) == 0) {
            return true;
        }
    }
    if (!free_slot) {
        if (slots_reached == TEMP_SLOTS) return false;
        free_slot = &slots[slots_reached++];
    }
    std::memcpy(free_slot->path, path, std::strlen(path) + 1);
    free_slot->used = 1;
    return true;
}

void temp_unregister(const char* path) {
    if (!path) return;
    for (int i = 0; i < slots_reached; ++i)
        if (slots[i].used && std::strcmp(slots[i].path, path) == 0) slots[i].used = 0;
    while (slots_reached > 0 && !slots[slots_reached - 1].used) --slots_reached;
}

void remove_registered_temps() {
    for (Slot& s : slots) {
        if (!s.used) continue;
        remove_file(s.path);
        s.used = 0;
    }
}
