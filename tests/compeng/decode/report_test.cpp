// The coder's own reports on the standard error stream, and the one failure
// that still ends the process: a destination that takes fewer bytes than
// given.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "archive/engine_init.h"
#include "compeng/compeng.h"
#include "compeng/lh5.h"
#include "compeng/decode/decode_support.h"
#include "core/engine.h"
#include "support/recording_host.h"

namespace {

TEST(CoderReport, ErrorAndFatalTexts) {
    errno = 0;
    testing::internal::CaptureStderr();
    compeng_error("Decompression table bad.\n", "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "compeng: Error: Decompression table bad.\n \n");

    errno = ENOSPC;
    testing::internal::CaptureStderr();
    compeng_error("writing", "out.bin");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("compeng: Error: writing out.bin: ", 0), 0u) << err;
    errno = 0;
}

struct ExitSeen {
    int status;
};

void throw_exit(int status) { throw ExitSeen{status}; }

ssize_t refuse_write(void*, const char*, size_t) { return 0; }

// A target that takes fewer bytes than were decoded (a full disk) fails
// the member, not the run: the caller names the file, and a later, smaller
// member may still fit.
TEST(CoderReport, WriteShortfallFailsTheMemberWithTheReason) {
    engine_init();
    ScriptedConsole console;
    ConsoleScope scope(&console);
    const Bytes plain(20000, 'w');
    TempStream in(lh5_compress(plain));
    cookie_io_functions_t io = {nullptr, refuse_write, nullptr, nullptr};
    FILE* out = fopencookie(nullptr, "w", io);
    setvbuf(out, nullptr, _IONBF, 0);  // the shortfall shows at the write itself
    ExitHook previous = set_exit_hook(throw_exit);
    int status = -1;
    int result = -1;
    try {
        result = compeng_decode_member(in.get(), out, 1 << 20, static_cast<int32_t>(plain.size()));
    } catch (const ExitSeen& e) {
        status = e.status;
    }
    set_exit_hook(previous);
    std::fclose(out);
    EXPECT_EQ(status, -1) << "the run went on";
    EXPECT_NE(result, 0);
    EXPECT_EQ(engine_state->error, ERR_WRITE);
    EXPECT_STRNE(system_reason(ERR_WRITE), "");
    EXPECT_EQ(console.output.find("Fatal"), std::string::npos) << console.output;
}

}  // namespace
