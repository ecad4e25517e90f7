// The texts of dates: the month and qualifier tables and format_date.
//
// A date's text is always 26 characters: the 8-character qualifier label, the
// 11 characters of day, month and year with their blanks, and the 7-character
// calendar label. The card image, the card printing and the charts line up
// their columns on that width.
#include "cards/cards.h"

#include <cstdio>

namespace kinfolio {

const char MONTH_NAMES[13][4] = {"___", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Short codes for typed months: a first letter, then the letters that tell
// months with the same first letter apart.
const char MONTH_CODES[13][4] = {"", "JA", "F", "MR", "APR", "MY", "JN", "JL", "AUG", "S", "O", "N", "D"};

const char QUALIFIER_NAMES[4][7] = {"Exact", "Approx", "Before", "After"};
const char QUALIFIER_LABELS[4][9] = {" Date:  ", ":Approx ", ":Before ", ": After "};
const char CALENDAR_LABELS[2][8] = {"       ", "(Jln C)"};

const char DATE_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv";
const char DATE_DIGITS[] = "0123456789";

// Writes the 26-character text of a date in the given style into buffer.
char* format_date(char* buffer, PackedDate date, int style) {
    char day_text[3];
    char year_text[5];
    int day = date_day(date);
    int month = date_month(date);
    int year = date_year(date);
    int qualifier = date_qualifier(date);

    // Month and qualifier fields have room for values the tables do not name;
    // only a damaged record holds them, and they must not index past a table.
    if (month > 12) month = 0;
    if (qualifier >= QUALIFIER_COUNT) qualifier = DATE_EXACT;

    if (day == 0)
        snprintf(day_text, sizeof day_text, "__");
    else
        snprintf(day_text, sizeof day_text, "%2d", day);
    if (year == 0)
        snprintf(year_text, sizeof year_text, "____");
    else
        snprintf(year_text, sizeof year_text, "%-4d", year);

    const char* label = QUALIFIER_LABELS[qualifier];
    const char* calendar = CALENDAR_LABELS[date_is_julian(date) ? 1 : 0];
    if (style == MONTH_FIRST)
        snprintf(buffer, DATE_TEXT_SIZE, "%.8s%.3s %s %s%.7s", label, MONTH_NAMES[month], day_text, year_text,
                 calendar);
    else
        snprintf(buffer, DATE_TEXT_SIZE, "%.8s%s %.3s %s%.7s", label, day_text, MONTH_NAMES[month], year_text,
                 calendar);
    return buffer;
}

} // namespace kinfolio
