// The clock: fixed settings for tests, the tick counter's wrap, and the real
// clock behind them.
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "platform/platform.h"

using namespace kinfolio;

class Clock : public ::testing::Test {
protected:
    void TearDown() override { clock_use_real(); }
};

TEST_F(Clock, FixedTicksMoveOnlyWhenAdvancedAndWrapAt32Bits) {
    clock_set_ticks(100);
    EXPECT_EQ(clock_ticks(), 100u);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(clock_ticks(), 100u);
    clock_advance_ticks(5);
    EXPECT_EQ(clock_ticks(), 105u);
    clock_set_ticks(0xFFFFFFFEu);
    clock_advance_ticks(3);
    EXPECT_EQ(clock_ticks(), 1u);
}

TEST_F(Clock, RealTicksRunAtTheTimerRate) {
    clock_use_real();
    uint32_t before = clock_ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    uint32_t after = clock_ticks();
    // 300 ms is 5.46 ticks: at least 5 must have passed (no upper bound: a busy
    // machine may sleep longer).
    EXPECT_GE(after - before, 5u);
}

TEST_F(Clock, AdvancingTheRealClockFixesItAtItsCount) {
    clock_use_real();
    uint32_t now = clock_ticks();
    clock_advance_ticks(10);
    uint32_t fixed = clock_ticks();
    EXPECT_GE(fixed, now + 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(clock_ticks(), fixed);
}

TEST_F(Clock, FixedSecondsAndDateAreIndependent) {
    clock_set_seconds(1700000000);
    EXPECT_EQ(clock_seconds(), 1700000000);
    int year = 0, month = 0, day = 0;
    clock_set_date(1999, 12, 31);
    clock_local_date(&year, &month, &day);
    EXPECT_EQ(year, 1999);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 31);
    EXPECT_EQ(clock_seconds(), 1700000000); // the date does not move the seconds
    clock_set_ticks(7);
    clock_use_real();
    EXPECT_NE(clock_seconds(), 1700000000);
}

TEST_F(Clock, RealSecondsAndDateAreTheSystemsLocalTime) {
    clock_use_real();
    time_t before = time(nullptr);
    int64_t seconds = clock_seconds();
    int year = 0, month = 0, day = 0;
    clock_local_date(&year, &month, &day);
    time_t after = time(nullptr);
    EXPECT_GE(seconds, static_cast<int64_t>(before));
    EXPECT_LE(seconds, static_cast<int64_t>(after));
    // The date is today's local date (either side of a midnight during the test).
    bool matched = false;
    for (time_t t : {before, after}) {
        tm local = {};
        localtime_r(&t, &local);
        matched =
            matched || (year == local.tm_year + 1900 && month == local.tm_mon + 1 && day == local.tm_mday);
    }
    EXPECT_TRUE(matched) << year << "-" << month << "-" << day;
}
