// Reading a date the user typed, and the date entry field of the card form.
//
// The user types a date as free text in an 11-character field: «31 Jan 1987»,
// «Jan 31 1987», «12/25/1900», «5 1900». The text is read as one word for the
// month and runs of digits for the parts not yet settled, in the order month,
// day, year; numbers that fit no part are dropped rather than refused.
#include "form/form.h"

#include "cards/cards.h"
#include "screen/screen.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

// Values read from a run of digits stop growing here, so that a long run
// cannot overflow; anything this large is refused by every part anyway.
static const int TOKEN_VALUE_LIMIT = 99999;

// The upper-case letter of ch (a-z only; everything else unchanged).
static int date_upper(int ch) {
    return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch;
}

// The value of the leading digits of a token (0 when there are none).
static int token_value(const char* token) {
    int value = 0;
    for (const char* p = token; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        if (value > TOKEN_VALUE_LIMIT) value = TOKEN_VALUE_LIMIT;
    }
    return value;
}

// Sets the month from a word: a month name by its first three letters, else
// a month code by its first letter and a second or third letter that tells it
// apart. When no code letter decides, the last month tried with that first
// letter stays set ("ma" gives May, "J" gives July).
bool set_month_by_name(const char* token, PackedDate* date) {
    assert(token != nullptr);
    assert(date != nullptr);
    size_t length = strlen(token);

    if (length >= 3) {
        for (int m = 1; m <= 12; m++) {
            const char* name = MONTH_NAMES[m];
            if (date_upper(token[0]) == date_upper(name[0]) && date_upper(token[1]) == date_upper(name[1]) &&
                date_upper(token[2]) == date_upper(name[2])) {
                *date = date_with_month(*date, m);
                return true;
            }
        }
    }
    if (length == 0) return false;

    int first = date_upper(token[0]);
    int second = length >= 2 ? date_upper(token[1]) : 0;
    int third = length >= 3 ? date_upper(token[2]) : 0;
    bool month_set = false;
    for (int m = 1; m <= 12; m++) {
        const char* code = MONTH_CODES[m];
        if (code[0] != first) continue;
        *date = date_with_month(*date, m);
        month_set = true;
        if (code[1] == '\0') return true;
        if (second == 0) continue;
        for (const char* c = code + 1; *c != '\0'; c++)
            if (second == *c || third == *c) return true;
    }
    return month_set;
}

// Sets the month from a number 1 to 12.
bool set_month_number(const char* token, PackedDate* date) {
    assert(token != nullptr);
    assert(date != nullptr);
    int value = token_value(token);
    if (value < 1 || value > 12) return false;
    *date = date_with_month(*date, value);
    return true;
}

// Sets the day from a number 1 to 31 (whatever the month).
bool set_day(const char* token, PackedDate* date) {
    assert(token != nullptr);
    assert(date != nullptr);
    int value = token_value(token);
    if (value < 1 || value > 31) return false;
    *date = date_with_day(*date, value);
    return true;
}

// Sets the year from a number 1 to 2047. One or two digits name a year of the
// century of current_year when not past current_year mod 100, else of the
// century before: with current_year 1987, 5 is 1905, 87 is 1987, 88 is 1888.
bool set_year(const char* token, PackedDate* date) {
    assert(token != nullptr);
    assert(date != nullptr);
    int value = token_value(token);
    if (value == 0) return false;
    if (value > YEAR_LIMIT) {
        message_box("Year entered must be less than 2048");
        return false;
    }
    if (value < 100) {
        int century = 100 * (current_year / 100);
        value += century;
        if (value - century > current_year % 100) value -= 100;
        // Only a clock before the year 100 could push a year below 1.
        if (value < 1) value += 100;
    }
    *date = date_with_year(*date, value);
    return true;
}

// True when ch is one of the characters of set (ch not 0).
static bool char_in(int ch, const char* set) {
    return ch != '\0' && strchr(set, ch) != nullptr;
}

// Copies the run of characters of `set` that starts at text[i] (at most
// `length` characters of text are looked at) into token and returns the index
// just past it.
static int take_run(const char* text, int length, int i, const char* set, char* token, int token_size) {
    int n = 0;
    while (i < length && char_in((unsigned char)text[i], set)) {
        if (n == 1 && token[0] == '0') n = 0; // leading zeros carry no value and would only fill the token
        if (n < token_size - 1) token[n++] = text[i];
        i++;
    }
    token[n] = '\0';
    return i;
}

