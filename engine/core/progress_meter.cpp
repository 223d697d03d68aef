#include "core/progress_meter.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "core/console.h"
#include "core/engine_host.h"
#include "core/engine_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Work shorter than this shows no display at all; after it the line is
// redrawn at most this often.
constexpr auto FIRST_SHOWN_AFTER = std::chrono::milliseconds(1000);
constexpr auto REDRAW_EVERY = std::chrono::milliseconds(250);

struct Meter {
    // Set and cleared by the owner only while no coding job of the run is
    // running elsewhere; coding jobs read it before they add.
    std::atomic<bool> running{false};
    std::atomic<uint64_t> done{0};
    // The rest belongs to the owner.
    std::thread::id owner;
    bool shown = false;
    bool held = false;
    uint64_t total = 0;
    Clock::time_point started;
    Clock::time_point drawn;
    size_t width = 0;

    void reset() {
        running = false;
        done = 0;
        owner = std::thread::id();
        shown = false;
        held = false;
        total = 0;
        width = 0;
    }
} meter;

std::string amount(double bytes) {
    static const char* const UNITS[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytes >= 1024.0 && unit < 4) {
        bytes /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, UNITS[unit]);
    return text;
}

void draw(Clock::time_point now) {
    const uint64_t done = meter.done.load(std::memory_order_relaxed);
    const double seconds = std::chrono::duration<double>(now - meter.started).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::string line = amount(static_cast<double>(done));
    if (meter.total > 0) {
        // The count leaves out headers, so it stays a little short of the
        // total; a file that grows meanwhile carries it past. Either way
        // the line shows at most 99% until the run has ended.
        const uint64_t shown_done = done < meter.total ? done : meter.total;
        int percent = static_cast<int>(100.0 * static_cast<double>(shown_done) / static_cast<double>(meter.total));
        if (percent > 99) percent = 99;
        char tail[48];
        std::snprintf(tail, sizeof tail, " %3d%%", percent);
        line += " of " + amount(static_cast<double>(meter.total)) + tail;
    }
    line += "  " + amount(rate) + "/s";
    const size_t width = line.size();
    if (width < meter.width) line.append(meter.width - width, ' ');
    meter.width = width;
    con_write_progress(("\r" + line).c_str());
    meter.shown = true;
    meter.drawn = now;
}

// The owner redraws when the first wait and the redraw interval are over.
void draw_when_due() {
    if (std::this_thread::get_id() != meter.owner) return;
    const auto now = Clock::now();
    if (now - meter.started < FIRST_SHOWN_AFTER) return;
    if (meter.shown && now - meter.drawn < REDRAW_EVERY) return;
    draw(now);
}

}  // namespace

void progress_meter_start(uint64_t total) {
    meter.reset();
    // A host has its own ways of showing progress.
    if (current_host() || !console_progress_shown()) return;
    meter.owner = std::this_thread::get_id();
    meter.total = total;
    meter.started = meter.drawn = Clock::now();
    meter.running = true;
}

void progress_meter_hold(bool on) { meter.held = on; }

void progress_meter_advance(uint64_t bytes) {
    if (!meter.running.load(std::memory_order_relaxed) || meter.held) return;
    meter.done.fetch_add(bytes, std::memory_order_relaxed);
    draw_when_due();
}

void progress_meter_coded(uint64_t bytes) {
    if (!meter.running.load(std::memory_order_relaxed)) return;
    meter.done.fetch_add(bytes, std::memory_order_relaxed);
    draw_when_due();
}

void progress_meter_tick() {
    if (meter.running.load(std::memory_order_relaxed)) draw_when_due();
}

void progress_meter_finish() {
    if (meter.running && meter.shown) {
        // Blank the line and leave the cursor at its start.
        con_write_progress(("\r" + std::string(meter.width, ' ') + "\r").c_str());
    }
    meter.reset();
}
