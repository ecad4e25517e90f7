// The markers of a page header: @date@, @file@ and @name@ are replaced in
// place by the report date, the data file name and the chart's subject; @p@
// stays and marks where the print channel writes each page's number.
#include "reports/reports.h"

#include "form/form.h"

#include <cassert>
#include <cstring>

namespace kinfolio {


enum HeaderMarker { MARKER_DATE, MARKER_FILE, MARKER_NAME, MARKER_PAGE, MARKER_NONE };

// The texts after the "@", tried in this order.
static constexpr char MARKER_TEXTS[][6] = {"date@", "file@", "name@", "p@"};

// The marker that begins at text[at] (an "@"), or MARKER_NONE.
static int marker_at(const char* text, size_t at) {
    for (int m = 0; m < MARKER_NONE; m++) {
        const char* want = MARKER_TEXTS[m];
        size_t i = 0;
        while (want[i] != '\0' && to_upper(static_cast<uint8_t>(text[at + 1 + i])) == to_upper(want[i])) i++;
        if (want[i] == '\0') return m;
    }
    return MARKER_NONE;
}

// Asks once a run whether today_text is the report date, and lets the user
// type another one.
static void confirm_report_date(Session& session) {
    if (session.reports.report_date_confirmed) return;
    put_formatted(colours.text_attr, "\nIs (%s) the correct\nreport date? ", today_text);
    int answer = 'Y';
    ask_yes_no('Y', &answer);
    if (answer == 'N') {
        put_text("\n", colours.text_attr);
        int line, col;
        get_position(&line, &col);
        today_text[sizeof today_text - 1] = '\0';
        edit_field(line, col, today_text, 13, colours.entry_attr);
    }
    session.reports.report_date_confirmed = true;
}

// Blanks the marker's characters and writes value over the text from `at`,
// never past the header's last character.
static void replace_marker(char* text, size_t at, size_t marker_length, const char* value) {
    for (size_t i = 0; i < marker_length && at + i < REPORT_HEADER_MAX; i++) text[at + i] = ' ';
    for (size_t i = 0; value[i] != '\0' && at + i < REPORT_HEADER_MAX; i++) text[at + i] = value[i];
}

void substitute_header_markers(Session& session, ChartSetup* chart, char* text) {
    assert(chart != nullptr && text != nullptr);
    size_t length = strnlen(text, REPORT_HEADER_MAX);
    std::memset(text + length, 0, REPORT_HEADER_BUFFER - length);

    size_t at = 0;
    while (at < REPORT_HEADER_MAX && text[at] != '\0') {
        if (text[at] != '@') {
            at++;
            continue;
        }
        int marker = marker_at(text, at);
        size_t marker_length = marker == MARKER_NONE ? 0 : std::strlen(MARKER_TEXTS[marker]) + 1;
        bool replaced = true;
        switch (marker) {
            case MARKER_DATE:
                confirm_report_date(session);
                // The date is blanked first like the others: a report date typed
                // shorter than its marker must not leave marker characters behind.
                replace_marker(text, at, marker_length, today_text);
                break;
            case MARKER_FILE: replace_marker(text, at, marker_length, session.family.data_file_name); break;
            case MARKER_NAME:
                if (chart->subject.number != 0) {
                    char name[sizeof chart->subject.name];
                    std::memcpy(name, chart->subject.name, sizeof name);
                    name[sizeof name - 1] = '\0';
                    replace_marker(text, at, marker_length, name);
                } else {
                    replaced = false;
                }
                break;
            case MARKER_PAGE:
                chart->flags |= CHART_PAGE_NUMBER;
                chart->page_number_column = static_cast<int16_t>(at);
                break;
            default: replaced = false; break;
        }
        // A marker directly after another one is left as it stands.
        at += replaced ? marker_length + 1 : 1;
    }
    text[REPORT_HEADER_MAX] = '\0';
    chart_set_header(session, chart, text);
}

} // namespace kinfolio
