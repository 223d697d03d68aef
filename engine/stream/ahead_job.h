// Inside compress_ahead: one queued member and the pool of workers. A member
// large enough to be coded in pieces (compeng/pieces.h) is shared out piece by
// piece, so that one large file keeps every worker busy; the finished pieces
// are joined onto its stream in order by whichever thread finishes the one
// the stream waits for.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compeng/coder_settings.h"
#include "compeng/pieces.h"
#include "stream/compress_ahead.h"
#include "stream/memory_ring.h"

struct PieceStreamCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

struct PieceSlot {
    // The piece's bytes wait in a temporary file of their own, not in
    // memory: pieces finished ahead of their turn would hold megabytes.
    std::unique_ptr<FILE, PieceStreamCloser> stream;
    CodedPiece coded;
    uint32_t crc = 0;  // of the piece's plain bytes
    bool crc_ok = false;
    bool done = false;
};

struct AheadJob {
    std::string path;
    int32_t size = 0;
    FILE* source = nullptr;
    AheadStream stream;
    // The space in the pool's memory ring the stream is coded into (as
    // many bytes as the file has: the coder never writes more), else null.
    char* ring_space = nullptr;
    bool in_memory = false;  // the stream is being coded into its ring space
    size_t memory_size = 0;  // its coded bytes there
    bool started = false;
    bool done = false;
    bool abandoned = false;  // the coder gave up on its worker: the pass codes it again

    // Coded in pieces when not empty. Under the pool's lock: which piece
    // starts next, how many are being coded, how many are on the stream.
    std::vector<PieceSlot> pieces;
    size_t next_piece = 0;
    size_t pieces_running = 0;
    size_t pieces_joined = 0;
    bool pieces_failed = false;  // no more pieces start; the pass codes the member itself
    // Held by the thread that joins pieces onto the stream; the fields
    // below belong to it.
    std::mutex join_lock;
    std::unique_ptr<PieceJoin> join;
    bool input_short = false;  // a piece found the file shorter than its size
    bool crc_ok = true;
};

struct AheadPool {
    std::mutex lock;
    std::condition_variable work;                // a job was queued, pieces may start, or the pool stops
    std::condition_variable finished;            // a job or a piece was finished
    std::deque<std::shared_ptr<AheadJob>> jobs;  // in the order the pass will take them
    std::vector<std::thread> workers;
    CoderSettings settings;
    bool stopping = false;
    MemoryRing ring;
    explicit AheadPool(size_t ring_size) : ring(ring_size) {}

    // How many pieces of one member may be started ahead of those on its
    // stream: each finished piece waits in memory until it is joined.
    size_t piece_window() const { return workers.size(); }
};

// Under the pool's lock: a piece of job that may start now, taken for the
// caller (true), or none. The window never holds a piece back while none is
// being coded: every finished piece is joined by then.
bool take_piece(AheadPool& pool, AheadJob& job, size_t* index);
bool piece_ready(const AheadPool& pool, const AheadJob& job);
// Codes the piece taken (outside the lock), then joins what is ready.
void run_piece(AheadPool& pool, AheadJob& job, size_t index);
// Stops the job's pieces from starting; the job is done once those being
// coded have finished. Not under the pool's lock.
void cancel_pieces(AheadPool& pool, AheadJob& job);
