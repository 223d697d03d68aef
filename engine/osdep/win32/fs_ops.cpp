#include "osdep/fs_ops.h"

#include <direct.h>
#include <io.h>
#include <stdio.h>

#include <cerrno>

#include "osdep/temp_registry.h"

namespace {
int result(int r) { return r == 0 ? 0 : (errno ? errno : EIO); }
}  // namespace

int make_directory(const char* path) { return result(::_mkdir(path)); }
int remove_directory(const char* path) { return result(::_rmdir(path)); }
int remove_file(const char* path) {
    const int r = result(::remove(path));
    // Gone, or never to be removed by us again.
    temp_unregister(path);
    return r;
}
