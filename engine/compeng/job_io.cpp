#include "compeng/job_io.h"

#include "compeng/lh5.h"
#include "compeng/progress_tick.h"
#include "core/progress_meter.h"

int job_read(void* buf, int n, FILE* file) {
    if (n <= 0 || !file) return 0;
    const int got = static_cast<int>(std::fread(buf, 1, static_cast<size_t>(n), file));
    progress_bytes += got;
    progress_meter_advance(static_cast<uint64_t>(got));
    progress_tick();
    return got;
}

void job_write(const void* buf, int n, FILE* file) {
    if (n <= 0) return;
    progress_bytes += n;
    progress_tick();
    if (file && std::fwrite(buf, 1, static_cast<size_t>(n), file) < static_cast<size_t>(n))
        compeng_fatal("File write error\n");
}
