/*
 * Sets and reads the POSIX side of a file: mode, owner, links, and the user and group names behind
 * the numeric ids. The setters and link calls return 0 or an errno value. Lookups from id to name
 * are cached, those from name to id ask the system each time.
 */
#include "osdep/file_meta.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <vector>

uint32_t current_umask() {
    // The mask can only be read by setting it, so 022 is in force until the next call puts the old
    // one back.
    const mode_t old = ::umask(022);
    ::umask(old);
    return static_cast<uint32_t>(old);
}

int platform_has_posix_meta() { return 1; }

int set_file_mode(const char* path, uint32_t permission_bits) {
    // The mask drops the file type, so a full st_mode will do: 0100644 is applied as 0644.
    return ::chmod(path, static_cast<mode_t>(permission_bits & 07777)) == 0 ? 0 : errno;
}

int set_descriptor_mode(int fd, uint32_t permission_bits) {
    return ::fchmod(fd, static_cast<mode_t>(permission_bits & 07777)) == 0 ? 0 : errno;
}

int set_descriptor_owner(int fd, int64_t uid, int64_t gid) {
    // An id of -1 leaves that owner or group as it is.
    return ::fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid)) == 0 ? 0 : errno;
}

int read_symlink(const char* path, std::string* target) {
    std::vector<char> buf(4096);
    for (;;) {
        const ssize_t n = ::readlink(path, buf.data(), buf.size());
        if (n < 0) return errno;
        // readlink cuts a long target without an error and adds no terminating zero. A count equal
        // to the buffer may therefore be a cut one: 4096 bytes read into 4096 are read again with
        // 8192.
        if (static_cast<size_t>(n) < buf.size()) {
            target->assign(buf.data(), static_cast<size_t>(n));
            return 0;
        }
        buf.resize(buf.size() * 2);
    }
}

int make_symlink(const char* target, const char* path) { return ::symlink(target, path) == 0 ? 0 : errno; }

int make_hard_link(const char* existing, const char* path) {
    // linkat without AT_SYMLINK_FOLLOW links the name itself, never what a
    // link at existing points to.
    return ::linkat(AT_FDCWD, existing, AT_FDCWD, path, 0) == 0 ? 0 : errno;
}

int set_link_time(const char* path, int64_t modification_time) {
    // Zeroed, so the nanoseconds are 0; access and modification time both get the one value given.
    struct timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(modification_time);
    times[1].tv_sec = static_cast<time_t>(modification_time);
    return ::utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int set_owner(const char* path, int64_t uid, int64_t gid, bool link_itself) {
    const int r = link_itself ? ::lchown(path, static_cast<uid_t>(uid), static_cast<gid_t>(gid))
                              : ::chown(path, static_cast<uid_t>(uid), static_cast<gid_t>(gid));
    return r == 0 ? 0 : errno;
}

namespace {

// Names already looked up: a tree has few owners, and each lookup reads the
// system's user or group database afresh.
struct NameCache {
    std::map<int64_t, std::string> names;
    template <typename Lookup>
    const std::string& get(int64_t id, Lookup lookup) {
        auto it = names.find(id);
        if (it != names.end()) return it->second;
        // Keeps the cache at 256 names or fewer by starting afresh. This ends references handed
        // out earlier, so callers copy the name before the next lookup.
        if (names.size() >= 256) names.clear();
        return names.emplace(id, lookup(id)).first->second;
    }
};

}  // namespace

std::string user_name(int64_t uid) {
    static NameCache cache;
    // An id without a name is cached too, as an empty string, and is not looked up again.
    return cache.get(uid, [](int64_t id) -> std::string {
        const struct passwd* p = ::getpwuid(static_cast<uid_t>(id));
        return p && p->pw_name ? p->pw_name : "";
    });
}

std::string group_name(int64_t gid) {
    static NameCache cache;
    return cache.get(gid, [](int64_t id) -> std::string {
        const struct group* g = ::getgrgid(static_cast<gid_t>(id));
        return g && g->gr_name ? g->gr_name : "";
    });
}

bool user_id(const std::string& name, int64_t* uid) {
    const struct passwd* p = name.empty() ? nullptr : ::getpwnam(name.c_str());
    // An empty or unknown name leaves *uid as it was.
    if (!p) return false;
    *uid = static_cast<int64_t>(p->pw_uid);
    return true;
}

bool group_id(const std::string& name, int64_t* gid) {
    const struct group* g = name.empty() ? nullptr : ::getgrnam(name.c_str());
    if (!g) return false;
    *gid = static_cast<int64_t>(g->gr_gid);
    return true;
}

int running_as_root() { return ::geteuid() == 0 ? 1 : 0; }

uint32_t link_status_mode(const char* path) {
    struct stat s;
    // A mode from lstat holds the file type and so is not 0, which leaves 0 free to mean failure.
    return ::lstat(path, &s) == 0 ? static_cast<uint32_t>(s.st_mode) : 0;
}
