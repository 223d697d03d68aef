#include "stream/compress_ahead.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/check_values.h"
#include "compeng/compeng.h"
#include "core/process_exit.h"
#include "core/progress_meter.h"
#include "osdep/file_io.h"
#include "stream/temp_names.h"

namespace {

struct AheadJob {
    std::string path;
    int32_t size = 0;
    FILE* source = nullptr;
    AheadStream stream;
    bool in_memory = false;  // the stream is to be coded into memory
    bool budgeted = false;   // its size counts in the pool's memory_held
    size_t memory_size = 0;  // its bytes there
    bool started = false;
    bool done = false;
    bool abandoned = false;  // the coder gave up on its worker: the pass codes it again
};

struct AheadPool {
    std::mutex lock;
    std::condition_variable work;   // a job was queued, or the pool stops
    std::condition_variable finished;
    std::deque<std::shared_ptr<AheadJob>> jobs;  // in the order the pass will take them
    std::vector<std::thread> workers;
    CoderSettings settings;
    bool stopping = false;
    size_t memory_held = 0;  // plain bytes of the jobs in memory not yet taken
};

// Small streams are kept in memory, up to a budget: their temporary files
// would cost more system calls than their coding.
constexpr int32_t MEMORY_FILE_MOST = 128 * 1024;
constexpr size_t MEMORY_BUDGET = 1024 * 1024;

AheadPool* pool = nullptr;

// The job's source and a temporary file for its stream; false when either
// cannot be opened.
bool open_job(AheadJob& job) {
    job.source = qx_fopen_regular(job.path.c_str());
    if (!job.source) return false;
    if (job.in_memory) {
        job.stream.packed = qx_memory_writer(&job.stream.memory, &job.memory_size);
        if (job.stream.packed) return true;
        job.in_memory = false;
    }
    job.stream.packed = temp_create_unnamed();
    return job.stream.packed != nullptr;
}

// A stream coded into memory becomes one that reads it.
bool reopen_memory(AheadJob& job) {
    if (std::fclose(job.stream.packed) != 0) {
        job.stream.packed = nullptr;
        return false;
    }
    job.stream.packed = job.memory_size ? qx_memory_reader(job.stream.memory, job.memory_size) : nullptr;
    if (!job.stream.packed) return false;
    job.stream.packed_size = static_cast<int64_t>(job.memory_size);
    job.stream.packed_crc = crc32_update(0, job.stream.memory, job.memory_size);
    job.stream.has_packed_crc = true;
    return true;
}

// The file's check value, then its stream. The check value is taken here
// too, so that the pass does not read every file once more on its own thread.
// The stream is left at its start with its length told, so that the pass
// does not seek in it. False when it cannot be written out.
bool code_job(AheadJob& job, const CoderSettings& settings) {
    job.stream.has_file_crc = stream_crc32(job.source, job.size, &job.stream.file_crc);
    job.stream.coded = compeng_encode_member(job.source, job.stream.packed, job.size, settings);
    if (job.in_memory) return reopen_memory(job);
    if (std::fflush(job.stream.packed) != 0) return false;
    job.stream.packed_size = qx_ftell(job.stream.packed);
    if (qx_fseek(job.stream.packed, 0, SEEK_SET) != 0) return false;
    // The check value of a member written in one part, which the pass would
    // otherwise read the stream for once more.
    if (job.stream.packed_size >= 0)
        job.stream.has_packed_crc = stream_crc32(job.stream.packed, job.stream.packed_size, &job.stream.packed_crc);
    return true;
}

void work_loop(AheadPool* p) {
    AheadThreadScope helper;
    for (;;) {
        std::shared_ptr<AheadJob> job;
        {
            std::unique_lock<std::mutex> hold(p->lock);
            p->work.wait(hold, [p, &job] {
                if (p->stopping) return true;
                for (const auto& j : p->jobs)
                    if (!j->started) {
                        job = j;
                        return true;
                    }
                return false;
            });
            if (!job) return;
            job->started = true;
        }
        // Only the coder runs here: it touches nothing but its own job and
        // its files. A file that cannot be opened, or a failure that would
        // end the run (no memory, a temporary file that cannot be written),
        // leaves the job to the pass, which meets it in the member's turn
        // and reports it or ends the run there, as without workers.
        bool abandoned = !open_job(*job);
        if (!abandoned) {
            try {
                if (!code_job(*job, p->settings)) abandoned = true;
            } catch (...) {
                // WorkAbandoned, or memory for the check value's buffer.
                abandoned = true;
            }
        }
        if (job->source) std::fclose(job->source);
        job->source = nullptr;
        {
            std::lock_guard<std::mutex> hold(p->lock);
            job->done = true;
            job->abandoned = abandoned;
        }
        p->finished.notify_all();
    }
}

// Gives back the job's share of the memory budget (under the pool's lock):
// once taken or passed over, its memory is no longer the pool's to count.
void release_budget(AheadJob& job) {
    if (!job.budgeted) return;
    pool->memory_held -= static_cast<size_t>(job.size);
    job.budgeted = false;
}

void discard(AheadJob& job) {
    if (job.source) std::fclose(job.source);
    if (job.stream.packed) std::fclose(job.stream.packed);
    job.source = job.stream.packed = nullptr;
    std::free(job.stream.memory);
    job.stream.memory = nullptr;
}

// Waits until the job is finished or will never start. The progress display
// goes on meanwhile: the worker counts what it codes, this thread shows it.
void settle(std::unique_lock<std::mutex>& hold, AheadJob& job) {
    const auto settled = [&job] { return job.done || !job.started; };
    while (!pool->finished.wait_for(hold, std::chrono::milliseconds(100), settled)) {
        hold.unlock();
        progress_meter_tick();
        hold.lock();
    }
}

}  // namespace

