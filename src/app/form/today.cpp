// Today's date as the program uses it: the year that completes a two-digit year,
// and the text a report header shows (which the user may change).

#include <cstdio>

#include "form/form.h"
#include "platform/platform.h"

namespace kinfolio {

int16_t current_year = 0;
char today_text[22] = "";

static constexpr char MONTH_ABBREVIATIONS[12][4] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

void set_today_from_clock() {
    int year = 0, month = 0, day = 0;
    clock_local_date(&year, &month, &day);
    current_year = static_cast<int16_t>(year);
    const char* month_text = (month >= 1 && month <= 12) ? MONTH_ABBREVIATIONS[month - 1] : "???";
    std::snprintf(today_text, sizeof today_text, "%d %s %d", day, month_text, year);
}

} // namespace kinfolio
