#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/engine_init.h"
#include "core/engine.h"
#include "support/scripted_console.h"

// Under AddressSanitizer an impossible allocation must fail as it does
// without it: with a null pointer, not with the sanitizer's own report.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

TEST(NumCommas, Table) {
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {123, "123"},
        {999, "999"},
        {1000, "1,000"},
        {65488, "65,488"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {1234567, "1,234,567"},
        {4294967295u, "4,294,967,295"},
    };
    for (const auto& c : cases) EXPECT_STREQ(num_commas(c.value), c.text);
}

TEST(NumCommas, FourBuffersInRotation) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %s %s %s %s", num_commas(1), num_commas(2), num_commas(3),
                  num_commas(4), num_commas(5));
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

namespace {

// Console output collected where a test can read it.
class RecordingConsole : public ConsoleBackend {
public:
    int write(const char* text) override {
        seen += text;
        return 0;
    }
    char* read_line(char* answer) override {
        answer[0] = '\0';
        return answer;
    }
    std::string seen;
};

// Runs f, which must end the run; the request it ended with.
template <typename F>
ExitRequest exit_request_of(F f) {
    try {
        f();
    } catch (const ExitRequest& request) {
        return request;
    }
    ADD_FAILURE() << "the run went on";
    return ExitRequest(-1);
}

}  // namespace

TEST(Alloc, FailuresEndTheRunWithTheirStatusAndMessage) {
    RecordingConsole console;
    engine_init();
    ConsoleBackend* previous = set_console_backend(&console);
    const ExitRequest no_memory = exit_request_of([] { eng_alloc(SIZE_MAX / 2, "stf"); });
    EXPECT_EQ(no_memory.status(), 1);
    EXPECT_NE(console.seen.find("Not enough memory allocating "), std::string::npos) << console.seen;
    EXPECT_NE(console.seen.find(" bytes for stf.\n"), std::string::npos) << console.seen;
    EXPECT_NE(no_memory.reason().find("bytes for stf."), std::string::npos);

    console.seen.clear();
    const ExitRequest unchecked = exit_request_of([] { alloc_check(nullptr, "maton"); });
    EXPECT_EQ(unchecked.status(), 0);
    EXPECT_EQ(console.seen, "Insufficient memory allocating for maton.\n");
    EXPECT_EQ(unchecked.reason(), "Insufficient memory allocating for maton.");
    set_console_backend(previous);

    int x = 0;
    EXPECT_EQ(alloc_check(&x, "maton"), &x);
}

namespace {
struct Unwound {
    bool* flag;
    ~Unwound() { *flag = true; }
};
void give_up(bool* unwound) {
    Unwound guard{unwound};
    eng_exit(207, "why");
}
void call_the_engine(bool* unwound, bool* outer_unwound) {
    Unwound guard{outer_unwound};
    give_up(unwound);
}
void throw_on_exit(int status) { throw status; }
}  // namespace

// The engine never ends the process: the request travels up to whoever
// called it, and every frame on the way is unwound.
TEST(ProcessExit, RequestUnwindsWithItsStatus) {
    bool unwound = false, outer_unwound = false;
    const ExitRequest request = exit_request_of([&] { call_the_engine(&unwound, &outer_unwound); });
    EXPECT_EQ(request.status(), 207);
    EXPECT_EQ(request.reason(), "why");
    EXPECT_TRUE(unwound);
    EXPECT_TRUE(outer_unwound);
}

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
