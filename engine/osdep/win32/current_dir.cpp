/*
 * Reports the process's current directory and drive, and finds a directory's full name by entering
 * it and asking where the process then is. The current directory belongs to the whole process, so
 * a guard object goes back to the starting place on every return, failures included.
 */
#include "osdep/current_dir.h"

#include <direct.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace {
int copy_out(const char* text, char* dest, size_t cap) {
    size_t n = std::strlen(text);
    if (n + 1 > cap) return QUALIFY_TOO_LONG;
    std::memcpy(dest, text, n + 1);
    return 0;
}

// Goes back to the directory (and its drive) the process was in.
class ReturnHere {
public:
    // When the starting place cannot be read, the destructor moves nothing and enter_and_qualify
    // gives up before it has changed anything.
    ReturnHere() : ok_(::_getcwd(where_, sizeof where_) != nullptr) {}
    ~ReturnHere() {
        if (ok_) {
            // _chdrive counts drives from 1 for A, so "c:" gives 'C' - 'A' + 1 = 3.
            if (where_[1] == ':') ::_chdrive(std::toupper(static_cast<unsigned char>(where_[0])) - 'A' + 1);
            ::_chdir(where_);
        }
    }
    bool ok() const { return ok_; }
    ReturnHere(const ReturnHere&) = delete;
    ReturnHere& operator=(const ReturnHere&) = delete;

private:
    char where_[1024];
    bool ok_;
};
}  // namespace

int current_directory(char* dest, size_t cap) {
    std::vector<char> buf(1024);
    if (!::_getcwd(buf.data(), static_cast<int>(buf.size()))) return -1;
    return copy_out(buf.data(), dest, cap);
}

int enter_and_qualify(const char* directory, char* dest, size_t cap) {
    ReturnHere back;
    if (!back.ok()) return -1;
    if (directory[0] && directory[1] == ':') {
        if (::_chdrive(std::toupper(static_cast<unsigned char>(directory[0])) - 'A' + 1) != 0) return -1;
        // What is left is taken relative to the drive just entered: "d:sub" becomes "sub", and a
        // bare "d:" becomes empty, which yields that drive's own current directory.
        directory += 2;
    }
    if (directory[0] && ::_chdir(directory) != 0) return -1;
    std::vector<char> buf(1024);
    if (!::_getcwd(buf.data(), static_cast<int>(buf.size()))) return -1;
    return copy_out(buf.data(), dest, cap);
}

int current_drive() { return ::_getdrive(); }
