#include "pass/member_decode.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_times.h"
#include "archive/check_values.h"
#include "archive/member_checks.h"
#include "archive/read_buffer.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "compeng/decode_stream.h"
#include "compeng/lh5.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/progress_meter.h"
#include "osdep/file_attrs.h"
#include "osdep/file_identity.h"
#include "osdep/file_io.h"
#include "osdep/file_names.h"
#include "osdep/file_times.h"
#include "osdep/paths.h"
#include "osdep/positional_reader.h"
#include "osdep/temp_registry.h"
#include "pass/extract_member.h"
#include "pass/extract_observer.h"
#include "pass/member_meta.h"
#include "pass/pass_ctx.h"
#include "pass/target_write.h"

namespace {

// Members handed out ahead of the one being settled, per worker: enough to
// keep every worker busy while the pass reads on, few enough that the open
// files and buffers stay small.
constexpr size_t JOBS_PER_WORKER = 16;

// Everything about one member that its settling needs; nothing points into
// the pass's member record, which moves on to the next member meanwhile.
struct DecodeJob {
    TargetWrite target;
    int fd = -1;              // the new file; closed once decoded
    int32_t packed = 0;       // stored bytes
    int32_t plain = 0;        // the file's length
    FileMeta meta;            // time, mode and owner of the new file
    std::string stored_name;  // the member's name in the archive
    bool has_part_crc = false, has_file_crc = false;
    uint32_t part_crc = 0, file_crc = 0;        // what the header promises
    uint32_t stored_crc = 0, plain_crc = 0;     // what was read and written
    std::string line;                           // the member line, when the pass prints them
    const PositionalReader* archive = nullptr;  // a worker reads the packed bytes here,
    int64_t offset = 0;                         // at this position
    DecodeOutcome outcome;
    int write_errno = 0;       // why the file took no more bytes
    bool ended_early = false;  // the archive ended inside the data
    bool from_range = false;   // read by a worker (the bytes were all there)
    bool times_set = false;    // the file has the member's time already
    std::exception_ptr exit;   // a request to end the run, met by a worker
    bool taken = false;        // by a worker; guarded by the pipeline's lock
    bool done = false;         // likewise
};

// The packed bytes through the pass's own reads of the archive.
// The packed bytes of one member, with the CRC of what was read when the
// header carries one.
struct PackedSource : DecodeSource {
    PackedSource(int32_t n, bool check) : left(n > 0 ? static_cast<uint32_t>(n) : 0), keep_crc(check) {}
    long read(void* buf, size_t n) override {
        if (n > left) n = left;
        if (n == 0) return 0;
        const long got = fetch(buf, n);
        const size_t taken = got > 0 ? static_cast<size_t>(got) : 0;
        if (taken < n) ended = true;
        left -= static_cast<uint32_t>(taken);
        if (keep_crc && taken) crc = crc32_update(crc, buf, taken);
        return static_cast<long>(taken);
    }
    // Reads what the decoder left, so that the check covers every stored
    // byte. False when the bytes are not wanted (no check): then they are
    // still unread.
    bool read_rest() {
        if (!keep_crc) return false;
        char buf[16384];
        while (left > 0 && !ended) read(buf, sizeof buf);
        return true;
    }
    virtual long fetch(void* buf, size_t n) = 0;
    uint32_t left;
    bool keep_crc;
    bool ended = false;
    uint32_t crc = 0;
};

// Through the pass's own reads of the archive.
struct ArchiveSource : PackedSource {
    ArchiveSource(TARFILE* a, int32_t n, bool check) : PackedSource(n, check), archive(a) {}
    long fetch(void* buf, size_t n) override { return tar_read(buf, 1, n, archive, ""); }
    TARFILE* archive;
};

// At their place in the archive file, by any thread.
struct RangeSource : PackedSource {
    RangeSource(const PositionalReader* r, int64_t at, int32_t n, bool check)
        : PackedSource(n, check), reader(r), position(at) {}
    long fetch(void* buf, size_t n) override {
        const long got = reader->read_at(buf, n, position);
        if (got > 0) position += got;
        return got;
    }
    const PositionalReader* reader;
    int64_t position;
};

// The plain bytes straight to the new file's descriptor, in the decoder's
// large pieces.
struct FileSink : DecodeSink {
    FileSink(int f, bool check) : fd(f), keep_crc(check) {}
    bool write(const void* buf, size_t n) override {
        if (keep_crc) crc = crc32_update(crc, buf, n);
        const char* p = static_cast<const char*>(buf);
        while (n > 0) {
            const long put = qx_write(fd, p, n);
            if (put <= 0) {
                error = put < 0 && errno ? errno : ENOSPC;
                return false;
            }
            p += put;
            n -= static_cast<size_t>(put);
        }
        return true;
    }
    int fd;
    bool keep_crc;
    int error = 0;
    uint32_t crc = 0;
};

// Decodes and closes the job's file; any thread.
void run_job(DecodeJob& job, PackedSource& source) {
    FileSink sink(job.fd, job.has_file_crc);
    job.outcome = compeng_decode_stream(source, sink, job.packed, job.plain);
    job.write_errno = sink.error;
    job.plain_crc = sink.crc;
    source.read_rest();
    job.stored_crc = source.crc;
    job.ended_early = source.ended;
    // Mode, owner and time go onto the completed file before it takes the
    // target's place.
    if (job.outcome.fault == 0 && !job.outcome.sink_failed)
        job.times_set = apply_file_meta(job.fd, job.meta, job.fd == job.target.new_fd) == 0;
    // A new target stays open until it is committed.
    if (job.fd != job.target.new_fd && qx_close(job.fd) != 0 && job.write_errno == 0 &&
        !job.outcome.sink_failed) {
        // A file system that reports the failed write only now.
        job.write_errno = errno ? errno : EIO;
        job.outcome.sink_failed = true;
    }
    job.fd = -1;
}

// What became of the member, said and done as the pass's own routine would.
// True when the file took its target's place.
bool settle(DecodeJob& job) {
    TargetWrite* w = &job.target;
    const char* path = w->final_path;
    progress_meter_advance(static_cast<uint64_t>(job.packed > 0 ? job.packed : 0));
    if (job.exit) {
        abandon_target_write(w);
        std::rethrow_exception(job.exit);
    }
    if (job.ended_early && !job.from_range) {
        // As when the copy of the packed bytes ends short: the pass ends
        // with the archive's own error.
        abandon_target_write(w);
        engine_state->error = ERR_UNEXPECTED_EOF;
        return false;
    }
    // The member fails alone: the old file stays as it was, the archive is
    // past its data and the later members are still tried.
    const auto fail = [&](bool unable_line) {
        if (unable_line) eng_printf("Unable to extract %s\n", path);
        abandon_target_write(w);
        ++failed_members;
        engine_state->error = 0;
        return false;
    };
    // Read where they lie, the bytes ended short all the same (the file was
    // cut while the pass read it): what came of them is not the member.
    if (job.ended_early) return fail(true);
    if (job.has_part_crc && job.stored_crc != job.part_crc) {
        // The stored bytes are not what was written: not decoded at all.
        report_check_mismatch(path, "stored data");
        return fail(true);
    }
    if (job.outcome.sink_failed) {
        // A full disk or a failing device; a later, smaller member may fit.
        report_write_failure(path, job.write_errno ? job.write_errno : EIO);
        return fail(false);
    }
    // The data did not decode; the compression engine has said why.
    if (compeng_report_outcome(job.outcome) != 0) return fail(true);
    if (job.has_file_crc && job.plain_crc != job.file_crc) {
        report_check_mismatch(path, "file");
        return fail(true);
    }
    const bool was_new = w->target_was_new;
    // Whoever watches learns the file's status from its descriptor while it
    // is still open, once its times are on it: a look by name costs more.
    FileStatus status;
    const bool status_known = extraction_observed() && job.times_set && w->new_fd >= 0 &&
                              descriptor_status(w->new_fd, &status) == 0;
    if (commit_target_write(w) != 0) {
        ++failed_members;
        return false;
    }
    if (!job.times_set) set_file_times(path, job.meta.seconds, job.meta.seconds);
    tell_file_placed(path, was_new, status_known ? &status : nullptr);
    // Later hard links of this run may point to a complete file.
    note_extracted(job.stored_name.c_str(), path);
    return true;
}

// Set while members are being settled: what one member's settling prints
// must not set off the settling of the members after it (their lines would
// come before its own last ones).
bool settling = false;

struct SettlingScope {
    bool was = settling;
    SettlingScope() { settling = true; }
    ~SettlingScope() { settling = was; }
    SettlingScope(const SettlingScope&) = delete;
    SettlingScope& operator=(const SettlingScope&) = delete;
};

// The archive file the workers read: which file it is, and the reader
// their reads go through. It lasts until the workers stop, which they do
// before the pass closes the file.
struct WorkerArchive {
    int fd = -1;
    FileIdentity identity;
    std::unique_ptr<PositionalReader> reader;
};
WorkerArchive worker_archive;

// The workers and the members in their hands, oldest first.
class Pipeline {
public:
    ~Pipeline() { stop(true); }

