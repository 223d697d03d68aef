// What the archive fuzz targets share: a quiet console, a private temporary
// directory, and the input written to a file the archive layer can open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "core/engine_state.h"
#include "fuzz_engine.h"

namespace fuzz_archive {

constexpr rlim_t FILE_SIZE_CAP = rlim_t{4} << 20;

// Sets up the engine once and gives the path of the input file.
// Entries of dir whose names do not begin with a dot: what a run left there.
inline int entries(const std::string& dir) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().filename().string()[0] != '.') ++n;
    return n;
}

// Removes a directory tree (what a target extracted).
inline void remove_tree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// The private directory of this process (its temporary directory too).
inline const std::string& scratch_dir() {
    static const std::string dir = [] {
        fuzz_engine::quiet_engine();
        // A question for the next volume is asked again while stdin is a
        // terminal: the fuzzer's run must never wait for one.
        if (!std::freopen("/dev/null", "r", stdin)) std::abort();
        // A member may declare gigabytes that a few bytes of lh5 produce:
        // files stop at a few megabytes, the write failing (EFBIG) as on a
        // full disk, which is worth fuzzing too.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {FILE_SIZE_CAP, FILE_SIZE_CAP};
        setrlimit(RLIMIT_FSIZE, &limit);
        // In memory where the system offers it: the targets write and remove
        // files on every run, and a disk makes that the bulk of their time.
        std::error_code ec;
        const bool shm = std::filesystem::is_directory("/dev/shm", ec);
        std::string name = shm ? "/dev/shm/qxfuzzXXXXXX" : "/tmp/qxfuzzXXXXXX";
        if (!mkdtemp(&name[0])) std::abort();
        const std::string d = name;
        setenv("TEMP", d.c_str(), 1);
        setenv("TMP", d.c_str(), 1);
        // The name outlives every static object, for the cleanup at exit.
        static const std::string* const kept = new std::string(d);
        std::atexit([] { remove_tree(*kept); });
        return d;
    }();
    return dir;
}

// Ends a run: what the engine keeps from one pass to the next goes now,
// so that a run frees what it took. libFuzzer runs an input a second time
// (and then looks for leaks) whenever a run leaves more allocated than it
// found, which the remains of a longer pass than the last one did on about
// every other run.
inline void end_run() { engine_reset(); }

inline const std::string& input_path() {
    static const std::string path = scratch_dir() + "/input";
    return path;
}

inline void write_file(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

inline std::string read_file(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// Splits data at every occurrence of the separator.
inline std::vector<std::string> split_at(const uint8_t* data, size_t size, const std::string& sep) {
    std::vector<std::string> parts(1);
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t from = 0;
    for (size_t at; (at = text.find(sep, from)) != std::string::npos; from = at + sep.size()) {
        parts.back() = text.substr(from, at - from);
        parts.emplace_back();
    }
    parts.back() = text.substr(from);
    return parts;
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
