#include "osdep/fs_ops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
int result(int r) { return r == 0 ? 0 : (errno ? errno : EIO); }
}  // namespace

int make_directory(const char* path) { return result(::mkdir(path, 0777)); }
int remove_directory(const char* path) { return result(::rmdir(path)); }
int remove_file(const char* path) { return result(::unlink(path)); }
