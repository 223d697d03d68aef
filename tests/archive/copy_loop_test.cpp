/*
 * Checks tar_copy, which moves a counted run of bytes from a reader function to an output file.
 * MemorySource plays the reader and logs the requests, so the tests can compare block sizes and
 * the turns of reading and writing as well as the bytes. Failing writes are produced in a forked
 * child under a file size limit, and RecordingHost supplies the answers to the retry questions.
 * The copy writes through the descriptor, so the tests inspect the file there too.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/copy_loop.h"
#include "archive/engine_init.h"
#include "core/engine.h"
#include "osdep/file_io.h"
#include "support/recording_host.h"

namespace {

// A source in memory that records every request and how much of the
// destination had been written when it came.
struct MemorySource {
    std::vector<unsigned char> data;
    size_t pos = 0;
    size_t max_per_read = SIZE_MAX;  // deliver less than asked, as a pipe may
    FILE* watched = nullptr;
    std::vector<size_t> requests;
    std::vector<int64_t> written_before;

    explicit MemorySource(size_t n) : data(n) {
        // i * 7 alone would repeat every 256 bytes; i / 251 shifts the pattern as it goes, so a
        // block written in the wrong place shows up.
        for (size_t i = 0; i < n; ++i) data[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
    }
    static long read(void* dest, size_t size, size_t count, void* source, const char*) {
        auto* s = static_cast<MemorySource*>(source);
        EXPECT_EQ(size, 1u) << "the copy reads bytes";
        s->requests.push_back(count);
        // The size comes from the descriptor, so bytes still waiting in a buffer do not count as
        // written.
        if (s->watched) s->written_before.push_back(qx_fd_size(fileno(s->watched)));
        // Once the data is used up this gives 0, which the copy takes as the end of the source.
        size_t n = std::min({count, s->data.size() - s->pos, s->max_per_read});
        std::memcpy(dest, s->data.data() + s->pos, n);
        s->pos += n;
        return static_cast<long>(n);
    }
};

std::vector<unsigned char> contents(FILE* f) {
    std::vector<unsigned char> out(static_cast<size_t>(qx_fd_size(fileno(f))));
    // This moves the file offset that the copy writes at, so a test that copies again has to set
    // it back first.
    qx_lseek(fileno(f), 0, SEEK_SET);
    size_t got = 0;
    while (got < out.size()) {
        long r = qx_read(fileno(f), out.data() + got, out.size() - got);
        // An error or an early end leaves the rest of out as zeros, and the comparison with the
        // source then fails.
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return out;
}

struct CopyLoop : ::testing::Test {
    RecordingHost host;
    FILE* out = nullptr;
    void SetUp() override {
        engine_init();
        set_host(&host);
        out = std::tmpfile();
        ASSERT_NE(out, nullptr);
    }
    void TearDown() override {
        if (out) std::fclose(out);
        engine_init();
    }
};

// A count is asked for in whole blocks and a remainder: B + 1 gives the requests B and 1, and a
// count of 0 gives no request.
TEST_F(CopyLoop, BlockSizesOfTheRequests) {
    const size_t B = COPY_BLOCK;
    struct Case {
        size_t count;
        std::vector<size_t> requests;
    } cases[] = {
        {0, {}}, {1, {1}}, {B, {B}}, {B + 1, {B, 1}}, {3 * B - 2, {B, B, B - 2}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ftruncate(fileno(out), 0), 0);
        // Truncating does not move the offset. Without the seek the next copy would start behind a
        // gap of zeros.
        qx_lseek(fileno(out), 0, SEEK_SET);
        MemorySource src(c.count + 100);  // more data than the copy takes
        // A stale error, to show that a good copy sets it back to 0 itself.
        engine_state->error = 99;
        EXPECT_EQ(tar_copy(&src, out, c.count, "member", &MemorySource::read), 0);
        EXPECT_EQ(engine_state->error, 0) << c.count;
        EXPECT_EQ(src.requests, c.requests) << c.count;
        EXPECT_EQ(src.pos, c.count) << "the source ends right after the copied data";
        std::vector<unsigned char> expected(src.data.begin(), src.data.begin() + c.count);
        EXPECT_EQ(contents(out), expected) << c.count;
    }
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(CopyLoop, ReadsEightBlocksBeforeWriting) {
    const size_t B = COPY_BLOCK;
    const size_t count = 70 * B + 3;
    MemorySource src(count);
    src.watched = out;
    tar_copy(&src, out, count, "big", &MemorySource::read);
    ASSERT_EQ(src.requests.size(), 71u);
    for (size_t i = 0; i < 71; ++i) {
        // The division rounds down to whole groups. With eight blocks held, request 10 finds 8
        // blocks in the file, and request 70, for the last 3 bytes, finds 64.
        int64_t expected = static_cast<int64_t>((i / COPY_BLOCKS_HELD) * COPY_BLOCKS_HELD * B);
        EXPECT_EQ(src.written_before[i], expected) << "request " << i;
    }
    EXPECT_EQ(contents(out), src.data);
}

TEST_F(CopyLoop, ShortReadsAndAnEarlyEnd) {
    MemorySource trickle(100000);
    // Far less than a block, so the copy has to add up many deliveries and may not take a short
    // one for the end.
    trickle.max_per_read = 777;
    tar_copy(&trickle, out, 100000, "trickle", &MemorySource::read);
    EXPECT_EQ(engine_state->error, 0);
    EXPECT_EQ(contents(out), trickle.data) << "a reader may deliver less than asked";

    ASSERT_EQ(ftruncate(fileno(out), 0), 0);
    qx_lseek(fileno(out), 0, SEEK_SET);
    MemorySource shortsrc(5000);
    // Of the 9000 bytes asked for only 5000 exist. That is an error of the archive, not of
    // writing, so no question is asked.
    tar_copy(&shortsrc, out, 9000, "cut", &MemorySource::read);
    EXPECT_EQ(engine_state->error, ERR_UNEXPECTED_EOF) << "an archive that ends inside the data";
    EXPECT_EQ(contents(out), shortsrc.data) << "what was there is written";
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(CopyLoop, WhatTheStreamHoldsGoesFirst) {
    // The copy goes past the stream's buffer, so it has to flush it first; otherwise these five
    // bytes would reach the file after the member.
    std::fputs("head:", out);  // still in the stream's buffer
    MemorySource src(10);
    tar_copy(&src, out, 10, "after", &MemorySource::read);
    std::vector<unsigned char> expected = {'h', 'e', 'a', 'd', ':'};
    expected.insert(expected.end(), src.data.begin(), src.data.end());
    EXPECT_EQ(contents(out), expected);
}

TEST_F(CopyLoop, PlainStreamReader) {
    FILE* in = std::tmpfile();
    ASSERT_NE(in, nullptr);
    std::string text(200000, 'q');
    // The single Z lies in the second block and would give away blocks that changed places among
    // equal bytes.
    text[123456] = 'Z';
    std::fwrite(text.data(), 1, text.size(), in);
    std::rewind(in);
    tar_copy(in, out, text.size(), "file", &stream_read);
    std::fclose(in);
    EXPECT_EQ(engine_state->error, 0);
    std::vector<unsigned char> got = contents(out);
    EXPECT_EQ(std::string(got.begin(), got.end()), text);
}

// Short writes are forced with a file size limit, in a child process so
// that the limit touches nothing else. The child reports back through a pipe.
struct WriteOutcome {
    // The starting -1 is also what a failed child yields, and no test expects it. The struct
    // crosses the pipe as raw bytes, hence an array for the question and not a std::string, whose
    // pointer would mean nothing in the parent.
    int error = -1;
    size_t source_pos = 0;
    int64_t file_size = 0;
    int questions = 0;
    char first_question[160] = {};
    bool content_ok = false;
};

// Answers from a script; 'r' raises the size limit and answers yes.
class LimitHost : public RecordingHost {
public:
    int ask(const char* caption, const char* text, int flags, char* answer) override {
        // The base class records the question and fills in the scripted answer first; only then
        // can the r be seen and replaced.
        RecordingHost::ask(caption, text, flags, answer);
        if (answer[0] == 'r') {
            struct rlimit rl {
                RLIM_INFINITY, RLIM_INFINITY
            };
            setrlimit(RLIMIT_FSIZE, &rl);
            answer[0] = 'y';
        }
        return 0;
    }
};

WriteOutcome copy_with_limit(rlim_t limit, const std::string& answers, size_t count) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // By default this signal would end the child at the limit. Ignored, the write comes back
        // short or fails with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        LimitHost host;
        for (char c : answers) host.answers.push_back(c);
        engine_init();
        set_host(&host);
        FILE* out = std::tmpfile();
        MemorySource src(count);
        struct rlimit rl {
            // Only the soft limit is lowered, so the child can raise it again, here or in
            // LimitHost.
            limit, RLIM_INFINITY
        };
        setrlimit(RLIMIT_FSIZE, &rl);
        tar_copy(&src, out, count, "limited", &MemorySource::read);
        rl.rlim_cur = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &rl);
        WriteOutcome o;
        o.error = engine_state->error;
        o.source_pos = src.pos;
        o.file_size = qx_fd_size(fileno(out));
        for (const HostCall& c : host.calls) {
            if (c.op != "ask") continue;
            if (o.questions++ == 0)
                std::snprintf(o.first_question, sizeof o.first_question, "%s", c.text.c_str());
        }
        o.content_ok = contents(out) == src.data;
        if (write(fds[1], &o, sizeof o) != static_cast<ssize_t>(sizeof o)) _exit(2);
        // _exit skips the exit handlers and stream buffers copied from the parent, so the child
        // does not run the test program's own ending.
        _exit(0);
    }
    // With the parent's write end still open, the read below would wait forever for a child that
    // died without reporting.
    close(fds[1]);
    WriteOutcome o;
    ssize_t got = read(fds[0], &o, sizeof o);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != static_cast<ssize_t>(sizeof o) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return o;
}

TEST(CopyLoopWrites, RefusedRetryGivesErrorSixAndReadsOn) {
    const size_t B = COPY_BLOCK;
    WriteOutcome o = copy_with_limit(100000, "n", 4 * B);
    EXPECT_EQ(o.error, ERR_WRITE);
    EXPECT_EQ(o.questions, 1) << "the rest of this fill is not offered";
    // The first block of 65488 bytes fits under the limit. The second gets 100000 - 65488 = 34512
    // bytes through, and the question names the whole block and that part.
    EXPECT_STREQ(o.first_question, "Unable to write 65488 bytes, written 34512 bytes, retry ? [y/N]");
    EXPECT_EQ(o.source_pos, 4 * B) << "the source still ends after the member";
    EXPECT_EQ(o.file_size, 100000);

    WriteOutcome later = copy_with_limit(100000, "n", 40 * B);
    EXPECT_EQ(later.error, ERR_WRITE);
    EXPECT_EQ(later.source_pos, 40 * B);
    // Forty blocks take two fills. The refusal drops what is left of the first, while reading goes
    // on to the end.
    EXPECT_EQ(later.questions, 2) << "the next fill is offered for writing again";

    // A fill is held and written in turns: a refusal in a later turn still
    // gives up the rest of its fill, and no more.
    WriteOutcome inside = copy_with_limit(12 * B + 100, "n", 40 * B);
    // The first eight blocks are already in the file when the thirteenth stops after 100 bytes, in
    // the second turn of the same fill.
    EXPECT_EQ(inside.error, ERR_WRITE);
    EXPECT_EQ(inside.source_pos, 40 * B);
    EXPECT_EQ(inside.questions, 2);
    EXPECT_EQ(inside.file_size, static_cast<int64_t>(12 * B + 100));
}

TEST(CopyLoopWrites, FailedWriteNamesTheSystemError) {
    const size_t B = COPY_BLOCK;
    // The limit falls exactly between the blocks, so the second write gets nothing through and
    // fails with an error code instead of coming back short. That is why the text gives the
    // system's reason and no written count.
    WriteOutcome o = copy_with_limit(B, "yn", 2 * B);
    EXPECT_EQ(o.error, ERR_WRITE);
    EXPECT_EQ(o.questions, 2) << "yes tries the same block again";
    std::string expected =
        std::string("Unable to write 65488 bytes. ") + std::strerror(EFBIG) + ", retry ? [y/N]";
    EXPECT_EQ(std::string(o.first_question), expected);
}

TEST(CopyLoopWrites, RetryRewritesFromTheSamePosition) {
    const size_t B = COPY_BLOCK;
    // The second block stops after 1000 bytes, then the r lifts the limit. If the retry appended
    // the whole block after those bytes, the file would end up 1000 bytes too long.
    WriteOutcome o = copy_with_limit(B + 1000, "r", 3 * B + 17);
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.questions, 1);
    EXPECT_EQ(o.file_size, static_cast<int64_t>(3 * B + 17));
    EXPECT_TRUE(o.content_ok) << "the retried block lands where the short one began";
}

}  // namespace
