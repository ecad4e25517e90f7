// Reports: card images on paper, the indexes, card printouts and worksheets, and
// the composed reports with their charts. Above the print layer (print/) and the
// charts, below the setup and the shell.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cards/cards.h" // CardSummary, for the charts of a report
#include "files/files.h"
#include "platform/platform.h"
#include "print/print.h"
#include "screen/screen.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// print_card_image.cpp: a card image on paper, in its slot of the page, with
// the blank worksheet entries when they are asked for.

constexpr int CARDS_PER_PAGE_LIMIT = 4;


// The lines of one blank entry of each kind, as they are printed.
extern const char BLANK_SPOUSE_LINES[2][79];
extern const char BLANK_PARENT_LINES[1][79];
extern const char BLANK_CHILD_LINES[2][79];

// Prints current_card at the next slot of the page: a tab with its primary
// name, its image line by line (the blank entries of the configured worksheet counts after
// its spouses, parents and children when add_worksheet_entries is set), its
// comments, then the rest of the slot and a rule line. The card is pinned
// meanwhile. Returns output_active.
bool print_card_image(Session& session, PrintTarget target);

// ---------------------------------------------------------------------------
// print_index.cpp: the lists of all cards by number, surname or first name.

constexpr int INDEX_PAGE_NUMBER_COLUMN = 42;
constexpr int INDEX_HEADER_LENGTH = 46;

// The Print Index screen of the Reports menu, in the current (menu) window:
// F2 by number, F3 by surname, F4 by first name; ESC goes back.
void print_index(Session& session);

// ---------------------------------------------------------------------------
// print_cards.cpp: printing card images for all cards, a block of numbers or
// the cards chosen into the report list.

// The Print Cards screen of the Reports menu, in the current (menu) window:
// F2 a block of cards, F3 cards chosen one by one, F4 print; ESC goes back.
void print_cards(Session& session);
// Asks how many cards go on each page (1 to 4, into cards_per_page) and
// whether worksheet entries are added (add_worksheet_entries), at the cursor.
// False when the user left with ESC (the rest is then not asked).
bool ask_card_page_layout(Session& session);

// ---------------------------------------------------------------------------
// worksheet_menu.cpp: the blank entry counts and the blank worksheet.

// The Worksheet screen of the Reports menu, in the current (menu) window:
// sets the blank entry counts, saves them to the configuration file and
// prints a blank worksheet; ESC or "Done" goes back.
void worksheet_menu(Session& session);

// ---------------------------------------------------------------------------
// report_charts.cpp: the composed report in memory and the page formats.
//
// A report is a list of up to REPORT_CHART_LIMIT charts, each a pedigree or a
// descendant chart of one person. Invariants:
//   1. A report's charts is nullptr exactly when no report exists; then its
//      count is 0.
//   2. Slots 0 .. count - 1 are the charts in use; every slot
//      beyond them is all zero (no header held).
//   3. A header is nullptr or a text of at most REPORT_HEADER_MAX characters
//      owned by its chart.

constexpr int REPORT_CHART_LIMIT = 20;
constexpr int REPORT_HEADER_MAX = 164;     // characters of a page header
constexpr int REPORT_HEADER_BUFFER = 165;  // a header and its zero
constexpr int GENERATIONS_NOT_GIVEN = 999; // a report file line without a count
constexpr int CHART_FIELD_COUNT = 9;

// Chart types (flags bits 0-3).
constexpr int CHART_PEDIGREE = 0;
constexpr int CHART_DESCENDANT = 1;

constexpr uint16_t CHART_TYPE_BITS = 0x000F;
constexpr int CHART_FORMAT_SHIFT = 4; // bits 4-6: page format 0..5
constexpr uint16_t CHART_FORMAT_BITS = 0x0070;
constexpr int CHART_LPI_SHIFT = 7; // bits 7-8: 0 = 6, 1 = 8 lines per inch
constexpr uint16_t CHART_LPI_BITS = 0x0180;
constexpr uint16_t CHART_PAGE_NUMBER = 0x0200;  // the header holds the page number
constexpr uint16_t CHART_ATTACH_CARDS = 0x0400; // print the card images of the chart's people
constexpr uint16_t CHART_BLOODLINE = 0x0800;    // follow only Biological links

