#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/engine_init.h"
#include "core/engine.h"

// Under AddressSanitizer an impossible allocation must fail as it does
// without it: with a null pointer, not with the sanitizer's own report.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

TEST(NumCommas, Table) {
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},           {7, "7"},           {123, "123"},         {999, "999"},
        {1000, "1,000"},    {65488, "65,488"},  {999999, "999,999"},  {1000000, "1,000,000"},
        {1234567, "1,234,567"}, {4294967295u, "4,294,967,295"},
    };
    for (const auto& c : cases) EXPECT_STREQ(num_commas(c.value), c.text);
}

TEST(NumCommas, FourBuffersInRotation) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %s %s %s %s", num_commas(1), num_commas(2),
                  num_commas(3), num_commas(4), num_commas(5));
    // The fifth result reuses the first one's buffer.
    const char* a = num_commas(10);
    const char* b = num_commas(20);
    const char* c = num_commas(30);
    const char* d = num_commas(40);
    const char* e = num_commas(50);
    EXPECT_EQ(a, e);
    EXPECT_STREQ(a, "50");
    EXPECT_STREQ(b, "20");
    EXPECT_STREQ(c, "30");
    EXPECT_STREQ(d, "40");
}

TEST(Alloc, FailureEndsWithStatusOneAndTheTag) {
    EXPECT_EXIT(
        {
            engine_init();
            eng_alloc(SIZE_MAX / 2, "Read buffer");
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(Alloc, CheckOfNullEndsWithStatusZero) {
    EXPECT_EXIT(alloc_check(nullptr, "maton"), ::testing::ExitedWithCode(0), "");
    int x = 0;
    EXPECT_EQ(alloc_check(&x, "maton"), &x);
}

namespace {
// Console output of a dying child goes to its standard error, where the death
// test reads it.
class StderrConsole : public ConsoleBackend {
public:
    int write(const char* text) override {
        std::fputs(text, stderr);
        return 0;
    }
    char* read_line(char* answer) override {
        answer[0] = '\0';
        return answer;
    }
} stderr_console;
}  // namespace

TEST(Alloc, MessagesNameSizeAndTag) {
    EXPECT_EXIT(
        {
            engine_init();
            set_console_backend(&stderr_console);
            eng_alloc(SIZE_MAX / 2, "stf");
        },
        ::testing::ExitedWithCode(1), "Not enough memory allocating [0-9]+ bytes for stf\\.");
    EXPECT_EXIT(
        {
            set_console_backend(&stderr_console);
            alloc_check(nullptr, "maton");
        },
        ::testing::ExitedWithCode(0), "Insufficient memory allocating for maton\\.");
}

static void throw_on_exit(int status) { throw status; }

TEST(ProcessExit, HookSeesTheStatus) {
    ExitHook old = set_exit_hook(throw_on_exit);
    int seen = -1;
    try {
        eng_exit(207);
    } catch (int status) {
        seen = status;
    }
    set_exit_hook(old);
    EXPECT_EQ(seen, 207);
}
