// The progress display of a long run on the console: bytes done of the
// total, the percentage and the rate, redrawn in place on one line. The
// console shows it only on a terminal, so it never reaches a file or pipe.
//
// The thread that starts the run owns the display: only it draws. Coding
// jobs on other threads only add to the count (which is atomic), and the
// owner shows their work the next time it advances or ticks.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

class ProgressMeter {
public:
    using Clock = std::chrono::steady_clock;
    // Takes each text to show: a line that starts with "\r" and overwrites
    // the one before.
    using Sink = int (*)(const char* text);

    ProgressMeter(Sink sink, Clock::duration first_shown_after, Clock::duration redraw_every)
        : sink_(sink), first_shown_after_(first_shown_after), redraw_every_(redraw_every) {}

    void start(uint64_t total);
    void hold(bool on) { held_ = on; }
    // Copies by the owner; counted only while not held, drawn either way.
    void advance(uint64_t bytes);
    // Bytes a coding job worked on; from any thread, held or not.
    void coded(uint64_t bytes);
    void tick();
    void finish();

    bool running() const { return running_.load(std::memory_order_relaxed); }
    uint64_t done() const { return done_.load(std::memory_order_relaxed); }
    void set_first_shown_after(Clock::duration d) { first_shown_after_ = d; }

private:
    void draw_when_due();
    void draw(Clock::time_point now);

    Sink sink_;
    Clock::duration first_shown_after_;
    Clock::duration redraw_every_;
    // Set and cleared by the owner only while no coding job of the run runs
    // elsewhere; coding jobs read it before they add.
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> done_{0};
    // The rest belongs to the owner.
    std::thread::id owner_;
    bool shown_ = false;
    bool held_ = false;
    uint64_t total_ = 0;
    Clock::time_point started_;
    Clock::time_point drawn_;
    size_t width_ = 0;
};

// The line of the run without its "\r": done (of total, percentage) and rate.
std::string progress_meter_line(uint64_t done, uint64_t total, double seconds);

// The run's meter on the console (not shown when a host is registered or the
// console shows no progress). Starts a run of total bytes (0 when unknown);
// the display waits a moment before it first shows, so short runs print
// nothing.
void progress_meter_start(uint64_t total);
// How long the work goes on before the display first shows (1 s unless set).
void progress_meter_set_delay(std::chrono::milliseconds delay);
// Bytes of the run copied just now by the run's own thread (into or out of
// the archive); nothing while the copy is held (below).
void progress_meter_advance(uint64_t bytes);
// Bytes a coding job worked on just now: the plain bytes an encoder read, the
// stored bytes a decoder read. Safe from any thread.
void progress_meter_coded(uint64_t bytes);
// A compressed member's bytes count where the coder works on them; while the
// run's thread copies them to and from temporary files it holds the meter,
// and those copies count for nothing.
void progress_meter_hold(bool on);
// Redraws the line when it is due; for the run's thread while it waits for
// coding jobs on other threads.
void progress_meter_tick();
// Ends the run and takes the line away.
void progress_meter_finish();
