// A fixture that extracts small RIRAZO archives (support/rirazo.h) into a
// scratch directory through a recording host.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_times.h"
#include "archive/engine_init.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "pass/extract_member.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "stream/temp_names.h"
#include "support/file_bytes.h"
#include "support/recording_host.h"
#include "support/rirazo.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

using FixtureMember = RirazoMember;

// The stored bytes of a member of one of the interop archives.
inline std::string fixture_member_data(const std::string& archive, const std::string& member) {
    // The path is built on QX_SOURCE_DIR, so the result does not depend on the directory the tests
    // are started from.
    const std::string path = std::string(QX_SOURCE_DIR) + "/tests/interop/data/rirazo/" + archive;
    for (const RirazoMember& m : rirazo_members(read_file(path)))
        if (m.name == member) return m.data;
    // An unknown member name gives an empty string, not an error, so a test that needs the data
    // has to check that it got some.
    return {};
}

// Calendar seconds of a DOS date and time, as extraction computes them.
inline int64_t dos_seconds(int32_t date, uint32_t time) {
    TARTIME t{};
    tar_time_cvt(&t, date, time);
    return TARTIME2unixtime(&t);
}

class ExtractTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = scratch_.path();
        // Only tmp is made here. The destination stays a bare path, so extraction can be seen to
        // create it, and a test that needs it beforehand makes it itself.
        fs::create_directories(root / "tmp");
        dest = root / "out";
        // Pointing TEMP into the scratch directory lets temp_files() see what the engine leaves
        // behind.
        temp_env_.emplace("TEMP", (root / "tmp").c_str());
        engine_init();
        set_host(&host);
    }
    void TearDown() override {
        engine_reset();
        temp_env_.reset();
    }

    // Writes the archive and runs an extraction pass into dest.
    void extract(const std::string& archive_bytes, uint32_t flags = PASS_EXTRACT_READ) {
        const fs::path archive = root / "in.rzo";
        write_file(archive, archive_bytes);
        const std::string d = dest.string();
        // The destination is the only name, followed by the null that ends the list. The string d
        // must live until the pass returns, because the list holds just its pointer.
        const char* names[] = {d.c_str(), nullptr};
        // With no operation object given, the flags alone choose the pass.
        tar_start_pass(archive.c_str(), names, flags, nullptr);
    }

    std::vector<std::string> questions() const {
        std::vector<std::string> out;
        for (const HostCall& c : host.calls)
            if (c.op == "ask" && c.flags != ASK_NOTICE) out.push_back(c.text);
        return out;
    }
    std::vector<std::string> notices() const {
        std::vector<std::string> out;
        for (const HostCall& c : host.calls)
            if (c.op == "ask" && c.flags == ASK_NOTICE) out.push_back(c.text);
        return out;
    }
    void answer(const std::string& script) {
        // A dash queues a zero character, which stands for an empty answer: "a--" becomes 'a', 0,
        // 0.
        for (char c : script) host.answers.push_back(c == '-' ? '\0' : c);
    }
    std::vector<std::string> temp_files() const {
        std::vector<std::string> out;
        // Directory order is unspecified, so compare the result by size or after sorting, not by
        // position.
        for (const auto& e : fs::directory_iterator(root / "tmp")) out.push_back(e.path().string());
        return out;
    }

    // Declared first and therefore destroyed last, after the environment scope and the host.
    ScratchDir scratch_;
    std::optional<EnvScope> temp_env_;
    RecordingHost host;
    fs::path root;
    fs::path dest;
};
