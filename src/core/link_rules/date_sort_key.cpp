// The sort key of a packed date: dates of every precision and both calendars
// in one order, for the spouse and child lists.
//
//   key = year x 65536 + day_of_year x 16 + order
//
// day_of_year counts from 20 (so that the calendar correction never takes it
// below zero), order is 0 for Before, 3 Exact, 4 Approx, 6 After. "After 1900"
// with no month counts as the year after, so it sorts after every date of 1900.
//
// A Julian date is moved onto the Gregorian calendar: the Julian calendar runs
// behind (10 days in 1582, 11 from 1700, 13 from 1900), so those days are added.
#include "link_rules/link_rules.h"

namespace kinfolio {

static const int MONTH_LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

static bool gregorian_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t date_sort_key(PackedDate date) {
    int year = date_year(date);
    int month = date_month(date);
    int day = date_day(date);
    int qualifier = date_qualifier(date);
    if (qualifier == DATE_AFTER && year != 0 && month == 0) year++;
    int order = qualifier == DATE_BEFORE ? 0 : qualifier + 3;
    int d = 20 + day;
    // A month beyond 12 comes only from a damaged file: it counts as December's end.
    for (int m = 1; m < month && m <= 12; m++) d += MONTH_LENGTHS[m - 1];
    if (date_is_julian(date)) {
        if (year % 4 == 0 && month > 2) d++;
        d += (year - 1600) / 100 - (year - 1600) / 400 + 10;
    } else if (month > 2 && gregorian_leap(year)) {
        d++;
    }
    return int32_t(year) * 65536 + d * 16 + order;
}

} // namespace kinfolio
