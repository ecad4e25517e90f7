// The packed date's fields and the 26-character date text.
#include "form/form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kinfolio;

namespace {

std::string text_of(PackedDate date, int style) {
    char buffer[DATE_TEXT_SIZE];
    return format_date(buffer, date, style);
}

TEST(PackedDate, FieldsSitAtTheirBitsAndKeepOwnerBits) {
    PackedDate date = date_make(1987, 1, 31, DATE_AFTER, true);
    EXPECT_EQ(date, (1987u << 20) | (1u << 16) | (31u << 11) | (3u << 8) | 0x80u);
    EXPECT_EQ(date_year(date), 1987);
    EXPECT_EQ(date_month(date), 1);
    EXPECT_EQ(date_day(date), 31);
    EXPECT_EQ(date_qualifier(date), DATE_AFTER);
    EXPECT_TRUE(date_is_julian(date));

    // An end-of-marriage date keeps its end reason and name choice in bits 0-6.
    PackedDate end = 0x5Bu;
    end = date_with_year(end, 2047);
    end = date_with_month(end, 12);
    end = date_with_day(end, 1);
    end = date_with_qualifier(end, DATE_BEFORE);
    end = date_with_julian(end, true);
    end = date_with_julian(end, false);
    EXPECT_EQ(end & DATE_OWNER_MASK, 0x5Bu);
    EXPECT_EQ(date_year(end), 2047);
    EXPECT_EQ(date_month(end), 12);
    EXPECT_EQ(date_day(end), 1);
    EXPECT_EQ(date_qualifier(end), DATE_BEFORE);
    EXPECT_FALSE(date_is_julian(end));

    // A value too wide for its field does not spill into the next one.
    EXPECT_EQ(date_with_day(0, 32), 0u);
    EXPECT_EQ(date_with_month(date_make(1900, 0, 5, 0, false), 16), date_make(1900, 0, 5, 0, false));
}

struct FormatCase {
    PackedDate date;
    int style;
    const char* text;
};

TEST(FormatDate, ShowsEachPartInTheOrderOfTheStyle) {
    const FormatCase cases[] = {
        {0, DAY_FIRST, " Date:  __ ___ ____       "},
        {0, MONTH_FIRST, " Date:  ___ __ ____       "},
        {date_make(1776, 7, 4, DATE_APPROX, false), MONTH_FIRST, ":Approx Jul  4 1776       "},
        {date_make(1776, 7, 4, DATE_APPROX, false), DAY_FIRST, ":Approx  4 Jul 1776       "},
        {date_make(1987, 1, 31, DATE_EXACT, false), MONTH_FIRST, " Date:  Jan 31 1987       "},
        {date_make(1987, 1, 31, DATE_EXACT, false), DAY_FIRST, " Date:  31 Jan 1987       "},
        {date_make(1850, 0, 0, DATE_APPROX, false), DAY_FIRST, ":Approx __ ___ 1850       "},
        {date_make(1702, 2, 10, DATE_BEFORE, true), DAY_FIRST, ":Before 10 Feb 1702(Jln C)"},
        {date_make(1702, 2, 10, DATE_BEFORE, true), MONTH_FIRST, ":Before Feb 10 1702(Jln C)"},
        {date_make(12, 12, 0, DATE_AFTER, false), DAY_FIRST, ": After __ Dec 12         "},
        {date_make(0, 5, 9, DATE_EXACT, false), DAY_FIRST, " Date:   9 May ____       "},
        // Any style other than month-first shows the day first (a text event's type is 2).
        {date_make(1987, 3, 1, DATE_EXACT, false), 2, " Date:   1 Mar 1987       "},
        // The owner bits are not part of the text.
        {date_make(1900, 6, 15, DATE_EXACT, false) | 0x7Fu, DAY_FIRST, " Date:  15 Jun 1900       "},
        // A damaged record's month 13-15 and qualifier 4-7 keep the text in its width.
        {date_make(1900, 14, 2, 6, false), DAY_FIRST, " Date:   2 ___ 1900       "},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(text_of(c.date, c.style), c.text) << std::hex << c.date;
}

TEST(FormatDate, IsAlwaysTwentySixCharacters) {
    const int years[] = {0, 1, 9, 10, 99, 100, 999, 1000, 2047, 4095};
    const int days[] = {0, 1, 9, 10, 31};
    for (int year : years)
        for (int month = 0; month <= 15; month++)
            for (int day : days)
                for (int qualifier = 0; qualifier <= 7; qualifier++)
                    for (int julian = 0; julian <= 1; julian++)
                        for (int style = 0; style <= 2; style++) {
                            char buffer[DATE_TEXT_SIZE + 8];
                            memset(buffer, '#', sizeof buffer);
                            PackedDate date = date_make(year, month, day, qualifier, julian != 0);
                            format_date(buffer, date, style);
                            ASSERT_EQ(strlen(buffer), size_t(DATE_TEXT_LENGTH)) << std::hex << date;
                            ASSERT_EQ(buffer[DATE_TEXT_SIZE], '#'); // nothing written past the text
                        }
}

} // namespace
