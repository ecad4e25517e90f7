// The packed date value: reading and replacing its fields. Every function keeps
// the bits it is not about, so the owner bits 0-6 survive all of them.
#include "cards/cards.h"

namespace kinfolio {

// The year field (0 = no year).
int date_year(PackedDate date) {
    return int((date & DATE_YEAR_MASK) >> DATE_YEAR_SHIFT);
}

// The month field (0 = no month; a damaged file may hold 13 to 15).
int date_month(PackedDate date) {
    return int((date & DATE_MONTH_MASK) >> DATE_MONTH_SHIFT);
}

// The day field (0 = no day).
int date_day(PackedDate date) {
    return int((date & DATE_DAY_MASK) >> DATE_DAY_SHIFT);
}

// The qualifier field (0 Exact .. 3 After; a damaged file may hold 4 to 7).
int date_qualifier(PackedDate date) {
    return int((date & DATE_QUALIFIER_MASK) >> DATE_QUALIFIER_SHIFT);
}

// True when the date is in the Julian calendar.
bool date_is_julian(PackedDate date) {
    return (date & DATE_JULIAN_BIT) != 0;
}

// Replaces the bits of `mask` with `value` shifted into place.
static PackedDate date_with_field(PackedDate date, PackedDate mask, int shift, int value) {
    return (date & ~mask) | ((PackedDate(uint32_t(value)) << shift) & mask);
}

// The date with its year replaced.
PackedDate date_with_year(PackedDate date, int year) {
    return date_with_field(date, DATE_YEAR_MASK, DATE_YEAR_SHIFT, year);
}

// The date with its month replaced.
PackedDate date_with_month(PackedDate date, int month) {
    return date_with_field(date, DATE_MONTH_MASK, DATE_MONTH_SHIFT, month);
}

// The date with its day replaced.
PackedDate date_with_day(PackedDate date, int day) {
    return date_with_field(date, DATE_DAY_MASK, DATE_DAY_SHIFT, day);
}

// The date with its qualifier replaced.
PackedDate date_with_qualifier(PackedDate date, int qualifier) {
    return date_with_field(date, DATE_QUALIFIER_MASK, DATE_QUALIFIER_SHIFT, qualifier);
}

// The date with its calendar flag set or cleared.
PackedDate date_with_julian(PackedDate date, bool julian) {
    return julian ? (date | DATE_JULIAN_BIT) : (date & ~DATE_JULIAN_BIT);
}

// A date from its parts, owner bits 0.
PackedDate date_make(int year, int month, int day, int qualifier, bool julian) {
    PackedDate date = 0;
    date = date_with_year(date, year);
    date = date_with_month(date, month);
    date = date_with_day(date, day);
    date = date_with_qualifier(date, qualifier);
    return date_with_julian(date, julian);
}

} // namespace kinfolio
