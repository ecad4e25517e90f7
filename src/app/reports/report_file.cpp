// Report composition files (".RPD"): plain text with keyword lines that
// describe the charts of a report. They are read by Load Report Data and
// written by Save Report, line by line in text mode (CR LF).
//
// Every byte of a file is outside input: numbers saturate, unknown keywords
// and comment lines are skipped, over-long lines are cut, and nothing in a
// file can reach past the report's 20 charts or a header's 164 characters.
//
// Lines of one chart as Save Report writes them (the reader takes them in any
// order after the chart's first line):
//   .PEDIGREE 12 | .DESCENDANT 5   the chart; no number when none is set
//   .CHARPERINCH 10 | 12 | 17      the character size of the page format
//   .PAPERWIDTH 14                 the 14 in formats only
//   .GENPERPAGE 4                  when set (0 = the format's maximum), at most
//                                  4 (pedigree) or 24 (descendant)
//   .PAGEGENERATIONS 8             when the value set is larger than that
//   .LINESPERINCH 6 | 8
//   .INCLUDECARDS, .BLOODLINEONLY  when set
//   .HEADER + the header line      when the chart has a header
//   .SUBJECT 12 Smith,John         card number and name of the subject
// PAPERWIDTH, SUBJECT and PAGEGENERATIONS are comment lines to a reader that
// does not know them (none begins with an older keyword), so a saved file
// still loads there, without the 14 in paper, the subjects and the pages of
// more generations. The header is written as it was loaded or typed, its
// markers (@file@, @date@, @name@, @p@) kept.
#include "reports/reports.h"
#include "form/form.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace kinfolio {


enum ReportKeyword {
    KW_PEDIGREE,
    KW_DESCENDANT,
    KW_CHARPERINCH,
    KW_GENPERPAGE,
    KW_LINESPERINCH,
    KW_INCLUDECARDS,
    KW_BLOODLINEONLY,
    KW_HEADER,
    KW_PAPERWIDTH,
    KW_SUBJECT,
    KW_PAGEGENERATIONS,
    KW_COUNT
};

// Tried in this order; the first that the line begins with counts.
static constexpr char REPORT_KEYWORDS[KW_COUNT][16] = {
    "PEDIGREE",      "DESCENDANT", "CHARPERINCH", "GENPERPAGE", "LINESPERINCH",    "INCLUDECARDS",
    "BLOODLINEONLY", "HEADER",     "PAPERWIDTH",  "SUBJECT",    "PAGEGENERATIONS",
};

constexpr int WIDE_PAPER_INCHES = 14;        // PAPERWIDTH at least this: the 14 in formats
constexpr int WIDE_FORMATS = 3;              // formats 3..5 are 0..2 on 14 in paper
constexpr int PEDIGREE_PER_PAGE = 4;         // GENPERPAGE reads at most this ...
constexpr int DESCENDANT_PER_PAGE = 24;      // ... as every reader of these files does
constexpr int PEDIGREE_PER_PAGE_MOST = 8;    // PAGEGENERATIONS: as the form allows
constexpr int DESCENDANT_PER_PAGE_MOST = 56; // PAGEGENERATIONS: as the form allows

constexpr int NUMBER_LIMIT = 9999; // larger numbers read as this

// The number at the start of text after blanks and tabs: an optional sign and
// digits, saturated at +-NUMBER_LIMIT; 0 when no digit follows.
static int read_number(const char* text) {
    while (*text == ' ' || *text == '\t') text++;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    int value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (*text - '0');
        if (value > NUMBER_LIMIT) value = NUMBER_LIMIT;
    }
    return negative ? -value : value;
}

// The keyword the text begins with (letter case ignored), or KW_COUNT.
static int keyword_of(const char* text) {
    for (int k = 0; k < KW_COUNT; k++) {
        const char* keyword = REPORT_KEYWORDS[k];
        size_t i = 0;
        while (keyword[i] != '\0' && to_upper(static_cast<uint8_t>(text[i])) == keyword[i]) i++;
        if (keyword[i] == '\0') return k;
    }
    return KW_COUNT;
}

void report_file_start(ReportFileReader* reader) {
    reader->chart = -1;
    reader->header_next = false;
    reader->charts_dropped = false;
    std::memset(reader->subjects, 0, sizeof reader->subjects);
}

