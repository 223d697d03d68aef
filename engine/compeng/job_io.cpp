#include "compeng/lh5_job.h"

int Lh5Job::job_read(void* buf, int n, FILE* file) {
    if (n <= 0 || !file) return 0;
    const int got = static_cast<int>(std::fread(buf, 1, static_cast<size_t>(n), file));
    progress_bytes += got;
    progress_tick();
    if (coded_bytes && got > 0) coded_bytes(static_cast<uint64_t>(got));
    return got;
}

void Lh5Job::job_write(const void* buf, int n, FILE* file) {
    if (n <= 0) return;
    progress_bytes += n;
    progress_tick();
    if (file && std::fwrite(buf, 1, static_cast<size_t>(n), file) < static_cast<size_t>(n))
        compeng_fatal("File write error\n");
}
