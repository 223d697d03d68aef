#include "core/progress_meter.h"

#include <cstdio>

#include "core/console.h"
#include "core/engine_host.h"
#include "core/engine_state.h"

namespace {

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

// Work shorter than the delay shows no display at all; after it the line is
// redrawn at most this often.
constexpr auto FIRST_SHOWN_AFTER = std::chrono::milliseconds(1000);
constexpr auto REDRAW_EVERY = std::chrono::milliseconds(250);

ProgressMeter run_meter(con_write_progress, FIRST_SHOWN_AFTER, REDRAW_EVERY);

}  // namespace

std::string progress_meter_line(uint64_t done, uint64_t total, double seconds) {
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::string line = amount(static_cast<double>(done));
    if (total > 0) {
        // The count leaves out headers, so it stays a little short of the
        // total; a file that grows meanwhile carries it past. Either way the
        // line shows at most 99% until the run has ended.
        const uint64_t shown_done = done < total ? done : total;
        int percent = static_cast<int>(100.0 * static_cast<double>(shown_done) / static_cast<double>(total));
        if (percent > 99) percent = 99;
        char tail[16];
        std::snprintf(tail, sizeof tail, " %3d%%", percent);
        line += " of " + amount(static_cast<double>(total)) + tail;
    }
    return line + "  " + amount(rate) + "/s";
}

void ProgressMeter::start(uint64_t total) {
    finish();
    owner_ = std::this_thread::get_id();
    total_ = total;
    started_ = drawn_ = Clock::now();
    running_ = true;
}

void ProgressMeter::advance(uint64_t bytes) {
    if (!running()) return;
    // A held copy moves bytes counted already; the line is still redrawn
    // with what the coders have counted meanwhile.
    if (!held_) done_.fetch_add(bytes, std::memory_order_relaxed);
    draw_when_due();
}

void ProgressMeter::coded(uint64_t bytes) {
    if (!running()) return;
    done_.fetch_add(bytes, std::memory_order_relaxed);
    draw_when_due();
}

void ProgressMeter::tick() {
    if (running()) draw_when_due();
}

void ProgressMeter::finish() {
    if (running() && shown_) {
        // Blank the line and leave the cursor at its start.
        sink_(("\r" + std::string(width_, ' ') + "\r").c_str());
    }
    running_ = false;
    done_ = 0;
    owner_ = std::thread::id();
    shown_ = held_ = false;
    total_ = 0;
    width_ = 0;
}

// Only the owner draws, once the delay and the redraw interval are over.
void ProgressMeter::draw_when_due() {
    if (std::this_thread::get_id() != owner_) return;
    const auto now = Clock::now();
    if (now - started_ < first_shown_after_) return;
    if (shown_ && now - drawn_ < redraw_every_) return;
    draw(now);
}

void ProgressMeter::draw(Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - started_).count();
    std::string line = progress_meter_line(done(), total_, seconds);
    const size_t width = line.size();
    // A shorter line covers what is left of the longer one before it.
    if (width < width_) line.append(width_ - width, ' ');
    width_ = width;
    sink_(("\r" + line).c_str());
    shown_ = true;
    drawn_ = now;
}

void progress_meter_start(uint64_t total) {
    run_meter.finish();
    // A host has its own ways of showing progress.
    if (current_host() || !console_progress_shown()) return;
    run_meter.start(total);
}

void progress_meter_set_delay(std::chrono::milliseconds delay) { run_meter.set_first_shown_after(delay); }
void progress_meter_advance(uint64_t bytes) { run_meter.advance(bytes); }
void progress_meter_coded(uint64_t bytes) { run_meter.coded(bytes); }
void progress_meter_hold(bool on) { run_meter.hold(on); }
void progress_meter_tick() { run_meter.tick(); }
void progress_meter_finish() { run_meter.finish(); }