// Begins the next chart of the file, or notes that the report is full (the
// keywords that follow then apply to nothing).
static void begin_chart(ComposedReport& report, ReportFileReader* reader, int type, const char* value) {
    if (report.count >= REPORT_CHART_LIMIT) {
        reader->chart = -1;
        reader->charts_dropped = true;
        return;
    }
    ChartSetup* chart = &report.charts[report.count];
    report_chart_clear(chart);
    std::memset(&reader->subjects[report.count], 0, sizeof reader->subjects[0]);
    chart_set_type(chart, type);
    int generations = read_number(value);
    chart->generations = static_cast<int16_t>(generations > 0 ? generations : GENERATIONS_NOT_GIVEN);
    reader->chart = report.count++;
}

// Keeps the card number and name of a SUBJECT line ("12 Smith,John") for
// report_file_take_subjects; a line without a number above 0 names nobody.
static void note_subject(ReportSubject* subject, const char* value) {
    std::memset(subject, 0, sizeof *subject);
    int number = read_number(value);
    if (number <= 0) return;
    while (*value == ' ' || *value == '\t') value++;
    while (*value == '+' || (*value >= '0' && *value <= '9')) value++;
    if (*value == ' ') value++;
    subject->number = static_cast<uint16_t>(number);
    std::snprintf(subject->name, sizeof subject->name, "%s", value);
}

void report_file_line(Session& session, ReportFileReader* reader, const char* line) {
    assert(composed_report(session).charts != nullptr);
    ChartSetup* chart = reader->chart >= 0 ? &composed_report(session).charts[reader->chart] : nullptr;
    if (reader->header_next) {
        reader->header_next = false;
        if (chart != nullptr) {
            char text[REPORT_HEADER_BUFFER];
            tab_expand(text, sizeof text, line);
            chart_set_given_header(session, chart, text); // saved again as it was read
            substitute_header_markers(session, chart, text);
        }
        return;
    }
    if (line[0] != '.') return;
    int keyword = keyword_of(line + 1);
    if (keyword == KW_COUNT) return;
    const char* value = line + 1 + std::strlen(REPORT_KEYWORDS[keyword]);
    if (keyword == KW_PEDIGREE || keyword == KW_DESCENDANT) {
        begin_chart(composed_report(session), reader, keyword == KW_PEDIGREE ? CHART_PEDIGREE : CHART_DESCENDANT, value);
        return;
    }
    if (keyword == KW_HEADER) {
        reader->header_next = true; // the next line is taken even without a chart
        return;
    }
    if (chart == nullptr) return;
    int number = read_number(value);
    const int paper = chart_format(chart) >= WIDE_FORMATS ? WIDE_FORMATS : 0;
    switch (keyword) {
        case KW_CHARPERINCH:
            chart_set_format(chart, paper + (number <= 10 ? 0 : number <= 12 ? 1 : 2));
            break;
        case KW_PAPERWIDTH:
            chart_set_format(chart, chart_format(chart) % WIDE_FORMATS +
                                        (number >= WIDE_PAPER_INCHES ? WIDE_FORMATS : 0));
            break;
        case KW_SUBJECT: note_subject(&reader->subjects[reader->chart], value); break;
        case KW_GENPERPAGE:
        case KW_PAGEGENERATIONS: {
            bool pedigree = chart_type(chart) == CHART_PEDIGREE;
            int most = keyword == KW_GENPERPAGE
                           ? (pedigree ? PEDIGREE_PER_PAGE : DESCENDANT_PER_PAGE)
                           : (pedigree ? PEDIGREE_PER_PAGE_MOST : DESCENDANT_PER_PAGE_MOST);
            chart->generations_per_page = static_cast<int16_t>(number < 1      ? 1
                                                               : number > most ? most
                                                                               : number);
            break;
        }
        case KW_LINESPERINCH: chart_set_lpi(chart, number >= 7 ? 1 : 0); break;
        case KW_INCLUDECARDS: chart->flags |= CHART_ATTACH_CARDS; break;
        case KW_BLOODLINEONLY: chart->flags |= CHART_BLOODLINE; break;
        default: break;
    }
}

// The next line of the file without its line end, cut to REPORT_HEADER_MAX
// characters (the rest of a longer line is skipped, so that its tail is never
// taken for a line of its own). False at the end of the file.
static bool read_report_line(FsStream* stream, char* line) {
    char piece[REPORT_HEADER_BUFFER + 1];
    if (!fs_stream_gets(piece, sizeof piece, stream)) return false;
    size_t length = std::strlen(piece);
    bool complete = length > 0 && piece[length - 1] == '\n';
    if (complete) piece[--length] = '\0';
    // A line that did not fit: drop its rest up to the line end.
    if (!complete && length == sizeof piece - 1) {
        char rest[REPORT_HEADER_BUFFER + 1];
        while (fs_stream_gets(rest, sizeof rest, stream)) {
            size_t n = std::strlen(rest);
            if (n > 0 && rest[n - 1] == '\n') break;
        }
    }
    if (length > 0 && piece[length - 1] == '\r') piece[--length] = '\0';
    if (length > REPORT_HEADER_MAX) length = REPORT_HEADER_MAX;
    std::memcpy(line, piece, length);
    line[length] = '\0';
    return true;
}

