#include "osdep/fs_ops.h"

#include <direct.h>
#include <io.h>
#include <stdio.h>

#include <cerrno>

namespace {
int result(int r) { return r == 0 ? 0 : (errno ? errno : EIO); }
}  // namespace

int make_directory(const char* path) { return result(::_mkdir(path)); }
int remove_directory(const char* path) { return result(::_rmdir(path)); }
int remove_file(const char* path) { return result(::remove(path)); }
