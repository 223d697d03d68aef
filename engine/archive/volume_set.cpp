/*
 * Judges from the bytes on disk whether a volume belongs to an existing set, and keeps finished
 * volumes under temporary names until they can be renamed together. hold_volume queues each one in
 * held_volumes, the list the later functions share. Either place_held_volumes or drop_held_volumes
 * then empties it, while held_volume_name searches it by file identity.
 */
#include "archive/volume_set.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/rirazo.h"
#include "archive/tar_file.h"
#include "archive/volume_names.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "osdep/file_identity.h"
#include "osdep/file_io.h"
#include "osdep/fs_ops.h"
#include "osdep/temp_registry.h"

namespace {

// How the trailer of a volume that the next one continues ends: the flags
// 0000, then NUL, CR, LF. The last volume's flags are 0001.
constexpr char GOES_ON[] = "0000\0\r\n";
// Seven bytes: the literal's own closing NUL is not part of the trailer.
constexpr size_t GOES_ON_LEN = sizeof GOES_ON - 1;

struct VolumeLook {
    bool begins_as_archive = false;
    bool goes_on = false;
};

// A file that cannot be opened or is too short leaves both answers false. goes_on is only tested
// after the signature matched, so it implies begins_as_archive.
VolumeLook look_at(const std::string& path) {
    VolumeLook look;
    FILE* f = qx_fopen(path.c_str(), "rb");
    if (!f) return look;
    char head[RIRAZO_SIG_LEN] = {};
    if (std::fread(head, 1, sizeof head, f) == sizeof head) {
        load_signatures();
        for (const char* sig : {sig_primary, sig_alternate})
            if (sig && std::memcmp(head, sig, sizeof head) == 0) look.begins_as_archive = true;
    }
    char tail[GOES_ON_LEN] = {};
    if (look.begins_as_archive && qx_fseek(f, -static_cast<int64_t>(GOES_ON_LEN), SEEK_END) == 0 &&
        std::fread(tail, 1, sizeof tail, f) == sizeof tail)
        look.goes_on = std::memcmp(tail, GOES_ON, GOES_ON_LEN) == 0;
    std::fclose(f);
    return look;
}

}  // namespace

// For number 3, volumes 1 and 2 must both go on, but volume 3 need only begin as an archive, since
// it may be the last.
bool volume_continues_set(const char* base, int32_t number) {
    for (int32_t k = 1; k < number; ++k) {
        std::string path;
        if (!volume_path(base, k, &path) || !look_at(path).goes_on) return false;
    }
    std::string path;
    return volume_path(base, number, &path) && look_at(path).begins_as_archive;
}

void hold_volume(TARFILE* a) {
    HeldVolume held;
    held.temp = a->write_temp;
    held.path = a->path;
    path_identity(a->write_temp, &held.id);
    held_volumes.push_back(held);
    // The list now answers for the temporary file, so the name is cleared only after being copied.
    a->write_temp[0] = '\0';
}

bool place_held_volumes() {
    InterruptsHeld held_interrupts;  // the set takes its names whole
    bool placed = true;
    for (const HeldVolume& held : held_volumes) {
        // After a volume that could not take its name, the rest would only
        // mix two sets: they are dropped.
        const int err = placed ? replace_file(held.temp.c_str(), held.path.c_str()) : -1;
        // Here -1 means not tried: if the second of three volumes fails, the first keeps its new
        // name and the third is removed.
        if (err == -1) {
            remove_file(held.temp.c_str());
        } else if (err != 0) {
            errno = err;
            const int32_t saved = engine_state->error;
            engine_state->error = ERR_ERRNO;
            report_error(held.path.c_str());
            // An error recorded earlier outranks this one.
            engine_state->error = saved == ERR_NONE ? ERR_WRITE : saved;
            remove_file(held.temp.c_str());
            placed = false;
        }
        temp_unregister(held.temp.c_str());
    }
    held_volumes.clear();
    return placed;
}

void drop_held_volumes() {
    for (const HeldVolume& held : held_volumes) {
        remove_file(held.temp.c_str());
        temp_unregister(held.temp.c_str());
    }
    held_volumes.clear();
}

// The returned pointer belongs to the list entry and is valid only until held_volumes changes.
const char* held_volume_name(const char* path) {
    if (held_volumes.empty()) return nullptr;
    FileIdentity id;
    if (path_identity(path, &id) != 0) return nullptr;
    for (const HeldVolume& held : held_volumes)
        if (same_file(held.id, id)) return held.path.c_str();
    return nullptr;
}