struct ChartSetup {
    CardSummary subject;          // the person; number 0 = not chosen yet
    int16_t generations;          // generations to show in all
    int16_t generations_per_page; // 0 = the maximum of the page format
    int16_t page_number_column;   // position of the @p@ marker in the header
    char* header;                 // page header; nullptr = none
    uint16_t flags;               // CHART_* bits above
    char* given_header;           // the header as loaded or typed, its markers kept (what
                                  // Save Report writes); nullptr = the header itself
};

extern const char CHART_TYPE_NAMES[2][11]; // "Pedigree  ", "Descendant"

// The report composed in a session: it lasts from one job of the Reports menu
// to the next, and its memory goes back when it is freed or when the session
// is dropped.
struct ComposedReport {
    ChartSetup* charts = nullptr; // REPORT_CHART_LIMIT slots, or nullptr
    int count = 0;                // charts in use

    ComposedReport() = default;
    ComposedReport(const ComposedReport&) = delete; // owns the charts and their headers
    ComposedReport& operator=(const ComposedReport&) = delete;
    ~ComposedReport();
};

// The session's composed report (none composed yet the first time).
ComposedReport& composed_report(Session& session);

int chart_type(const ChartSetup* chart);   // CHART_PEDIGREE or CHART_DESCENDANT
int chart_format(const ChartSetup* chart); // 0..5
int chart_lpi(const ChartSetup* chart);    // 0 or 1
void chart_set_type(ChartSetup* chart, int type);
void chart_set_format(ChartSetup* chart, int format);
void chart_set_lpi(ChartSetup* chart, int lpi);
// The generations a page of the chart's format and type holds at most.
int chart_format_max(const ChartSetup* chart);
// The type name of the chart, padded as the form shows it.
const char* chart_type_name(const ChartSetup* chart);

// Makes sure a report exists: the first time, REPORT_CHART_LIMIT zeroed
// charts ("Setting up report data"). False when the memory cannot be had (the
// allocator has told the user).
bool report_ensure(Session& session);
// Frees every header and the report itself (nothing when there is none).
void report_free(ComposedReport& report);
void report_free(Session& session);
// Frees the chart's header and zeroes the chart.
void report_chart_clear(ChartSetup* chart);
// Removes chart `index` (0-based): its header goes, later charts move up one
// place and the slot freed at the end is zeroed.
void report_chart_remove(Session& session, int index);
// Makes a copy of text (cut to REPORT_HEADER_MAX characters) the chart's
// header, freeing the old one. False when no memory could be had (the chart
// is then left without a header).
bool chart_set_header(Session& session, ChartSetup* chart, const char* text);
// Keeps the header as the user gave it, markers and all, for Save Report
// (nullptr or "" forgets it). False when the memory cannot be had.
bool chart_set_given_header(Session& session, ChartSetup* chart, const char* text);

// ---------------------------------------------------------------------------
// report_header.cpp: the markers of a page header.


// Replaces the markers of text (a buffer of REPORT_HEADER_BUFFER bytes, at
// most REPORT_HEADER_MAX characters) in place: @date@ with today_text (asked
// for once a run), @file@ with data_file_name, @name@ with the subject's name
// (when the chart has a subject); @p@ stays and sets the chart's page number
// flag and column. The result becomes the chart's header.
void substitute_header_markers(Session& session, ChartSetup* chart, char* text);

// ---------------------------------------------------------------------------
// report_file.cpp: report composition files (".RPD"), read and written.
//
// A report file is text. A line that begins with "." holds a keyword (letter
// case ignored) and its value; every other line is a comment, except the one
// after ".HEADER", which is that chart's page header:
//   .PEDIGREE n / .DESCENDANT n   a new chart, n generations (999 when none)
//   .CHARPERINCH n                character size 0 (n <= 10), 1 (11, 12), 2 (above)
//   .PAPERWIDTH n                 14 in paper for n >= 14, else 8.5 in
//   .GENPERPAGE n                 generations per page (1 .. 8 or 56)
//   .LINESPERINCH n               8 lines per inch for n >= 7, else 6
//   .INCLUDECARDS / .BLOODLINEONLY  the chart's flags
//   .HEADER                       the next line is the page header
//   .SUBJECT n name               the subject: card n, when it still bears name
// The keywords after the first two apply to the chart begun last; before the
// first chart and beyond the REPORT_CHART_LIMIT-th they apply to nothing.
// Lines longer than REPORT_HEADER_MAX characters are cut there.