// Reads a date from the characters of text as the entry field does.
PackedDate date_from_text(const char* text, int length, PackedDate date) {
    assert(text != nullptr);
    // A run longer than the field cannot come from the entry field; a longer
    // one is cut here after its leading zeros, which only ever leaves a number
    // too large for every part.
    char token[16];
    int limit = 0;
    while (limit < length && text[limit] != '\0') limit++;

    date &= DATE_OWNER_MASK;
    bool month_settled = false;
    bool day_settled = false;
    bool year_settled = false;

    for (int i = 0; i < limit; i++) {
        if (char_in((unsigned char)text[i], DATE_LETTERS)) {
            take_run(text, limit, i, DATE_LETTERS, token, sizeof token);
            set_month_by_name(token, &date);
            month_settled = true; // a word blocks month numbers, matched or not
            break;
        }
    }

    int i = 0;
    while (i < limit) {
        if (!char_in((unsigned char)text[i], DATE_DIGITS)) {
            i++;
            continue;
        }
        i = take_run(text, limit, i, DATE_DIGITS, token, sizeof token);
        if (!month_settled && set_month_number(token, &date))
            month_settled = true;
        else if (!day_settled && set_day(token, &date))
            day_settled = true;
        else if (!year_settled && set_year(token, &date))
            year_settled = true;
    }
    return date;
}

// True when the two field texts differ, trailing blanks not counted (the
// entry field cuts them off when it hands its text back).
static bool field_text_differs(const char* a, const char* b) {
    size_t la = strlen(a);
    size_t lb = strlen(b);
    while (la > 0 && a[la - 1] == ' ') la--;
    while (lb > 0 && b[lb - 1] == ' ') lb--;
    return la != lb || memcmp(a, b, la) != 0;
}

// Shows the date's text at (line, col) in normal text.
static void show_date(int line, int col, PackedDate date, int style) {
    char text[DATE_TEXT_SIZE];
    move_to(line, col);
    put_text(format_date(text, date, style), colours.text_attr);
}

// The date entry field. The user edits the 11 characters of day, month and
// year; the date is read afresh from them after Enter or when they changed,
// so moving through the field with an arrow key leaves qualifier and
// calendar alone. Enter on a date that is not 0 then asks the qualifier and
// the calendar in the info window.
int edit_date(Session& session, int line, int col, PackedDate* date, int style) {
    assert(date != nullptr);
    PackedDate start = *date;
    char text[DATE_TEXT_SIZE];
    format_date(text, *date, style);
    for (char* p = text; *p != '\0'; p++)
        if (*p == '_') *p = ' ';

    char field[FIELD_MAX_WIDTH + 1];
    char before[DATE_FIELD_LENGTH + 1];
    memcpy(field, text + DATE_LABEL_LENGTH, DATE_FIELD_LENGTH);
    field[DATE_FIELD_LENGTH] = '\0';
    memcpy(before, field, sizeof before);

    int key = edit_field(line, col + DATE_LABEL_LENGTH, field, DATE_FIELD_LENGTH, colours.entry_attr);
    if (key == KEY_ENTER || field_text_differs(before, field))
        *date = date_from_text(field, DATE_FIELD_LENGTH, *date);
    show_date(line, col, *date, style);

    if (key == KEY_ENTER && *date != 0) {
        HelpTopicScope help(session, "edit card/DATES"); // the qualifier and the calendar
        show_info_window("Entering Date", "  Date qualifier: ");
        int qualifier = DATE_EXACT;
        choose_numbered(QUALIFIER_NAMES, QUALIFIER_COUNT, &qualifier);
        *date = date_with_qualifier(*date, qualifier);

        int year = date_year(*date);
        if (year > JULIAN_LAST_YEAR) {
            int answer = 'N';
            clear_window();
            put_text("\n Julian calender? ", colours.text_attr);
            ask_yes_no('N', &answer);
            *date = date_with_julian(*date, answer == 'Y');
        } else if (year >= 1) {
            *date = date_with_julian(*date, true);
        }
        close_window();
        key = KEY_ENTER;
    }
    show_date(line, col, *date, style);

    // A new qualifier or calendar alone changes the value without a typed
    // character; the card must still count as changed.
    if (*date != start) text_changed = true;
    return key;
}

} // namespace kinfolio
