// Fuzz target of packed-archive recognition and unpacking (gzip header walk,
// zlib, the compress decoder). No temporary file may stay behind.
#include <dirent.h>

#include <cstdlib>

#include "archive/packed_archive.h"
#include "fuzz_archive_common.h"
#include "osdep/file_io.h"

namespace {
int entries(const char* dir) {
    int n = 0;
    if (DIR* d = opendir(dir)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzz_archive::write_input(data, size);
    char unpacked[256];
    FILE* f = open_archive_file(path.c_str(), "rb", unpacked, sizeof unpacked);
    if (f) {
        std::fclose(f);
        if (unpacked[0]) std::remove(unpacked);
    }
    // Only the input file itself may remain in the private directory.
    if (entries(std::getenv("TEMP")) > 1) std::abort();
    return 0;
}
