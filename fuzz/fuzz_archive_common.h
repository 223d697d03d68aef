// What the archive fuzz targets share: a quiet console, a private temporary
// directory, and the input written to a file the archive layer can open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "fuzz_engine.h"

namespace fuzz_archive {

// Sets up the engine once and gives the path of the input file.
inline const std::string& input_path() {
    static const std::string path = [] {
        fuzz_engine::quiet_engine();
        char dir[] = "/tmp/qxfuzzXXXXXX";
        std::string d = mkdtemp(dir);
        setenv("TEMP", d.c_str(), 1);
        setenv("TMP", d.c_str(), 1);
        return d + "/input";
    }();
    return path;
}

inline const std::string& write_input(const uint8_t* data, size_t size, const std::string& head = "") {
    const std::string& path = input_path();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(head.data(), 1, head.size(), f);
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

}  // namespace fuzz_archive
