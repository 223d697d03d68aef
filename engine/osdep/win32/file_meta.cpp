// Windows keeps none of this the POSIX way: the calls report that they are
// not supported, and the engine passes over what they would have set (hard
// links are made in hard_link.cpp).
#include "osdep/file_meta.h"

#include <sys/stat.h>

#include <cerrno>

uint32_t current_umask() { return 0; }
int platform_has_posix_meta() { return 0; }
int set_file_mode(const char*, uint32_t) { return ENOSYS; }
int read_symlink(const char*, std::string*) { return ENOSYS; }
int make_symlink(const char*, const char*) { return ENOSYS; }
int set_link_time(const char*, int64_t) { return ENOSYS; }
int set_owner(const char*, int64_t, int64_t, bool) { return ENOSYS; }
int set_descriptor_mode(int, uint32_t) { return ENOSYS; }
int set_descriptor_owner(int, int64_t, int64_t) { return ENOSYS; }
std::string user_name(int64_t) { return ""; }
std::string group_name(int64_t) { return ""; }
bool user_id(const std::string&, int64_t*) { return false; }
bool group_id(const std::string&, int64_t*) { return false; }
int running_as_root() { return 0; }
uint32_t link_status_mode(const char* path) {
    struct _stat64 s;
    if (_stat64(path, &s) != 0) return 0;
    return (s.st_mode & _S_IFDIR) ? 0040755u : 0100644u;
}