    bool busy() const { return !jobs_.empty(); }

    void submit(std::unique_ptr<DecodeJob> job, int workers) {
        start(workers);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            waiting_.push_back(job.get());
        }
        jobs_.push_back(std::move(job));
        work_.notify_one();
        // Settle what is done already, so that lines come out as they are
        // due; wait for the oldest only when enough are ahead.
        settle_ready();
        while (jobs_.size() > ahead_most_) settle_oldest();
    }

    // Settles every member still out.
    void drain() {
        while (!jobs_.empty()) settle_oldest();
    }

    // Ends the workers; without settling (a run being abandoned) the members
    // still out leave their targets as they were.
    void stop(bool abandon) {
        if (abandon) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                waiting_.clear();
            }
            for (auto& job : jobs_) wait_untaken(*job);
            for (auto& job : jobs_) {
                if (job->fd >= 0 && job->fd != job->target.new_fd) qx_close(job->fd);
                abandon_target_write(&job->target);
            }
            jobs_.clear();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (auto& t : threads_) t.join();
        threads_.clear();
        stopping_ = false;
        worker_archive = WorkerArchive{};
    }

    bool towards(const char* path) const {
        const size_t length = std::strlen(path);
        for (const auto& job : jobs_) {
            const char* held = job->target.final_path;
            const size_t n = std::strlen(held);
            if (n > length) continue;
            if (n == length
                    ? same_file_name(held, path)
                    : is_path_separator(path[n]) && same_file_name(std::string(path, n).c_str(), held))
                return true;
        }
        return false;
    }

