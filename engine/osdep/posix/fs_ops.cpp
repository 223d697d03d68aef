#include "osdep/fs_ops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "osdep/temp_registry.h"

namespace {
int result(int r) { return r == 0 ? 0 : (errno ? errno : EIO); }
}  // namespace

int make_directory(const char* path) { return result(::mkdir(path, 0777)); }
int remove_directory(const char* path) { return result(::rmdir(path)); }
int remove_file(const char* path) {
    const int r = result(::unlink(path));
    // Gone, or never to be removed by us again.
    temp_unregister(path);
    return r;
}
