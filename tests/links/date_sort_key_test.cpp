// The sort key of dates: calendar order across precisions, qualifiers and the
// two calendars.
#include <gtest/gtest.h>

#include "form/form.h"
#include "links/links.h"

using namespace kinfolio;

namespace {

// Checks date_sort_key by comparing the keys of dates built with gregorian or, for Julian dates,
// with date_make and true as its last argument. One test walks a table of pairs that must sort
// strictly apart, one measures exact distances between keys, and one sets bits that must not move
// a date out of its place. A day is worth 16 steps of the key, and the order of the qualifiers
// fits inside that one day.
PackedDate gregorian(int year, int month, int day, int qualifier = DATE_EXACT) {
    return date_make(year, month, day, qualifier, false);
}

struct Ordered {
    // Printed when a row fails, since the rows share one assertion.
    const char* what;
    PackedDate earlier;
    PackedDate later;
};

// The comparison is strict, so equal keys fail too. A year alone sorts before its 1 January, but
// with After it moves past its 31 December.
TEST(DateSortKey, OrdersDatesAsTheCalendarDoes) {
    const Ordered cases[] = {
        {"no year before the first year", 0, gregorian(1, 0, 0)},
        {"no year, even with a month and day", gregorian(0, 12, 31), gregorian(1, 1, 1)},
        {"exact year 1900 before After 1900", gregorian(1900, 0, 0), gregorian(1900, 0, 0, DATE_AFTER)},
        {"31 Dec 1900 before After 1900", gregorian(1900, 12, 31), gregorian(1900, 0, 0, DATE_AFTER)},
        {"After 1900 before 1 Jan 1901 Approx", gregorian(1900, 0, 0, DATE_AFTER),
         gregorian(1901, 1, 1, DATE_APPROX)},
        {"After Mar 1900 keeps its month", gregorian(1900, 3, 0, DATE_AFTER),
         gregorian(1900, 4, 1, DATE_BEFORE)},
        {"Before before Exact on one day", gregorian(1900, 5, 5, DATE_BEFORE), gregorian(1900, 5, 5)},
        {"Exact before Approx on one day", gregorian(1900, 5, 5), gregorian(1900, 5, 5, DATE_APPROX)},
        {"Approx before After on one day", gregorian(1900, 5, 5, DATE_APPROX),
         gregorian(1900, 5, 5, DATE_AFTER)},
        {"a month before the next", gregorian(1900, 1, 31), gregorian(1900, 2, 1)},
        {"a year alone before its first day", gregorian(1900, 0, 0), gregorian(1900, 1, 1, DATE_BEFORE)},
        {"29 Feb 2000 before 1 Mar 2000", gregorian(2000, 2, 29), gregorian(2000, 3, 1)},
        {"Julian 5 Feb 1700 (16 Feb) after 10 Feb 1700", gregorian(1700, 2, 10),
         date_make(1700, 2, 5, DATE_EXACT, true)},
        {"Julian 5 Feb 1700 (16 Feb) before 17 Feb 1700", date_make(1700, 2, 5, DATE_EXACT, true),
         gregorian(1700, 2, 17)},
    };
    for (const Ordered& c : cases) EXPECT_LT(date_sort_key(c.earlier), date_sort_key(c.later)) << c.what;
}

TEST(DateSortKey, LeapDaysFollowEachCalendar) {
    // 2000 and 1600 are Gregorian leap years, 1900 is not: 1 March is one day
    // later in the year after a 29 February.
    EXPECT_EQ(date_sort_key(gregorian(2000, 3, 1)) - date_sort_key(gregorian(2000, 2, 28)), 2 * 16);
    // No 29 February lies between, so the distance is 16 and not 32 as in 2000.
    EXPECT_EQ(date_sort_key(gregorian(1900, 3, 1)) - date_sort_key(gregorian(1900, 2, 28)), 1 * 16);
    // The Julian calendar has 29 February in 1900.
    EXPECT_EQ(date_sort_key(date_make(1900, 3, 1, DATE_EXACT, true)) -
                  date_sort_key(date_make(1900, 2, 28, DATE_EXACT, true)),
              2 * 16);
    // The day after Julian 2 September 1752 was Gregorian 14 September.
    EXPECT_EQ(date_sort_key(date_make(1752, 9, 3, DATE_EXACT, true)), date_sort_key(gregorian(1752, 9, 14)));
    // The calendars stand 11 days apart here: 2 + 11 = 13.
    EXPECT_EQ(date_sort_key(date_make(1752, 9, 2, DATE_EXACT, true)), date_sort_key(gregorian(1752, 9, 13)));
}

TEST(DateSortKey, IgnoresTheOwnerBitsAndDamagedMonths) {
    PackedDate date = gregorian(1950, 6, 1);
    // 0x7F sets the low seven bits of the packed date, which must not reach the key.
    EXPECT_EQ(date_sort_key(date | 0x7F), date_sort_key(date));
    // A month beyond 12 (a damaged file) still gives a key within its year.
    PackedDate odd = (gregorian(1950, 0, 1) & ~DATE_MONTH_MASK) | (PackedDate(15) << DATE_MONTH_SHIFT);
    // Month 15 must sort after 31 December 1950, yet before 1 January 1951 even with Before, the
    // lowest qualifier.
    EXPECT_GT(date_sort_key(odd), date_sort_key(gregorian(1950, 12, 31)));
    EXPECT_LT(date_sort_key(odd), date_sort_key(gregorian(1951, 1, 1, DATE_BEFORE)));
}

} // namespace
