// What the extraction targets share: the input cut into volume files, one
// whole extraction pass as qxeng x runs it, and what the destination holds
// afterwards, for comparing two passes.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_ops.h"
#include "core/engine_state.h"
#include "core/process_exit.h"
#include "fuzz_archive_common.h"
#include "pass/archive_tree.h"
#include "pass/extract_member.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"

namespace fuzz_extract {

constexpr size_t INPUT_CAP = 1 << 16;
constexpr size_t MAX_VOLUMES = 3;

// The volume files of one run, in the scratch directory.
inline const std::vector<std::string>& volume_names() {
    static const std::vector<std::string> names = [] {
        const std::string& root = fuzz_archive::scratch_dir();
        return std::vector<std::string>{root + "/vol.rz", root + "/vol02.rz", root + "/vol03.rz"};
    }();
    return names;
}

// The input after its first byte, cut at "\n@VOL@\n" into at most three
// volumes; with_signature puts a signature line in front of each. Returns
// how many were written.
inline size_t write_volumes(const uint8_t* data, size_t size, bool with_signature) {
    std::vector<std::string> volumes = fuzz_archive::split_at(data, size, "\n@VOL@\n");
    if (volumes.size() > MAX_VOLUMES) volumes.resize(MAX_VOLUMES);
    for (size_t i = 0; i < volumes.size(); ++i) {
        std::string text = volumes[i];
        if (with_signature) text = std::string(sig_primary) + "\r\n" + text;
        fuzz_archive::write_file(volume_names()[i], text.data(), text.size());
    }
    return volumes.size();
}

inline void remove_volumes(size_t count) {
    for (size_t i = 0; i < count; ++i) std::remove(volume_names()[i].c_str());
}

// How a pass ended: its error, the members it could not extract, and
// whether the engine gave up on the run.
struct Outcome {
    int32_t error = 0;
    int32_t failures = 0;
    bool ended = false;
    bool operator==(const Outcome& o) const {
        return error == o.error && failures == o.failures && ended == o.ended;
    }
};

// One extraction pass of the first volume into dest, every question
// answered yes but recovery, which take_recovery decides; threads as x -j.
inline Outcome extract(const std::string& dest, bool take_recovery, int threads) {
    Outcome outcome;
    engine_init();
    overwrite_policy = equivalent_policy = truncate_policy = newer_policy = POLICY_ALL | POLICY_YES;
    skip_error_policy = POLICY_ALL | POLICY_YES;
    recovery_policy = take_recovery ? (POLICY_ALL | POLICY_YES) : POLICY_ALL;
    decode_threads = threads;
    const char* pass_names[] = {dest.c_str(), nullptr};
    try {
        tar_start_pass(volume_names()[0].c_str(), pass_names, PASS_EXTRACT_READ, nullptr);
    } catch (const ExitRequest&) {
        // The engine gave up on the run (a question declined that it cannot
        // go past), as the command line and the setup program see it: what
        // was begun is settled and checked like any other end.
        outcome.ended = true;
    }
    finish_extract_pass();
    outcome.error = engine_state->error;
    outcome.failures = extract_failures();
    return outcome;
}

// Every entry below dir by its path there: "d" for a directory, "l" and
// the target for a link, "f" and the bytes for a file.
inline void gather(const std::string& dir, const std::string& rel, std::map<std::string, std::string>* out) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        const std::string path = dir + "/" + name;
        const std::string key = rel + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            (*out)[key] = "?";
        } else if (S_ISDIR(st.st_mode)) {
            (*out)[key] = "d";
            gather(path, key, out);
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = readlink(path.c_str(), target, sizeof target);
            (*out)[key] = "l" + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
        } else {
            (*out)[key] = "f" + fuzz_archive::read_file(path);
        }
    }
}

inline std::map<std::string, std::string> contents(const std::string& dir) {
    std::map<std::string, std::string> out;
    gather(dir, "", &out);
    return out;
}

}  // namespace fuzz_extract