void report_file_read(Session& session, ReportFileReader* reader, FsStream* stream) {
    char line[REPORT_HEADER_BUFFER];
    while (read_report_line(stream, line)) report_file_line(session, reader, line);
}

int report_file_take_subjects(Session& session, const ReportFileReader* reader) {
    int missing = 0;
    for (int i = 0; i < composed_report(session).count; i++) {
        const ReportSubject& wanted = reader->subjects[i];
        if (wanted.number == 0) continue;
        CardSummary summary;
        // The card must still be the person the file names: a number alone
        // could name anybody in another family file.
        if (card_summary(session.family, wanted.number, &summary) == 1 &&
            std::strncmp(summary.name, wanted.name, sizeof summary.name) == 0)
            composed_report(session).charts[i].subject = summary;
        else
            missing++;
    }
    return missing;
}

// Writes one line and its line end; false when the stream took less.
static bool write_line(FsStream* stream, const char* text) {
    size_t length = std::strlen(text);
    return guarded_stream_write(text, 1, length, stream) == length &&
           guarded_stream_write("\n", 1, 1, stream) == 1;
}

// Writes a keyword line with a formatted value.
static bool write_keyword(FsStream* stream, int keyword, const char* format = nullptr, int value = 0) {
    char line[48];
    int n = std::snprintf(line, sizeof line, ".%s", REPORT_KEYWORDS[keyword]);
    if (format != nullptr) std::snprintf(line + n, sizeof line - size_t(n), format, value);
    return write_line(stream, line);
}

// The lines of one chart, in the order the table at the top gives.
static bool write_chart(FsStream* stream, const ChartSetup* chart) {
    const int format = chart_format(chart);
    const int type_keyword = chart_type(chart) == CHART_PEDIGREE ? KW_PEDIGREE : KW_DESCENDANT;
    bool ok = chart->generations > 0 ? write_keyword(stream, type_keyword, " %d", chart->generations)
                                     : write_keyword(stream, type_keyword);
    ok = ok && write_keyword(stream, KW_CHARPERINCH, " %d", PAGE_FORMATS[format].cpi);
    if (ok && format >= WIDE_FORMATS) ok = write_keyword(stream, KW_PAPERWIDTH, " %d", WIDE_PAPER_INCHES);
    if (ok && chart->generations_per_page > 0) {
        // GENPERPAGE as far as every reader takes it; a larger value of the
        // form follows in a keyword of its own, which an older reader skips.
        int cap = chart_type(chart) == CHART_PEDIGREE ? PEDIGREE_PER_PAGE : DESCENDANT_PER_PAGE;
        int per_page = chart->generations_per_page;
        ok = write_keyword(stream, KW_GENPERPAGE, " %d", per_page < cap ? per_page : cap);
        if (ok && per_page > cap) ok = write_keyword(stream, KW_PAGEGENERATIONS, " %d", per_page);
    }
    ok = ok && write_keyword(stream, KW_LINESPERINCH, " %d", chart_lpi(chart) == 1 ? 8 : 6);
    if (ok && (chart->flags & CHART_ATTACH_CARDS)) ok = write_keyword(stream, KW_INCLUDECARDS);
    if (ok && (chart->flags & CHART_BLOODLINE)) ok = write_keyword(stream, KW_BLOODLINEONLY);
    if (ok && chart->header != nullptr) {
        // The header as it was loaded or typed, with its markers: the file
        // prints the file, date and name of the day it is used again.
        char header[REPORT_HEADER_BUFFER];
        std::snprintf(header, sizeof header, "%s",
                      chart->given_header != nullptr ? chart->given_header : chart->header);
        ok = write_keyword(stream, KW_HEADER) && write_line(stream, header);
    }
    // After the header, so that an @name@ the header still holds stays a
    // marker when the file is read again.
    if (ok && chart->subject.number != 0) {
        char line[64];
        std::snprintf(line, sizeof line, ".%s %d %.30s", REPORT_KEYWORDS[KW_SUBJECT], chart->subject.number,
                      chart->subject.name);
        ok = write_line(stream, line);
    }
    return ok;
}

bool report_file_write(Session& session, FsStream* stream) {
    bool ok = true;
    for (int i = 0; ok && i < composed_report(session).count; i++) ok = write_chart(stream, &composed_report(session).charts[i]);
    return ok;
}

} // namespace kinfolio