void compress_ahead_begin(int threads, const CoderSettings& settings) {
    compress_ahead_end();
    if (threads < 2) return;
    pool = new AheadPool;
    pool->settings = settings;
    pool->settings.progress_on = 0;  // lines from many threads would mix
    for (int i = 0; i < threads; ++i) pool->workers.emplace_back(work_loop, pool);
}

void compress_ahead_end() {
    if (!pool) return;
    {
        std::lock_guard<std::mutex> hold(pool->lock);
        pool->stopping = true;
    }
    pool->work.notify_all();
    for (std::thread& t : pool->workers) t.join();
    for (const auto& job : pool->jobs) discard(*job);
    delete pool;
    pool = nullptr;
}

bool compress_ahead_on() { return pool != nullptr; }

size_t compress_ahead_depth() {
    // Each stream finished and not yet taken holds a temporary file open.
    constexpr size_t MOST = 128;
    if (!pool) return 0;
    const size_t depth = 16 * pool->workers.size();
    return depth < MOST ? depth : MOST;
}

bool compress_ahead_queue(const char* path, int32_t size) {
    if (!pool || size < 0) return false;
    auto job = std::make_shared<AheadJob>();
    job->path = path;
    job->size = size;
    {
        std::lock_guard<std::mutex> hold(pool->lock);
        if (size > 0 && size <= MEMORY_FILE_MOST && pool->memory_held + static_cast<size_t>(size) <= MEMORY_BUDGET) {
            job->in_memory = job->budgeted = true;
            pool->memory_held += static_cast<size_t>(size);
        }
        pool->jobs.push_back(job);
    }
    pool->work.notify_one();
    return true;
}

bool compress_ahead_take(const char* path, int32_t size, AheadStream* out) {
    if (!pool) return false;
    std::unique_lock<std::mutex> hold(pool->lock);
    size_t at = 0;
    while (at < pool->jobs.size() && !(pool->jobs[at]->path == path && pool->jobs[at]->size == size)) ++at;
    if (at == pool->jobs.size()) return false;
    // The pass passed over the members before this one without writing them.
    for (size_t i = 0; i < at; ++i) {
        std::shared_ptr<AheadJob> skipped = pool->jobs.front();
        pool->jobs.pop_front();
        release_budget(*skipped);
        settle(hold, *skipped);
        discard(*skipped);
    }
    std::shared_ptr<AheadJob> job = pool->jobs.front();
    pool->jobs.pop_front();
    release_budget(*job);
    if (!job->started) {
        // No worker got to it yet: this thread codes it itself.
        job->started = true;
        hold.unlock();
        // What cannot be opened or written here is done again in the
        // member's own way, which meets and reports it as without workers.
        if (!open_job(*job) || !code_job(*job, pool->settings)) {
            discard(*job);
            return false;
        }
        std::fclose(job->source);
        job->source = nullptr;
    } else {
        settle(hold, *job);
        hold.unlock();
        if (job->abandoned) {
            discard(*job);
            return false;
        }
    }
    *out = job->stream;
    job->stream = AheadStream();
    return true;
}
