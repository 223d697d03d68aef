#include "stream/compress_ahead.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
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
#include "osdep/heap_policy.h"
#include "osdep/temp_registry.h"
#include "stream/ahead_job.h"
#include "stream/memory_ring.h"
#include "stream/temp_names.h"

namespace {

// Small streams are kept in memory, as far as the ring has room: their
// temporary files would cost more system calls than their coding.
constexpr int32_t MEMORY_FILE_MOST = 128 * 1024;
constexpr size_t MEMORY_RING = 1024 * 1024;
constexpr size_t WORKER_HEAP_KEPT = 512 * 1024;
constexpr size_t WHOLE = SIZE_MAX;  // a job coded whole, not a piece of it

AheadPool* pool = nullptr;

// The job's source and a temporary file for its stream; false when either
// cannot be opened.
bool open_job(AheadJob& job) {
    job.source = qx_fopen_regular(job.path.c_str());
    if (!job.source) return false;
    if (job.ring_space) {
        job.stream.packed = qx_memory_writer(job.ring_space, static_cast<size_t>(job.size));
        job.in_memory = job.stream.packed != nullptr;
        if (job.in_memory) return true;
    }
    job.stream.packed = temp_create_unnamed();
    return job.stream.packed != nullptr;
}

// A stream coded into its space in the ring: its length and check value.
// The pass gives it a reader when it takes it (take_from_memory).
bool close_memory(AheadJob& job) {
    const int64_t written = qx_ftell(job.stream.packed);
    const bool closed = std::fclose(job.stream.packed) == 0;
    job.stream.packed = nullptr;
    if (!closed || written <= 0) return false;
    job.memory_size = static_cast<size_t>(written);
    job.stream.packed_size = written;
    job.stream.packed_crc = crc32_update(0, job.ring_space, job.memory_size);
    job.stream.has_packed_crc = true;
    return true;
}

// On the pass's thread: the stream's bytes move out of the ring into memory
// of their own, which the taker frees, and a stream reads them there.
bool take_from_memory(AheadJob& job) {
    char* own = static_cast<char*>(std::malloc(job.memory_size));
    if (!own) return false;
    std::memcpy(own, job.ring_space, job.memory_size);
    job.stream.packed = qx_memory_reader(own, job.memory_size);
    if (!job.stream.packed) {
        std::free(own);
        return false;
    }
    job.stream.memory = own;
    return true;
}

// The file's check value, then its stream. The check value is taken here
// too, so that the pass does not read every file once more on its own thread.
// The stream is left at its start with its length told, so that the pass
// does not seek in it. False when it cannot be written out.
bool code_job(AheadJob& job, const CoderSettings& settings) {
    job.stream.has_file_crc = stream_crc32(job.source, job.size, &job.stream.file_crc);
    // A file that cannot be read is left to the pass, which reports it.
    if (stream_crc32_read_error()) return false;
    job.stream.coded = compeng_encode_member(job.source, job.stream.packed, job.size, settings);
    if (job.in_memory) return close_memory(job);
    if (std::fflush(job.stream.packed) != 0) return false;
    job.stream.packed_size = qx_ftell(job.stream.packed);
    if (qx_fseek(job.stream.packed, 0, SEEK_SET) != 0) return false;
    // The check value of a member written in one part, which the pass would
    // otherwise read the stream for once more.
    if (job.stream.packed_size >= 0)
        job.stream.has_packed_crc =
            stream_crc32(job.stream.packed, job.stream.packed_size, &job.stream.packed_crc);
    return true;
}

void work_loop(AheadPool* p) {
    AheadThreadScope helper;
    for (;;) {
        std::shared_ptr<AheadJob> job;
        size_t piece = WHOLE;
        {
            std::unique_lock<std::mutex> hold(p->lock);
            p->work.wait(hold, [p, &job, &piece] {
                if (p->stopping) return true;
                for (const auto& j : p->jobs) {
                    if (take_piece(*p, *j, &piece)) {
                        job = j;
                        return true;
                    }
                    if (j->pieces.empty() && !j->started) {
                        job = j;
                        piece = WHOLE;
                        return true;
                    }
                }
                return false;
            });
            if (!job) return;
            job->started = true;
        }
        if (piece != WHOLE) {
            run_piece(*p, *job, piece);
            continue;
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

// Gives back the job's space in the ring (under the pool's lock). Jobs
// leave the queue from its front, so spaces go back in the order they
// were taken.
void release_ring_space(AheadJob& job) {
    if (!job.ring_space) return;
    pool->ring.give_back_oldest();
    job.ring_space = nullptr;
}

void discard(AheadJob& job) {
    if (job.source) std::fclose(job.source);
    if (job.stream.packed) std::fclose(job.stream.packed);
    job.source = job.stream.packed = nullptr;
    std::free(job.stream.memory);
    job.stream.memory = nullptr;
}

// Waits for a tenth of a second at most until ready() holds, and says
// whether it does. The progress display goes on meanwhile: the workers count
// what they code, this thread shows it.
template <typename Ready>
bool wait_a_little(std::unique_lock<std::mutex>& hold, Ready ready) {
    if (pool->finished.wait_for(hold, std::chrono::milliseconds(100), ready)) return true;
    hold.unlock();
    progress_meter_tick();
    hold.lock();
    return false;
}

// Waits until the job is finished or will never start.
void settle(std::unique_lock<std::mutex>& hold, AheadJob& job) {
    while (!wait_a_little(hold, [&job] { return job.done || !job.started; })) {
    }
}

// Codes the job's pieces that may start, as a worker would, and waits for
// the others until the job is done.
void help_with_pieces(std::unique_lock<std::mutex>& hold, AheadJob& job) {
    while (!job.done) {
        size_t index;
        if (take_piece(*pool, job, &index)) {
            hold.unlock();
            {
                // Coded as a worker codes it: a failure that would end the
                // run leaves the piece undone without a word, and the pass
                // meets it once, in the member's turn, as without workers.
                AheadThreadScope as_worker;
                run_piece(*pool, job, index);
            }
            hold.lock();
            continue;
        }
        wait_a_little(hold, [&job] { return job.done || piece_ready(*pool, job); });
    }
}

}  // namespace

void compress_ahead_begin(int threads, const CoderSettings& settings) {
    compress_ahead_end();
    if (threads < 2) return;
    // Each worker's coder tables (about 200 KB) are made and freed for every
    // member; they stay in the worker's heap instead of going back to the
    // system after each member and being faulted in again for the next.
    heap_keep_free_top(WORKER_HEAP_KEPT);
    pool = new AheadPool(MEMORY_RING);
    pool->settings = settings;
    pool->settings.progress_on = 0;  // lines from many threads would mix
    {
        // Started with the interrupts held, which they keep: an interrupt is
        // handled on the pass's thread, where files are made and registered.
        InterruptsHeld held;
        for (int i = 0; i < threads; ++i) pool->workers.emplace_back(work_loop, pool);
    }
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
        if (size > 0 && size <= MEMORY_FILE_MOST)
            job->ring_space = pool->ring.take(static_cast<size_t>(size));
        if (codes_in_pieces(size, pool->settings)) job->pieces.resize(static_cast<size_t>(piece_count(size)));
        pool->jobs.push_back(job);
    }
    if (job->pieces.empty())
        pool->work.notify_one();
    else
        pool->work.notify_all();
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
        if (!skipped->pieces.empty()) {
            hold.unlock();
            cancel_pieces(*pool, *skipped);
            hold.lock();
        }
        settle(hold, *skipped);
        discard(*skipped);
        release_ring_space(*skipped);
    }
    std::shared_ptr<AheadJob> job = pool->jobs.front();
    bool ready;
    if (!job->pieces.empty()) {
        // This thread codes pieces too until none is left to start; the job
        // stays at the queue's front meanwhile, where the workers find it.
        help_with_pieces(hold, *job);
        pool->jobs.pop_front();
        hold.unlock();
        ready = !job->abandoned;
    } else if (!job->started) {
        pool->jobs.pop_front();
        // No worker got to it yet: this thread codes it itself.
        job->started = true;
        hold.unlock();
        // What cannot be opened or written here is done again in the
        // member's own way, which meets and reports it as without workers.
        ready = open_job(*job) && code_job(*job, pool->settings);
    } else {
        pool->jobs.pop_front();
        settle(hold, *job);
        hold.unlock();
        ready = !job->abandoned;
    }
    if (ready && job->in_memory) ready = take_from_memory(*job);
    if (job->source) std::fclose(job->source);
    job->source = nullptr;
    // A stream still open on its ring space is closed first: closing may write.
    if (!ready) discard(*job);
    hold.lock();
    // Its space goes back only now: until the stream was finished and its
    // bytes moved out, it was being written or read.
    release_ring_space(*job);
    hold.unlock();
    if (!ready) return false;
    *out = job->stream;
    job->stream = AheadStream();
    return true;
}