private:
    void start(int workers) {
        if (!threads_.empty()) return;
        {
            // The workers are started with the interrupts held, and keep
            // them so: an interrupt is then handled where files are made and
            // registered as one step, never on a thread beside that step,
            // whose cleanup would pass over a file made just after it.
            InterruptsHeld held;
            for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
        }
        // Each member ahead holds its new file open: half of what the
        // process may hold open is left to the rest of the run.
        const int64_t allowed = qx_open_files_allowed() / 2;
        ahead_most_ = threads_.size() * JOBS_PER_WORKER;
        if (allowed < static_cast<int64_t>(ahead_most_))
            ahead_most_ = allowed > 1 ? static_cast<size_t>(allowed) : 1;
    }

    void work() {
        for (;;) {
            DecodeJob* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                work_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
                if (waiting_.empty()) return;
                job = waiting_.front();
                waiting_.pop_front();
                job->taken = true;
            }
            try {
                RangeSource source(job->archive, job->offset, job->packed, job->has_part_crc);
                run_job(*job, source);
            } catch (...) {
                // A run that must end (memory the coder cannot do without)
                // ends on the pass's thread, when this member is settled.
                if (job->fd >= 0 && job->fd != job->target.new_fd) qx_close(job->fd);
                job->fd = -1;
                job->exit = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                job->done = true;
            }
            done_.notify_all();
        }
    }

    void wait_for(DecodeJob& job) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&job] { return job.done; });
    }

    // Waits until no worker has the job in hand.
    void wait_untaken(DecodeJob& job) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&job] { return !job.taken || job.done; });
    }

    bool is_done(DecodeJob& job) {
        std::lock_guard<std::mutex> lock(mutex_);
        return job.done;
    }

    void settle_ready() {
        while (!jobs_.empty() && is_done(*jobs_.front())) settle_oldest();
    }

    void settle_oldest() {
        std::unique_ptr<DecodeJob> job = std::move(jobs_.front());
        jobs_.pop_front();
        wait_for(*job);
        // Settling prints and may ask; the pass was somewhere else, and its
        // error state is its own.
        const int32_t error = engine_state->error;
        const int32_t code = reason_code, reason = reason_errno;
        const int saved_errno = errno;
        SettlingScope one_at_a_time;
        if (!job->line.empty()) eng_list("%s", job->line.c_str());
        engine_state->error = ERR_NONE;
        settle(*job);
        engine_state->error = error;
        reason_code = code;
        reason_errno = reason;
        errno = saved_errno;
    }

    std::deque<std::unique_ptr<DecodeJob>> jobs_;  // the pass's thread alone
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<DecodeJob*> waiting_;  // not yet taken by a worker
    bool stopping_ = false;
    size_t ahead_most_ = 0;  // members out at most
};

