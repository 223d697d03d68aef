/*
 * Reports the process's working directory, or the absolute form of another one, found by entering
 * it and asking the system where it is. Both answers leave through copy_out, which gives 0 or
 * QUALIFY_TOO_LONG, while a failed system call gives -1.
 */
#include "osdep/current_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {
// Holds the directory the process was in and goes back there on leaving.
class ReturnHere {
public:
    ReturnHere() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~ReturnHere() {
        if (fd_ >= 0) {
            if (::fchdir(fd_) != 0) {
                // Nothing better can be done: the old directory is gone.
            }
            ::close(fd_);
        }
    }
    bool ok() const { return fd_ >= 0; }
    ReturnHere(const ReturnHere&) = delete;
    ReturnHere& operator=(const ReturnHere&) = delete;

private:
    int fd_;
};

int copy_out(const char* text, char* dest, size_t cap) {
    size_t n = std::strlen(text);
    // The terminating zero counts: a text of 4 characters needs a cap of 5. When it does not fit,
    // dest stays untouched.
    if (n + 1 > cap) return QUALIFY_TOO_LONG;
    std::memcpy(dest, text, n + 1);
    return 0;
}
}  // namespace

int current_directory(char* dest, size_t cap) {
    std::vector<char> buf(4096);
    if (!::getcwd(buf.data(), buf.size())) return -1;
    return copy_out(buf.data(), dest, cap);
}

int enter_and_qualify(const char* directory, char* dest, size_t cap) {
    // Must come before the chdir, as it opens the directory to go back to.
    ReturnHere back;
    if (!back.ok()) return -1;
    if (::chdir(directory) != 0) return -1;
    std::vector<char> buf(4096);
    if (!::getcwd(buf.data(), buf.size())) return -1;
    return copy_out(buf.data(), dest, cap);
}

int current_drive() { return 0; }
