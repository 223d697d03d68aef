/*
 * Checks how report_error() turns the code in engine_state->error into a message and where that
 * goes: to a registered host as a notice, otherwise to the console, and for ERR_ERRNO to standard
 * error. The code has to be set before the call, as the caller passes only the text to go with it.
 * Plain printing, message boxes and the error tables are checked as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/engine_init.h"
#include "core/engine.h"
#include "support/recording_host.h"

namespace {

struct Fixture : ::testing::Test {
    RecordingHost host;  // outlives TearDown, which releases it
    ScriptedConsole console;
    ConsoleScope scope{&console};
    void SetUp() override { engine_init(); }
    void TearDown() override { engine_init(); }
};

using Report = Fixture;

TEST_F(Report, CodeZeroPrintsNothing) {
    set_host(&host);
    engine_state->error = 0;
    report_error("file");
    EXPECT_TRUE(host.calls.empty());
    engine_reset();
    report_error("file");
    EXPECT_EQ(console.output, "");
}

TEST_F(Report, SystemErrorGoesToStandardErrorNotToTheHost) {
    set_host(&host);
    engine_state->error = ERR_ERRNO;
    errno = ENOENT;
    testing::internal::CaptureStderr();
    report_error("missing.txt");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(host.calls.empty());
    // Only the prefix and the final newline are compared, because the system's wording for ENOENT
    // differs between platforms.
    EXPECT_EQ(err.rfind("missing.txt: ", 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
}

TEST_F(Report, HostGetsANoticeUnderTheErrorCaption) {
    set_host(&host);
    engine_state->error = ERR_OPEN;
    // The %s in this path has to reach the host as it stands, which shows that the path is not
    // used as a format.
    report_error("C:\\100%s\\x.tar");
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].op, "ask");
    EXPECT_EQ(host.calls[0].caption, "QXENG ERROR");
    EXPECT_EQ(host.calls[0].flags, ASK_NOTICE);
    EXPECT_EQ(host.calls[0].text, "qxeng: C:\\100%s\\x.tar Unable to open file.\n");
    EXPECT_EQ(engine_state->error, ERR_OPEN) << "a report never clears the code";
}

TEST_F(Report, ReportsAreCountedUntilTheNextInit) {
    EXPECT_EQ(reported_errors(), 0);
    report_error("nothing to report");
    EXPECT_EQ(reported_errors(), 0) << "code 0 is no report";
    engine_state->error = ERR_OPEN;
    report_error("a");
    // A report without text counts like one with text, hence two.
    report_error(nullptr);
    EXPECT_EQ(reported_errors(), 2);
    engine_init();
    EXPECT_EQ(reported_errors(), 0);
}

TEST_F(Report, ConsoleLineWithAndWithoutText) {
    engine_state->error = ERR_WRITE;
    report_error(nullptr);
    // Null and empty text give the same line, with no extra space before the message.
    report_error("");
    engine_state->error = ERR_EOF;
    report_error("50% done");
    EXPECT_EQ(console.output, "qxeng: Write failed.\nqxeng: Write failed.\nqxeng: 50% done End of file.\n");
}

TEST_F(Report, LongPathsAreNeitherCutNorOverflowing) {
    std::string path(3000, 'p');
    // Taken as a format, %n would write through an argument that was never passed, so the exact
    // output below matters.
    path += "%n%s";
    engine_state->error = ERR_OPEN;
    report_error(path.c_str());
    EXPECT_EQ(console.output, "qxeng: " + path + " Unable to open file.\n");
    console.output.clear();
    // The path has 3004 characters, so this one call has to print 6009.
    eng_printf("%s|%s", path.c_str(), path.c_str());
    EXPECT_EQ(console.output, path + "|" + path);
}

TEST_F(Report, PrintWithoutHostIsAMessageOnTheConsole) {
    eng_printf("%d%%\n", 5);
    EXPECT_EQ(console.output, "5%\n");
    set_host(&host);
    eng_message("CAP", "text");
    ASSERT_EQ(host.calls.size(), 1u);
    // A message reaches the host through error_box, whereas a report arrives as ask.
    EXPECT_EQ(host.calls[0].op, "error_box");
    EXPECT_EQ(host.calls[0].caption, "CAP");
}

TEST(ErrorTable, Texts) {
    EXPECT_STREQ(error_text(0), "No error");
    EXPECT_STREQ(error_text(8), "Internal Error. Please contact publisher of program");
    // Codes 12 and 13 give an empty string, not a null pointer.
    EXPECT_STREQ(error_text(12), "");
    EXPECT_STREQ(error_text(13), "");
    EXPECT_STREQ(fault_text(FAULT_ARRAY_BOUNDS), "Array bounds exceeded");
    // A fault code outside the table falls back to a general text.
    EXPECT_STREQ(fault_text(0x12345678u), "Unknown error encountered");
}

}  // namespace
