// The clock: PC timer ticks (18.2 a second) of a monotonic clock counted from the
// start of the program, time stamps in seconds since 1970, and the local date.
// Tests may fix each of the three; clock_use_real puts the real clock back.
#include <ctime>

#include "platform/platform.h"

namespace kinfolio {

// Nanoseconds of the monotonic clock. The coarse clock (a few milliseconds
// fine, read without asking the hardware) is far finer than a tick of 55 ms
// and costs next to nothing: the guarded file calls read it on every access.
static int64_t monotonic_ns() {
    timespec now = {};
#ifdef CLOCK_MONOTONIC_COARSE
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
#else
    clock_gettime(CLOCK_MONOTONIC, &now);
#endif
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Invariants:
//  1. start_ns is the monotonic time the program started, read once while the
//     program's statics are set up, so that ticks count from its start.
//  2. While ticks_fixed, clock_ticks returns fixed_ticks and only
//     clock_advance_ticks moves it; the other two settings are independent.
struct ClockState {
    int64_t start_ns = monotonic_ns(); // the monotonic time the program started
    bool ticks_fixed = false;          // clock_set_ticks was called
    uint32_t fixed_ticks = 0;          // the tick count while fixed
    bool seconds_fixed = false;        // clock_set_seconds was called
    int64_t fixed_seconds = 0;         // seconds since 1970 while fixed
    bool date_fixed = false;           // clock_set_date was called
    int fixed_year = 0;                // 4 digits
    int fixed_month = 0;               // 1..12
    int fixed_day = 0;                 // 1..31
};
// One per process: the program has one clock, and a test fixes it for all.
static ClockState clock_state;

uint32_t clock_ticks() {
    if (clock_state.ticks_fixed) return clock_state.fixed_ticks;
    int64_t elapsed = monotonic_ns() - clock_state.start_ns;
    if (elapsed < 0) elapsed = 0;
    // ticks = elapsed seconds * 18.2, split into whole seconds and the rest so
    // that the product cannot overflow however long the program runs.
    uint64_t secs = static_cast<uint64_t>(elapsed) / 1000000000ULL;
    uint64_t rest_ns = static_cast<uint64_t>(elapsed) % 1000000000ULL;
    uint64_t whole = (secs * 182 + rest_ns * 182 / 1000000000ULL) / 10;
    return static_cast<uint32_t>(whole); // wraps at 2^32 as the PC counter rolls over
}

int64_t clock_seconds() {
    if (clock_state.seconds_fixed) return clock_state.fixed_seconds;
    return static_cast<int64_t>(time(nullptr));
}

void clock_local_date(int* year, int* month, int* day) {
    int y = clock_state.fixed_year, m = clock_state.fixed_month, d = clock_state.fixed_day;
    if (!clock_state.date_fixed) {
        time_t now = time(nullptr);
        tm local = {};
        localtime_r(&now, &local);
        y = local.tm_year + 1900;
        m = local.tm_mon + 1;
        d = local.tm_mday;
    }
    if (year) *year = y;
    if (month) *month = m;
    if (day) *day = d;
}

void clock_set_ticks(uint32_t ticks) {
    clock_state.ticks_fixed = true;
    clock_state.fixed_ticks = ticks;
}

// Moves a fixed tick count on (wrapping at 2^32); a real clock is first fixed at
// its present count so that a test can step it.
void clock_advance_ticks(uint32_t ticks) {
    if (!clock_state.ticks_fixed) clock_set_ticks(clock_ticks());
    clock_state.fixed_ticks += ticks;
}

void clock_set_seconds(int64_t seconds) {
    clock_state.seconds_fixed = true;
    clock_state.fixed_seconds = seconds;
}

void clock_set_date(int year, int month, int day) {
    clock_state.date_fixed = true;
    clock_state.fixed_year = year;
    clock_state.fixed_month = month;
    clock_state.fixed_day = day;
}

void clock_use_real() {
    clock_state.ticks_fixed = false;
    clock_state.seconds_fixed = false;
    clock_state.date_fixed = false;
}

} // namespace kinfolio