Pipeline pipeline;

// Settles every member still out, one at a time.
void drain_pipeline() {
    settling = true;
    try {
        pipeline.drain();
    } catch (...) {
        // The run ends: what is still out leaves its target as it was.
        settling = false;
        pipeline.stop(true);
        throw;
    }
    settling = false;
}

// Before the pass says anything, the members ahead say theirs.
void settle_before_output() {
    if (settling || !pipeline.busy()) return;
    drain_pipeline();
}

// The workers read the archive file where the member's bytes lie, beside
// the pass's own reads: only an archive that is a whole file of its own
// on disk, through a reader that leaves the pass's position be.
bool workers_can_read(TARFILE* archive, int64_t offset, int32_t packed) {
    if (decode_threads <= 1 || engine_state->verbose) return false;
    if (!archive->file || (archive->mode & MODE_PLAIN_STREAM)) return false;
    // Which file is open now, every time: a descriptor number kept from an
    // earlier archive or volume may name another file by now, whose bytes a
    // reader with a handle of its own (Windows) would not read. Its size is
    // looked at every time as well: a file shorter than the one looked at
    // (or the same one written anew) would hand a cut member to a worker.
    const int fd = stream_fd(archive->file);
    FileIdentity identity;
    int64_t bytes = -1;
    if (fd_identity(fd, &identity, &bytes) != 0) return false;
    if (fd != worker_archive.fd || !same_file(identity, worker_archive.identity)) {
        // Members of another file still out are settled first (the member
        // is then decoded here), and their reader goes with the workers.
        if (pipeline.busy()) return false;
        worker_archive = WorkerArchive{};
        worker_archive.fd = fd;
        worker_archive.identity = identity;
        if (descriptor_is_regular(fd)) worker_archive.reader = std::make_unique<PositionalReader>(fd);
    }
    if (!worker_archive.reader || !worker_archive.reader->usable()) return false;
    // Bytes the file does not hold end the pass, as they do read in order.
    return offset >= 0 && bytes >= 0 && offset + packed <= bytes;
}

}  // namespace

bool decodes_directly(const TARMEMBER* member) {
    return (member->nm1 & NM1_COMPRESSED) && (member->nm1 & NM1_KIND_MASK) == NM1_WHOLE &&
           member->start_from == 0;
}

void decode_into_target(TARFILE* archive, TARMEMBER* member, TargetWrite* w, int fd) {
    auto job = std::make_unique<DecodeJob>();
    job->target = *w;
    w->temp_path[0] = '\0';  // the job's now
    w->new_fd = -1;
    w->new_named = false;
    job->fd = fd;
    job->packed = member->size;
    job->plain = member->size_of_file;
    job->meta = member_file_meta(member);
    job->stored_name = member->name;
    job->has_part_crc = member->meta.has_part_crc;
    job->part_crc = member->meta.part_crc;
    job->has_file_crc = member->meta.has_file_crc;
    job->file_crc = member->meta.file_crc;
    const bool listed = !(archive->mode & PASS_QUIET);

    const int64_t offset = tar_tell(archive);
    if (workers_can_read(archive, offset, member->size)) {
        job->archive = worker_archive.reader.get();
        job->offset = offset;
        job->from_range = true;
        if (listed) job->line = member_line(job->target.final_path, member);
        tar_lseek(archive, member->size, SEEK_CUR);
        set_output_barrier(settle_before_output);
        pipeline.submit(std::move(job), decode_threads);
        return;
    }

    settle_decoded_members();
    if (listed) eng_list("%s", member_line(job->target.final_path, member).c_str());
    ArchiveSource source(archive, member->size, job->has_part_crc);
    run_job(*job, source);
    // A member that failed early leaves bytes of its data unread.
    if (source.left > 0 && !source.ended) tar_lseek(archive, source.left, SEEK_CUR);
    settle(*job);
}

void settle_decoded_members() {
    if (pipeline.busy()) drain_pipeline();
}

void end_member_decoding() {
    settle_decoded_members();
    pipeline.stop(false);
}

bool decoding_members() { return pipeline.busy(); }

bool decoding_towards(const char* path) { return pipeline.busy() && pipeline.towards(path); }

void abandon_decoded_members() { pipeline.stop(true); }
