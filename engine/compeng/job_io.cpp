/*
 * Moves plain data between a job's buffers and its file or sink, counting bytes for progress on
 * the way.
 */
#include "compeng/decode_stream.h"
#include "compeng/lh5_job.h"

#include <cerrno>

#include "compeng/decoder.h"

int Lh5Job::job_read(void* buf, int n, FILE* file) {
    if (n <= 0 || !file) return 0;
    const int got = static_cast<int>(std::fread(buf, 1, static_cast<size_t>(n), file));
    progress_bytes += got;
    progress_tick();
    if (coded_bytes && got > 0) coded_bytes(static_cast<uint64_t>(got));
    return got;
}

bool Lh5Job::job_write(const void* buf, int n, FILE* file) {
    if (n <= 0) return true;
    progress_bytes += n;
    progress_tick();
    if (byte_sink) {
        // After one refusal the sink is not called again, and every later non-empty write fails.
        if (!sink_failed && !byte_sink->write(buf, static_cast<size_t>(n))) sink_failed = 1;
        return !sink_failed;
    }
    // Cleared so that an old error is not taken for this write's; ENOSPC stands in when none is
    // set.
    errno = 0;
    if (file && std::fwrite(buf, 1, static_cast<size_t>(n), file) < static_cast<size_t>(n)) {
        write_errno = errno ? errno : ENOSPC;
        if (decode_fault == DECODE_OK) decode_fault = DECODE_WRITE;
        return false;
    }
    return true;
}
