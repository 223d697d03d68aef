#include "core/progress_meter.h"

#include <chrono>
#include <cstdio>
#include <string>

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
    bool running = false;
    bool shown = false;
    bool held = false;
    uint64_t total = 0;
    uint64_t done = 0;
    Clock::time_point started;
    Clock::time_point drawn;
    size_t width = 0;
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
    const double seconds = std::chrono::duration<double>(now - meter.started).count();
    const double rate = seconds > 0 ? static_cast<double>(meter.done) / seconds : 0;
    std::string line = amount(static_cast<double>(meter.done));
    if (meter.total > 0) {
        // Compressed data moves fewer bytes than the files hold: the count
        // may stay short of the total, or pass it, until the run ends.
        const uint64_t shown_done = meter.done < meter.total ? meter.done : meter.total;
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

}  // namespace

void progress_meter_start(uint64_t total) {
    meter = Meter{};
    // A host has its own ways of showing progress.
    if (current_host() || !console_progress_shown()) return;
    meter.running = true;
    meter.total = total;
    meter.started = meter.drawn = Clock::now();
}

void progress_meter_hold(bool on) { meter.held = on; }

void progress_meter_advance(uint64_t bytes) {
    if (!meter.running || meter.held) return;
    meter.done += bytes;
    const auto now = Clock::now();
    if (now - meter.started < FIRST_SHOWN_AFTER) return;
    if (meter.shown && now - meter.drawn < REDRAW_EVERY) return;
    draw(now);
}

void progress_meter_finish() {
    if (meter.running && meter.shown) {
        // Blank the line and leave the cursor at its start.
        con_write_progress(("\r" + std::string(meter.width, ' ') + "\r").c_str());
    }
    meter = Meter{};
}
