// Reading typed dates: month words, month/day/year numbers and the century of
// two-digit years. Every case runs as a flow on the virtual console with no
// keys, so an unexpected message box fails the case instead of hanging.
#include "form/form.h"
#include "shell/shell.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kinfolio;

namespace {

class DateParse : public ::testing::Test {
protected:
    void SetUp() override {
        harness_reset();
        saved_year = current_year;
        current_year = 1987;
    }
    void TearDown() override { current_year = saved_year; }

    // The date read from `text` (starting from `start`), checked to show no message.
    PackedDate parse(const char* text, PackedDate start = 0) {
        PackedDate date = start;
        FlowResult r = run_flow([&] { date = date_from_text(text, int(strlen(text)), start); }, {});
        EXPECT_FALSE(r.keys_ran_out) << "unexpected wait for a key on «" << text << "»\n" << r.screen;
        return date;
    }

    int16_t saved_year = 0;
};

struct TextCase {
    const char* text;
    int year, month, day;
};

TEST_F(DateParse, TypedTextGivesMonthDayAndYear) {
    const TextCase cases[] = {
        {"12/25/1900", 1900, 12, 25},
        {"25 12 1900", 1900, 12, 25},
        {"5 1900", 1900, 5, 0},
        {"31 Jan 1987", 1987, 1, 31},
        {"Jan 31 1987", 1987, 1, 31},
        {"  jan31,1987", 1987, 1, 31},
        {"1 2 3", 1903, 1, 2},    // month, day, then a year of this century
        {"q 5 1900", 1900, 0, 5}, // a word that names no month still blocks month numbers
        {"x 5 1900", 1900, 5, 0}, // lower-case x is not a date letter
        {"1900", 1900, 0, 0},
        {"Feb 1702", 1702, 2, 0},
        {"Mar", 0, 3, 0},
        {"31 Feb 1900", 1900, 2, 31}, // the day is not checked against the month
        {"0 0 0", 0, 0, 0},           // zeros fit no part
        {"40 13 1900", 1940, 0, 13},  // 40: no month, no day, a year; 13: the day
        {"Dec 99 5", 1899, 12, 5},    // 99 is no day, so it is the year; 5 is the day
        {"!!! ???", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const TextCase& c : cases) {
        PackedDate date = parse(c.text);
        EXPECT_EQ(date_year(date), c.year) << c.text;
        EXPECT_EQ(date_month(date), c.month) << c.text;
        EXPECT_EQ(date_day(date), c.day) << c.text;
    }
}

TEST_F(DateParse, ReadingClearsQualifierAndCalendarButKeepsOwnerBits) {
    PackedDate start = date_make(1700, 3, 3, DATE_BEFORE, true) | 0x55u;
    PackedDate date = parse("4 Jul 1776", start);
    EXPECT_EQ(date, date_make(1776, 7, 4, DATE_EXACT, false) | 0x55u);
    // Junk leaves an empty date apart from the owner bits.
    EXPECT_EQ(parse("--/--", start), 0x55u);
}

TEST_F(DateParse, OverlongRunsAreReadWithoutOverflow) {
    // Runs far longer than the entry field: leading zeros carry no value, a huge
    // number fits no part (the year refusal is checked in SetYear below).
    std::string zeros = std::string(60, '0') + "5 " + std::string(40, '0') + "12";
    PackedDate date = parse(zeros.c_str());
    EXPECT_EQ(date_month(date), 5);
    EXPECT_EQ(date_day(date), 12);
    // A long word is read by its first letters: "DDD..." is no month name, the code D.
    std::string letters = std::string(200, 'D') + " 3";
    date = parse(letters.c_str());
    EXPECT_EQ(date_month(date), 12);
    EXPECT_EQ(date_day(date), 3);
}

struct MonthCase {
    const char* token;
    int month; // 0 = no month set
};

TEST_F(DateParse, MonthWords) {
    const MonthCase cases[] = {
        {"january", 1}, {"JAN", 1},  {"Janvier", 1}, {"Ja", 1}, {"Jn", 6}, {"jl", 7},  {"mr", 3},   {"my", 5},
        {"au", 8},      {"ma", 5},   {"J", 7},       {"Ap", 4}, {"Ag", 8}, {"Jxn", 6}, {"sept", 9}, {"o", 10},
        {"n", 11},      {"DEC", 12}, {"f", 2},       {"q", 0},  {"B", 0},  {"Zz", 0},
    };
    for (const MonthCase& c : cases) {
        PackedDate date = date_make(1900, 0, 7, DATE_APPROX, true) | 0x21u;
        bool set = set_month_by_name(c.token, &date);
        EXPECT_EQ(set, c.month != 0) << c.token;
        EXPECT_EQ(date_month(date), c.month) << c.token;
        // Nothing but the month changes.
        EXPECT_EQ(date & ~DATE_MONTH_MASK, date_make(1900, 0, 7, DATE_APPROX, true) | 0x21u) << c.token;
    }
}

struct NumberCase {
    const char* token;
    bool month_ok, day_ok;
};

TEST_F(DateParse, MonthAndDayNumbersInRangeOnly) {
    const NumberCase cases[] = {
        {"0", false, false}, {"1", true, true},    {"12", true, true},  {"13", false, true},
        {"31", false, true}, {"32", false, false}, {"007", true, true}, {"99999999999", false, false},
        {"", false, false},
    };
    for (const NumberCase& c : cases) {
        PackedDate date = date_make(1900, 0, 0, 0, false);
        EXPECT_EQ(set_month_number(c.token, &date), c.month_ok) << c.token;
        EXPECT_EQ(set_day(c.token, &date), c.day_ok) << c.token;
        EXPECT_EQ(date_year(date), 1900) << c.token;
    }
    PackedDate date = 0;
    ASSERT_TRUE(set_day("31", &date));
    ASSERT_TRUE(set_month_number("2", &date));
    EXPECT_EQ(date, date_make(0, 2, 31, 0, false));
}

struct YearCase {
    int current;
    const char* token;
    int year; // 0 = refused
};

TEST_F(DateParse, SetYearPlacesTwoDigitYearsByTheCurrentYear) {
    const YearCase cases[] = {
        {1987, "5", 1905},    {1987, "87", 1987}, {1987, "88", 1888}, {1987, "99", 1899},
        {1987, "1", 1901},    {1987, "0", 0},     {1987, "100", 100}, {1987, "2047", 2047},
        {1987, "1582", 1582}, {2024, "24", 2024}, {2024, "25", 1925}, {2024, "00", 0},
        {2000, "1", 1901},    {2000, "99", 1999}, {1999, "99", 1999}, {2001, "1", 2001},
        {2001, "2", 1902},    {2024, "05", 2005},
    };
    for (const YearCase& c : cases) {
        current_year = int16_t(c.current);
        PackedDate date = date_make(0, 3, 4, DATE_AFTER, true) | 0x01u;
        bool ok = false;
        FlowResult r = run_flow([&] { ok = set_year(c.token, &date); }, {});
        EXPECT_FALSE(r.keys_ran_out) << c.token << "\n" << r.screen;
        EXPECT_EQ(ok, c.year != 0) << c.current << " " << c.token;
        EXPECT_EQ(date, date_with_year(date_make(0, 3, 4, DATE_AFTER, true) | 0x01u, c.year))
            << c.current << " " << c.token;
    }
}

TEST_F(DateParse, SetYearRefusesYearsAbove2047WithAMessage) {
    const char* tokens[] = {"2048", "9999", "99999999999999999999"};
    for (const char* token : tokens) {
        harness_reset();
        PackedDate date = date_make(1900, 1, 1, 0, false);
        bool ok = true;
        FlowResult shown = run_flow([&] { ok = set_year(token, &date); }, {});
        EXPECT_TRUE(shown.keys_ran_out) << token;
        EXPECT_NE(shown.screen.find("Year entered must be less than 2048"), std::string::npos)
            << shown.screen;

        harness_reset();
        FlowResult r = run_flow([&] { ok = set_year(token, &date); }, {' '});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_FALSE(ok) << token;
        EXPECT_EQ(date, date_make(1900, 1, 1, 0, false)) << token;
    }
}

} // namespace
