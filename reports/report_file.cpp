// Report composition files (".RPD"): plain text with keyword lines that
// describe the charts of a report without their subjects. They are only read.
// Every byte of them is outside input: numbers saturate, unknown keywords and
// comment lines are skipped, over-long lines are cut, and nothing in a file
// can reach past the report's 20 charts or a header's 164 characters.
#include "reports/reports.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace kinfolio {

char report_directory[DIRECTORY_SIZE] = "";

enum ReportKeyword {
    KW_PEDIGREE,
    KW_DESCENDANT,
    KW_CHARPERINCH,
    KW_GENPERPAGE,
    KW_LINESPERINCH,
    KW_INCLUDECARDS,
    KW_BLOODLINEONLY,
    KW_HEADER,
    KW_COUNT
};

// Tried in this order; the first that the line begins with counts.
static const char* const REPORT_KEYWORDS[KW_COUNT] = {
    "PEDIGREE",     "DESCENDANT",   "CHARPERINCH",   "GENPERPAGE",
    "LINESPERINCH", "INCLUDECARDS", "BLOODLINEONLY", "HEADER",
};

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
}

// Begins the next chart of the file, or notes that the report is full (the
// keywords that follow then apply to nothing).
static void begin_chart(ReportFileReader* reader, int type, const char* value) {
    if (report_chart_count >= REPORT_CHART_LIMIT) {
        reader->chart = -1;
        reader->charts_dropped = true;
        return;
    }
    ChartSetup* chart = &report_charts[report_chart_count];
    report_chart_clear(chart);
    chart_set_type(chart, type);
    int generations = read_number(value);
    chart->generations = static_cast<int16_t>(generations > 0 ? generations : GENERATIONS_NOT_GIVEN);
    reader->chart = report_chart_count++;
}

void report_file_line(ReportFileReader* reader, const char* line) {
    assert(report_charts != nullptr);
    ChartSetup* chart = reader->chart >= 0 ? &report_charts[reader->chart] : nullptr;
    if (reader->header_next) {
        reader->header_next = false;
        if (chart != nullptr) {
            char text[REPORT_HEADER_BUFFER];
            tab_expand(text, sizeof text, line);
            substitute_header_markers(chart, text);
        }
        return;
    }
    if (line[0] != '.') return;
    int keyword = keyword_of(line + 1);
    if (keyword == KW_COUNT) return;
    const char* value = line + 1 + std::strlen(REPORT_KEYWORDS[keyword]);
    if (keyword == KW_PEDIGREE || keyword == KW_DESCENDANT) {
        begin_chart(reader, keyword == KW_PEDIGREE ? CHART_PEDIGREE : CHART_DESCENDANT, value);
        return;
    }
    if (keyword == KW_HEADER) {
        reader->header_next = true; // the next line is taken even without a chart
        return;
    }
    if (chart == nullptr) return;
    int number = read_number(value);
    switch (keyword) {
        case KW_CHARPERINCH: chart_set_format(chart, number <= 10 ? 0 : number <= 12 ? 1 : 2); break;
        case KW_GENPERPAGE: {
            int most = chart_type(chart) == CHART_PEDIGREE ? 4 : 24;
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

void report_file_read(ReportFileReader* reader, FsStream* stream) {
    char line[REPORT_HEADER_BUFFER];
    while (read_report_line(stream, line)) report_file_line(reader, line);
}

static constexpr ScreenRect LOAD_WINDOW = {6, 6, 46, 18};

void load_report_file() {
    open_window(LOAD_WINDOW);
    set_window_title("Load Report Data", colours.top_line_attr);
    char name[PICK_NAME_SIZE];
    for (;;) {
        name[0] = '\0';
        int key = pick_file(report_directory, name, ".RPD", "Report Composition Files", false);
        if (key == KEY_ESC) {
            close_window();
            return;
        }
        if (key == KEY_ENTER && name[0] != '\0') break;
        beep(ATTENTION_TONE);
    }

    char path[DIRECTORY_SIZE + PICK_NAME_SIZE + 8];
    std::snprintf(path, sizeof path, "%s%s.RPD", report_directory, name);
    // A name that does not fit is refused like one that cannot be opened.
    FsStream* stream = nullptr;
    if (std::strlen(path) <= REPORT_FILE_NAME_MAX) stream = guarded_stream_open(path, "r");
    if (stream == nullptr) {
        message_box("Can't open report composition file (%.36s)", path);
        close_window();
        return;
    }

    report_free();
    if (!report_ensure()) {
        guarded_stream_close(stream);
        close_window();
        return;
    }
    clear_window();
    ReportFileReader reader;
    report_file_start(&reader);
    report_file_read(&reader, stream);
    guarded_stream_close(stream);
    if (reader.charts_dropped)
        message_box("Only the first %d charts of the file were loaded", REPORT_CHART_LIMIT);
    put_text("\n  Data Loaded  \n PRESS ANY KEY ", colours.text_attr);
    get_key();
    close_window();
}

} // namespace kinfolio
