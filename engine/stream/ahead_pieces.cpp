// The pieces of a member coded ahead: each is coded by any thread from a
// stream of its own on the file, and joined onto the member's stream in
// order. The joined stream is bit for bit the one a single coder makes.
#include <cstring>

#include "archive/check_values.h"
#include "compeng/encoder.h"
#include "compeng/lh5.h"
#include "osdep/file_io.h"
#include "stream/ahead_job.h"
#include "stream/temp_names.h"

namespace {

int32_t piece_start(size_t index) { return static_cast<int32_t>(index) * CODING_PIECE; }
int32_t piece_length(const AheadJob& job, size_t index) {
    const int32_t left = job.size - piece_start(index);
    return left < CODING_PIECE ? left : CODING_PIECE;
}

// Codes the piece from a stream of its own, with the window before it read
// from the file as well. False when the file cannot be opened or read.
bool code_piece(const AheadJob& job, size_t index, const CoderSettings& settings, PieceSlot& slot) {
    FILE* in = qx_fopen_regular(job.path.c_str());
    if (!in) return false;
    const int32_t start = piece_start(index);
    const int32_t length = piece_length(job, index);
    const int history_size = start < DICT_SIZE ? start : DICT_SIZE;
    uint8_t history[DICT_SIZE];
    bool ok = qx_fseek(in, start - history_size, SEEK_SET) == 0;
    if (ok &&
        std::fread(history, 1, static_cast<size_t>(history_size), in) < static_cast<size_t>(history_size)) {
        // The file is shorter than it was: the piece has nothing to code.
        slot.coded.read = 0;
    } else if (ok) {
        // A small buffer on the stack: a piece is checked on every worker at once.
        uint8_t buf[16384];
        slot.crc_ok = stream_crc32(in, length, &slot.crc, buf, sizeof buf);
        // A file that cannot be read is left to the pass, which reports it.
        ok = stream_crc32_read_error() == 0;
        if (ok) {
            slot.stream.reset(temp_create_unnamed());
            ok = slot.stream != nullptr;
        }
        if (ok) {
            encode_piece(in, slot.stream.get(), length, history, history_size, settings, &slot.coded);
            ok = std::fflush(slot.stream.get()) == 0 && qx_fseek(slot.stream.get(), 0, SEEK_SET) == 0;
        }
    }
    std::fclose(in);
    return ok;
}

// Appends one finished piece to the member's stream (under the job's join
// lock), made on the first.
bool join_piece(AheadJob& job, size_t index, PieceSlot& slot) {
    if (!job.join) {
        job.stream.packed = temp_create_unnamed();
        if (!job.stream.packed) return false;
        job.join.reset(new PieceJoin(job.stream.packed));
    }
    const int32_t length = piece_length(job, index);
    if (slot.coded.read < length) job.input_short = true;
    if (!slot.crc_ok)
        job.crc_ok = false;
    else
        job.stream.file_crc = index == 0 ? slot.crc : crc32_join(job.stream.file_crc, slot.crc, length);
    const bool ok = !slot.stream || job.join->append(slot.stream.get(), slot.coded);
    slot.stream.reset();
    return ok;
}

// The whole stream once every piece is on it: what the coder would have
// told of it, its length and check values, positioned at its start.
bool finish_stream(AheadJob& job) {
    if (!job.join || !job.join->finish() || std::fflush(job.stream.packed) != 0) return false;
    AheadStream& s = job.stream;
    s.packed_size = job.join->stream_size();
    if (job.input_short)
        s.coded = ENCODE_SHORT_INPUT;
    else
        s.coded = s.packed_size >= job.size ? ENCODE_NOT_SMALLER : ENCODE_OK;
    s.has_file_crc = job.crc_ok;
    if (qx_fseek(s.packed, 0, SEEK_SET) != 0) return false;
    if (s.coded == ENCODE_OK) s.has_packed_crc = stream_crc32(s.packed, s.packed_size, &s.packed_crc);
    return true;
}

// Joins the finished pieces that are next in order, and ends the job when
// nothing of it is left to do.
void join_ready(AheadPool& pool, AheadJob& job) {
    std::lock_guard<std::mutex> joining(job.join_lock);
    for (;;) {
        PieceSlot* slot;
        size_t index;
        {
            std::lock_guard<std::mutex> hold(pool.lock);
            index = job.pieces_joined;
            if (job.pieces_failed || index == job.pieces.size() || !job.pieces[index].done) break;
            slot = &job.pieces[index];
        }
        const bool ok = join_piece(job, index, *slot);
        {
            std::lock_guard<std::mutex> hold(pool.lock);
            if (ok)
                ++job.pieces_joined;
            else
                job.pieces_failed = true;
        }
        // A place in the window of pieces opened.
        pool.work.notify_all();
        pool.finished.notify_all();
        if (!ok) break;
    }
    bool complete;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        complete = !job.done && job.pieces_running == 0 &&
                   (job.pieces_failed || job.pieces_joined == job.pieces.size());
    }
    if (!complete) return;
    const bool ok = !job.pieces_failed && finish_stream(job);
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        job.done = true;
        job.abandoned = !ok;
    }
    pool.finished.notify_all();
}

}  // namespace

bool piece_ready(const AheadPool& pool, const AheadJob& job) {
    return !job.pieces.empty() && !job.pieces_failed && job.next_piece < job.pieces.size() &&
           job.next_piece - job.pieces_joined < pool.piece_window();
}

bool take_piece(AheadPool& pool, AheadJob& job, size_t* index) {
    if (!piece_ready(pool, job)) return false;
    *index = job.next_piece++;
    ++job.pieces_running;
    job.started = true;
    return true;
}

void run_piece(AheadPool& pool, AheadJob& job, size_t index) {
    PieceSlot& slot = job.pieces[index];
    bool ok;
    try {
        ok = code_piece(job, index, pool.settings, slot);
    } catch (...) {
        // WorkAbandoned, or memory for the piece's bytes.
        ok = false;
    }
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        slot.done = true;
        --job.pieces_running;
        if (!ok) job.pieces_failed = true;
    }
    pool.finished.notify_all();
    join_ready(pool, job);
}

void cancel_pieces(AheadPool& pool, AheadJob& job) {
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        if (job.pieces.empty() || job.done) return;
        job.pieces_failed = true;
    }
    join_ready(pool, job);
}