constexpr int REPORT_FILE_NAME_MAX = 34; // directory + name + ".RPD"


// A subject as a file names it, until it is checked against the family file.
struct ReportSubject {
    uint16_t number; // card number; 0 = none named
    char name[31];   // the name the card bore when the file was written
};

struct ReportFileReader {
    int chart;                                  // slot of the chart begun last; -1 = none
    bool header_next;                           // the next line is a header
    bool charts_dropped;                        // the file held more charts than a report does
    ReportSubject subjects[REPORT_CHART_LIMIT]; // per chart slot
};

// Starts reading a file into the (existing, empty) report.
void report_file_start(ReportFileReader* reader);
// Takes one line of the file (zero-terminated, without its line end).
void report_file_line(Session& session, ReportFileReader* reader, const char* line);
// Reads the rest of an open report file into the report, line by line.
void report_file_read(Session& session, ReportFileReader* reader, FsStream* stream);
// Makes the subjects the file named the subjects of their charts, each one
// only when its card of the open family file still bears the name. Returns
// how many named subjects were not found (those charts stay without).
int report_file_take_subjects(Session& session, const ReportFileReader* reader);
// Writes every chart of the report to the open stream (text mode) in the
// form above; false when a write fell short.
bool report_file_write(Session& session, FsStream* stream);

// ---------------------------------------------------------------------------
// report_file_dialog.cpp: the dialogues that load and save report files.

// The Load Report Data dialogue: chooses an ".RPD" file and reads it into a
// new report.
void load_report_file(Session& session);
// The Save Report Data dialogue: chooses or names an ".RPD" file (asking
// before one is written over) and writes the report into it. The report in
// memory is never changed.
void save_report_file(Session& session);

// ---------------------------------------------------------------------------
// report_form.cpp: the chart form of the compose screen.
//
// The compose window holds the form on its first five lines, a rule with the
// form's title below it, and the questions in the rest of the window.

constexpr ScreenRect COMPOSE_WINDOW = {25, 5, 68, 22};
constexpr ScreenRect COMPOSE_QUESTION_AREA = {26, 12, 67, 21};
constexpr int COMPOSE_QUESTION_LINE = 6; // window line of the question area's first row

constexpr int CHART_FORM_SHOW = 0; // draw the form only
constexpr int CHART_FORM_EDIT = 1; // draw it and edit its fields

// Blanks the question area and puts the cursor on its first line.
void clear_compose_questions();
// Draws the form for chart `index` (0-based) and in CHART_FORM_EDIT mode edits
// its fields until ESC or past the last one.
void edit_chart_setup(Session& session, int mode, int index);
// Edits one field of the chart (its form position line, column); returns the
// key that ended it.
int edit_chart_field(Session& session, ChartSetup* chart, int field, int line, int column);

// ---------------------------------------------------------------------------
// report_compose.cpp: composing a report on screen.

// The Compose Reports screen: examine, add, modify and delete the charts of
// the report.
void compose_report(Session& session);
// Asks for a chart number; 1 .. the report's chart count, or 0 when the user gave up.
int ask_chart_number(Session& session);

// ---------------------------------------------------------------------------
// report_menu.cpp

// The Print Full Reports screen in the current (menu) window: F2 loads a
// report file, F3 composes a report, F4 prints it; ESC goes back.
void full_reports_menu(Session& session);

// ---------------------------------------------------------------------------
// report_full.cpp: printing the composed report.

// Checks the report (choosing missing subjects and generation counts), then
// prints every chart with its continuation charts and, as reference data, the
// card images the charts asked for. One print job.
void print_full_report(Session& session);

} // namespace kinfolio
