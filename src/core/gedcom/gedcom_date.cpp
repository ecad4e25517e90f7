// GEDCOM dates and the card's packed date. A card holds one point in time
// with a qualifier (Exact, Approx, Before, After) and a Julian flag; a GEDCOM
// date may be a range, a period, a dual year, an interpreted phrase or a date
// of another calendar. Reading gives the nearest date a card holds and says
// whether it holds all the text said; writing gives the GEDCOM text of a
// packed date.
#include "gedcom/gedcom.h"

#include <cstring>

namespace kinfolio {

// Index 0 is empty so that a month number indexes the table directly; month_of reads with it and
// gedcom_date_write writes from it.
static constexpr char GEDCOM_MONTHS[13][4] = {"",    "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// February counts 29 in every year, so the year plays no part in the day check.
static const int MONTH_DAYS[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The words before a date that give its qualifier.
struct QualifierWord {
    char word[4];
    int qualifier;
};
static constexpr QualifierWord QUALIFIER_WORDS[] = {
    {"ABT", DATE_APPROX}, {"CAL", DATE_APPROX}, {"EST", DATE_APPROX},
    {"BEF", DATE_BEFORE}, {"AFT", DATE_AFTER},
};

// Calendars as a date names them: 5.5.1 escapes and 7.0 words.
struct CalendarWord {
    char word[14];
    int calendar; // 0 Gregorian, 1 Julian, 2 one a card does not hold
};
// read_point matches these as beginnings of a word: the escape "@#DFRENCH R@" holds a blank, so
// words_of cuts it in two and the table has its first half.
static constexpr CalendarWord CALENDAR_WORDS[] = {
    {"@#DGREGORIAN@", 0}, {"GREGORIAN", 0}, {"@#DJULIAN@", 1}, {"JULIAN", 1},    {"@#DHEBREW@", 2},
    {"HEBREW", 2},        {"@#DFRENCH", 2}, {"FRENCH_R", 2},   {"@#DROMAN@", 2}, {"@#DUNKNOWN@", 2},
};

// Upper-cases everything so that the keyword tests ignore case, and skips runs of blanks, so no
// word is empty and callers may look at front() of each.
static std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            // The cast matters for bytes above 127: toupper is undefined for a negative char.
            word.push_back(char(toupper(uint8_t(c))));
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// At most six digits, so that atoi stays within an int; signs and empty text fail too.
static bool all_digits(const std::string& s) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// One point of a date, from words[from, to).
struct DatePoint {
    PackedDate date; // 0 = none that a card holds
    bool exact;
    std::string why;
};

// Takes any beginning of the full English name from three letters up: "SEPT" matches SEP and then
// the first four letters of SEPTEMBER, giving 9, while "MAYO" runs past the end of MAY and gives
// 0.
static int month_of(const std::string& word) {
    if (word.size() < 3) return 0;
    for (char c : word)
        if (c < 'A' || c > 'Z') return 0;
    static constexpr char FULL[13][10] = {"",        "JANUARY",  "FEBRUARY", "MARCH",  "APRIL",
                                          "MAY",     "JUNE",     "JULY",     "AUGUST", "SEPTEMBER",
                                          "OCTOBER", "NOVEMBER", "DECEMBER"};
    for (int m = 1; m <= 12; m++)
        if (word.compare(0, 3, GEDCOM_MONTHS[m]) == 0 && strncmp(FULL[m], word.c_str(), word.size()) == 0)
            return m;
    return 0;
}

// Drops a leading calendar word, then takes the rest from its end: the year last, the month before
// it, the day first of three. The caller must pass from <= to, as the word count is an unsigned
// difference.
static DatePoint read_point(const std::vector<std::string>& words, size_t from, size_t to) {
    DatePoint point = {0, true, ""};
    bool julian = false;
    if (from < to) {
        for (const CalendarWord& c : CALENDAR_WORDS) {
            if (words[from].compare(0, strlen(c.word), c.word) != 0) continue;
            if (strcmp(c.word, "@#DFRENCH") == 0 && from + 1 < to && words[from + 1] == "R@") from++;
            if (c.calendar == 2) return {0, false, "a calendar that is not converted"};
            julian = c.calendar == 1;
            from++;
            break;
        }
    }
    // Tested before the words are counted, so that "1 JAN 44 B.C.", four words, gets this reason
    // and not the general one.
    if (from < to && (words[to - 1] == "B.C." || words[to - 1] == "BC" || words[to - 1] == "BCE" ||
                      words[to - 1] == "B.C"))
        return {0, false, "a year before Christ"};
    size_t n = to - from;
    if (n == 0 || n > 3) return {0, false, "text that is not a date"};
    std::string year_word = words[to - 1];
    int day = 0;
    int month = 0;
    if (n >= 2) {
        month = month_of(words[to - 2]);
        if (month == 0) return {0, false, "text that is not a date"};
    }
    if (n == 3) {
        if (!all_digits(words[from])) return {0, false, "text that is not a date"};
        day = atoi(words[from].c_str());
    }
    // A dual year: 1750/51 is taken as its later year.
    size_t slash = year_word.find('/');
    if (slash != std::string::npos) {
        std::string first = year_word.substr(0, slash);
        std::string second = year_word.substr(slash + 1);
        // A second part longer than the first would make the unsigned difference of sizes below
        // wrap round.
        if (!all_digits(first) || !all_digits(second) || second.size() > first.size())
            return {0, false, "text that is not a date"};
        year_word = first.substr(0, first.size() - second.size()) + second;
        point.exact = false;
        point.why = "a dual year";
    }
    if (!all_digits(year_word)) return {0, false, "text that is not a date"};
    int year = atoi(year_word.c_str());
    if (year < 1 || year > YEAR_LIMIT) return {0, false, "a year outside 1-2047"};
    // 0 also stands for no day given, so a written 0 is told apart by the count of three words.
    // "45 MAR 1900" keeps March 1900, loses its day and is not exact.
    if (day < 0 || day > 31 || (n == 3 && day == 0)) {
        point.exact = false;
        point.why = "a day that no month has";
        day = 0;
    } else if (day > MONTH_DAYS[month]) {
        // The day is passed on as written and exact is left alone: for 31 APR 1900 only the reason
        // tells of it.
        point.why = "a day the month does not have";
    }
    point.date = date_make(year, month, day, DATE_EXACT, julian);
    return point;
}

// The index of `word` in words[from, to), or to.
static size_t find_word(const std::vector<std::string>& words, size_t from, size_t to, const char* word) {
    for (size_t i = from; i < to; i++)
        if (words[i] == word) return i;
    // A missing word gives the end of the range, so a FROM without TO is read up to its last word.
    return to;
}

// The point's own reason wins over the caller's, and the result is exact only when both say so. An
// absent date stays 0 without a qualifier, since gedcom_date_phrase5 tests for 0.
static GedcomDate from_point(const DatePoint& point, int qualifier, bool exact, const char* why) {
    GedcomDate result;
    result.date = point.date != 0 ? date_with_qualifier(point.date, qualifier) : 0;
    result.exact = exact && point.exact;
    result.why = !point.why.empty() ? point.why : (exact ? "" : why);
    if (point.date == 0) result.exact = false;
    return result;
}

GedcomDate gedcom_date_read(const std::string& text) {
    std::vector<std::string> words = words_of(text);
    if (words.empty()) return {0, true, ""};
    if (words[0].front() == '(') return {0, false, "a date phrase"};
    size_t n = words.size();
    // A phrase in brackets after the date (INT, or 7.0 writers' habits) is not part of it.
    size_t end = n;
    for (size_t i = 0; i < n; i++)
        if (words[i].front() == '(') {
            end = i;
            break;
        }
    const std::string& first = words[0];
    // Only a plain date can follow INT here: in "INT ABT 1850" read_point would look for a month
    // in ABT and refuse the text.
    if (first == "INT") {
        DatePoint point = read_point(words, 1, end);
        return from_point(point, DATE_EXACT, false, "an interpreted date");
    }
    if (end < n) { // the date before the phrase, as a date of its own
        std::string before;
        for (size_t i = 0; i < end; i++) before += (i > 0 ? " " : "") + words[i];
        // The shortened text has no word that begins with a bracket, so this call goes one level
        // deep at most.
        GedcomDate read = gedcom_date_read(before);
        read.exact = false;
        if (read.why.empty()) read.why = "a date with a phrase";
        return read;
    }
    // A calculated or an estimated date is held as Approx, with its word kept beside it.
    if (first == "CAL") return from_point(read_point(words, 1, n), DATE_APPROX, false, "a calculated date");
    if (first == "EST") return from_point(read_point(words, 1, n), DATE_APPROX, false, "an estimated date");
    for (const QualifierWord& q : QUALIFIER_WORDS)
        if (first == q.word) return from_point(read_point(words, 1, n), q.qualifier, true, "");
    if (first == "BET") {
        // A card has no upper bound beside a lower one: "BET 1850 AND 1852" becomes After 1850,
        // not exact.
        size_t and_at = find_word(words, 1, n, "AND");
        if (and_at == n) return {0, false, "a range without AND"};
        return from_point(read_point(words, 1, and_at), DATE_AFTER, false, "a date range");
    }
    if (first == "FROM") {
        size_t to_at = find_word(words, 1, n, "TO");
        return from_point(read_point(words, 1, to_at), DATE_AFTER, false, "a date period");
    }
    if (first == "TO") return from_point(read_point(words, 1, n), DATE_BEFORE, false, "a date period");
    return from_point(read_point(words, 0, n), DATE_EXACT, true, "");
}

static std::string trimmed(const std::string& text) {
    size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos) return "";
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// Splits at the first opening bracket and the closing one at the end: "INT 1850 (about the flood)"
// gives "1850" and "about the flood", and a phrase alone gives an empty date.
bool gedcom_date_phrase(const std::string& text, std::string* date, std::string* phrase) {
    std::string t = trimmed(text);
    size_t open = t.find('(');
    if (t.empty() || t.back() != ')' || open == std::string::npos) return false;
    *phrase = trimmed(t.substr(open + 1, t.size() - open - 2));
    if (phrase->empty()) return false;
    *date = trimmed(t.substr(0, open));
    std::vector<std::string> words = words_of(*date);
    if (!words.empty() && words[0] == "INT") {
        size_t blank = date->find_first_of(" \t");
        *date = blank == std::string::npos ? "" : trimmed(date->substr(blank));
    }
    return true;
}

// An empty result means that INT cannot carry this date; put_date_phrase then writes the date
// alone and warns of the lost phrase.
std::string gedcom_date_phrase5(const std::string& date, const std::string& phrase) {
    if (trimmed(date).empty()) return "(" + phrase + ")";
    std::vector<std::string> words = words_of(date);
    static constexpr char KEYWORDS[][5] = {"ABT", "CAL", "EST", "BEF", "AFT", "BET", "FROM", "TO", "INT"};
    for (const char* k : KEYWORDS)
        if (words[0] == k) return "";
    if (gedcom_date_read(date).date == 0) return "";
    return "INT " + trimmed(date) + " (" + phrase + ")";
}

std::string gedcom_date_write(PackedDate date, int version, std::string* unsaid) {
    unsaid->clear();
    // A qualifier or Julian flag without any date part counts as no date, and nothing is reported
    // as unsaid.
    if ((date & DATE_PART_MASK) == 0) return "";
    int year = date_year(date);
    int month = date_month(date);
    int day = date_day(date);
    int qualifier = date_qualifier(date);
    // What can be said is still written: day 5 without a month in 1850 goes whole into unsaid,
    // while the text returned is "1850".
    if (year == 0 || month > 12 || (day != 0 && month == 0)) {
        char text[DATE_TEXT_SIZE];
        format_date(text, date, DAY_FIRST);
        *unsaid = text;
        if (year == 0) return "";
    }
    std::string out;
    static constexpr char PREFIXES[4][5] = {"", "ABT ", "BEF ", "AFT "};
    if (qualifier < 4) out += PREFIXES[qualifier];
    // The calendar goes after the qualifier, the order in which gedcom_date_read takes them off
    // again.
    if (date_is_julian(date)) out += version >= 7 ? "JULIAN " : "@#DJULIAN@ ";
    if (month >= 1 && month <= 12) {
        if (day != 0) out += std::to_string(day) + " ";
        out += std::string(GEDCOM_MONTHS[month]) + " ";
    }
    char year_text[8];
    // Before 7.0 the year is padded to three digits: 87 becomes "087", which read_point reads back
    // as 87.
    snprintf(year_text, sizeof year_text, version >= 7 ? "%d" : "%03d", year);
    out += year_text;
    return out;
}

} // namespace kinfolio
