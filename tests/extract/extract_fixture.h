// Small RIRAZO archives built in the test, and a fixture that extracts them
// into a scratch directory through a recording host.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive_times.h"
#include "archive/engine_init.h"
#include "archive/tar_member.h"
#include "stream/temp_names.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "pass/extract_member.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "support/recording_host.h"

namespace fs = std::filesystem;

// The DOS time word keeps the hour from bit 11 up, so 12 << 11 is 24576, with minutes and seconds
// zero.
constexpr uint32_t DOS_NOON = 12u << 11;                      // 12:00:00
// The DOS date word counts years from 1980: year 15, month 6 and day 15 give 7680 + 192 + 15 =
// 7887.
constexpr int32_t DOS_1995_06_15 = (15 << 9) | (6 << 5) | 15;  // 1995-06-15

// One member to be written by rirazo_archive. The defaults describe a whole file dated 1995-06-15
// 12:00, so a test sets only what it is about.
struct FixtureMember {
    std::string name;
    std::string data;             // the stored bytes
    int32_t nm1 = NM1_WHOLE;
    // Any negative value means the length of data. A set value goes into the header beside the
    // stored length, so the two can differ.
    int32_t size_of_file = -1;    // -1: the length of data
    uint32_t start_from = 0;
    uint32_t tartime = DOS_NOON;
    int32_t tardate = DOS_1995_06_15;
};

// Writes each member as a banner line, a name line, a line of nine numbers, the raw bytes and a
// trailer. For data "hello" with the other defaults the numbers after nm1 are 5 5 24576 7887 32 0,
// and as last member its trailer is "5 0001", a NUL and CRLF. An empty list gives an empty string.
inline std::string rirazo_archive(const std::vector<FixtureMember>& members) {
    std::string out;
    for (size_t i = 0; i < members.size(); ++i) {
        const FixtureMember& m = members[i];
        const long sof = m.size_of_file < 0 ? static_cast<long>(m.data.size()) : m.size_of_file;
        out += "RIRAZO DATA FILE!! VER 1.00 <<<>>>\r\n";
        out += m.name + "\r\n";
        out += "1 3 " + std::to_string(m.nm1) + " " + std::to_string(m.data.size()) + " " +
               std::to_string(sof) + " " + std::to_string(m.tartime) + " " +
               std::to_string(m.tardate) + " 32 " + std::to_string(m.start_from) + "\r\n";
        out += m.data;
        // The trailer repeats the stored length; 0001 marks the last member and 0000 says that
        // another follows.
        out += std::to_string(m.data.size()) + (i + 1 == members.size() ? " 0001" : " 0000");
        // The NUL needs the count-and-character constructor, since a literal "\0" would append as
        // an empty C string.
        out += std::string(1, '\0') + "\r\n";
    }
    return out;
}

// The stored bytes of a member of one of the interop archives.
inline std::string fixture_member_data(const std::string& archive, const std::string& member) {
    std::ifstream in(std::string(QX_SOURCE_DIR) + "/tests/interop/data/rirazo/" + archive,
                     std::ios::binary);
    const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t i = 0;
    // Each round starts at a banner line and finds the name, numbers and data by the line ends
    // between them. An archive that cannot be opened reads as empty, so the loop is skipped and
    // the result is empty, as for an unknown member.
    while (i < d.size()) {
        const size_t name_at = d.find("\r\n", i) + 2;
        const size_t nums_at = d.find("\r\n", name_at) + 2;
        const size_t data_at = d.find("\r\n", nums_at) + 2;
        const std::string name = d.substr(name_at, nums_at - 2 - name_at);
        long n[9] = {};
        const char* p = d.c_str() + nums_at;
        // strtol skips the blanks and stores its stopping place back in p, so nine calls take the
        // nine numbers in turn. n[3] is the stored length.
        for (long& v : n) v = std::strtol(p, const_cast<char**>(&p), 10);
        if (name == member) return d.substr(data_at, static_cast<size_t>(n[3]));
        // The search for the trailer's line end starts after the stored bytes, because the data
        // may itself contain CRLF.
        i = d.find("\r\n", data_at + static_cast<size_t>(n[3])) + 2;
    }
    return {};
}

// A missing file reads as an empty string, just like an empty one, so a test that must tell them
// apart has to check for existence too.
inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the function returns. An existing file is replaced.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Calendar seconds of a DOS date and time, as extraction computes them.
inline int64_t dos_seconds(int32_t date, uint32_t time) {
    TARTIME t{};
    tar_time_cvt(&t, date, time);
    return TARTIME2unixtime(&t);
}

// Gives each test its own root holding tmp, the archive in.rzo and the output directory, and a
// fresh host that records calls. A test queues replies with answer(), runs extract(), then looks
// at dest, questions(), notices() and temp_files().
class ExtractTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the counter does so
        // for the tests within one process.
        root = fs::temp_directory_path() /
               ("qx_extract_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // A process id can come round again, so remains under the same name are removed first.
        fs::remove_all(root);
        fs::create_directories(root / "tmp");
        // The output directory is only named here, not created.
        dest = root / "out";
        setenv("TEMP", (root / "tmp").c_str(), 1);
        engine_init();
        reset_extract_state();
        reset_member_temp_names();
        set_host(&host);
    }
    void TearDown() override {
        // The engine is reset while its scratch directory still exists; the tree is removed last.
        engine_reset();
        unsetenv("TEMP");
        fs::remove_all(root);
    }

    // Writes the archive and runs an extraction pass into dest.
    void extract(const std::string& archive_bytes, uint32_t flags = PASS_EXTRACT_READ) {
        const fs::path archive = root / "in.rzo";
        write_file(archive, archive_bytes);
        const std::string d = dest.string();
        // The name list ends with a null pointer. The string d must outlive the call, as the list
        // only points into it.
        const char* names[] = {d.c_str(), nullptr};
        // Set before each pass, so a second extract() in one test does not depend on what the
        // first left in the flag.
        engine_state->go_on = 1;
        tar_dispatch(archive.c_str(), names, flags, nullptr);
    }

    // Questions and notices both arrive as "ask" calls and differ only in the flags; each list
    // keeps the order in which they were made.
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
    // Queues one reply per character, with '-' standing for a zero character: "y-n" adds 'y', 0
    // and 'n'. Replies are appended, so several calls add up.
    void answer(const std::string& script) {
        for (char c : script) host.answers.push_back(c == '-' ? '\0' : c);
    }
    // Gives full paths in directory order, which is unspecified, so a test with several files
    // should not rely on their order.
    std::vector<std::string> temp_files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root / "tmp")) out.push_back(e.path().string());
        return out;
    }

    RecordingHost host;
    fs::path root;
    fs::path dest;
    static inline int counter = 0;
};
