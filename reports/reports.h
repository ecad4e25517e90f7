// Reports and printing: the print channel every printed page goes through, and
// the printer setup files that describe a printer's control strings and
// character translation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "cards/cards.h" // CardSummary, for the charts of a report

namespace kinfolio {

// ---------------------------------------------------------------------------
// print_channel.cpp: the one print channel of the run and its byte, character
// and line output.

// Where a job's output goes: the printer (the configured parallel port) or an
// open text-file stream. Neither set = no target (the user cancelled).
struct PrintTarget {
    bool printer;     // the printer on printer_settings.port
    FsStream* stream; // the text file; nullptr for the printer
};

constexpr PrintTarget PRINTER_TARGET = {true, nullptr};
constexpr PrintTarget NO_PRINT_TARGET = {false, nullptr};

inline bool is_printer(PrintTarget target) {
    return target.printer;
}
inline bool is_print_target(PrintTarget target) {
    return target.printer || target.stream != nullptr;
}

constexpr int TRANSLATION_SIZE = 256;    // one entry per character code
constexpr int PRINT_FORMAT_BUFFER = 200; // print_line_formatted's buffer
constexpr int FIRST_SLOT_LINES = 20;     // slot_lines before the first spacing
constexpr int FIRST_PAGE_NUMBER_COLUMN = 42;

// The state of the print channel for the whole run.
struct PrintChannel {
    bool output_active;         // a job may print; every output operation returns it
    int16_t lines_per_page;     // 0 until the first set_print_spacing
    int16_t current_line;       // lines printed on the current page; 0 = page not begun
    int16_t slot_lines;         // height of one card-image slot
    int16_t saved_printer_line; // the printer's current_line while a text file is written
    bool setup_loaded;          // the printer setup file has been read (the setup screen clears it)
    const uint8_t* translation; // nullptr, ASCII_ONLY_TABLE or printer_table
    char* page_header;          // printed at the top of each page; nullptr = none; the
                                // page number is written into it in place
    int16_t page_number_column; // where the page number goes in the header; 0 = none
    int16_t next_page_number;   // number of the next page header
    uint8_t print_width;        // characters per line of the job: rule line and fit test
};

extern PrintChannel print_channel;
// Set while a page is being started or filled to its end: a line end then
// never starts another page.
extern bool page_filling;

// Code page characters as plain ASCII: box lines as - | + =, shades as #,
// arrows as < >, everything else outside 32..126 as a blank.
extern const uint8_t ASCII_ONLY_TABLE[TRANSLATION_SIZE];

// Puts the channel back as it is at start (tests, between cases): no job, no
// spacing, no translation, setup not loaded, slot 20, page number column 42.
// The control strings and the printer table are reset too.
void print_channel_reset();

// The name of a printer port: "lpt1:" .. "lpt3:" (port 0..2; others as "lpt1:").
const char* printer_port_name(int port);

// One byte, untranslated. Polls the keyboard first (ESC stops the output). A
// file write that fails stops the output with "Error writing file to disk -
// aborting print"; a printer that is not ready asks "Printer error(...)...-Try
// again? " until it prints or the user says no. Returns output_active.
bool put_print_byte(uint8_t byte, PrintTarget target);
// One byte through the translation (when one is set).
bool print_char(uint8_t byte, PrintTarget target);
// Every character of a zero-terminated text through print_char.
bool print_text(const char* text, PrintTarget target);
// The line end: CR (printer with cr_with_lf only) and LF, untranslated; counts
// the line and starts a new page when the page is full.
bool print_newline(PrintTarget target);
// The text without its trailing blanks (but never without its first
// character), then the line end. The caller's text is not changed.
bool print_line(const char* text, PrintTarget target);
// Formats into a 200-byte buffer, then print_line.
bool print_line_formatted(PrintTarget target, const char* format, ...) KF_PRINTF(2, 3);
// print_width - 1 single horizontal lines (character 196), then the line end.
bool print_rule_line(PrintTarget target);

// ---------------------------------------------------------------------------
// print_page.cpp: page geometry, page breaks and card-image slots.

// Begins a job's output: output_active set, page length from the paper length
// and lpi (0 = 6, 1 = 8 lines per inch), the current line rescaled to it, and
// the control strings for lpi and cpi (0..5: 0/3 10 cpi, 1/4 12, 2/5 17) sent
// to the printer or to a file translated for it. A spacing the printer cannot
// be set to asks whether to print anyhow.
bool set_print_spacing(PrintTarget target, int cpi, int lpi);
// Ends the page begun (if any), then prints the header with its page number
// and a rule line (when a header is set), and one empty line.
bool start_print_page(PrintTarget target);
// Finishes the page: a form feed, or line ends up to exactly its length.
bool end_print_page(PrintTarget target);
// A new page when n lines no longer fit on this one (a block longer than the
// page less 8 lines is never moved).
bool keep_lines_together(int n, PrintTarget target);
// Line ends up to the next slot boundary; a new page when no slot fits.
bool align_to_slot(PrintTarget target);
// Line ends to the end of the current slot.
bool advance_to_next_slot(PrintTarget target);
// True when print_width characters at cpi (10, 12, 17) fit the printable
// width; otherwise asks "Chart will not fit on ... paper.  Print anyway? " and
// is true only for yes.
bool chart_fits_paper(int cpi);

// ---------------------------------------------------------------------------
// print_target.cpp: the destination dialogue and the end of a job.

constexpr int PRINT_FILE_NAME_WIDTH = 34; // the text file name field

// Asks where the output goes (printer, text file, cancel) in the current window,
// loads the printer setup file when it has not been read, asks for the starting
// page number when the job numbers its pages, and for a text file asks its
// name, what to do with an existing one and the translation, and opens it.
// Returns the target, or NO_PRINT_TARGET when the user cancelled.
PrintTarget open_print_target();
// Closes a text-file target (a close that loses output is reported as a write
// error); nothing for the printer. The translation goes back to the
// printer_table in both cases, so a file's choice does not outlast its job.
void close_print_target(PrintTarget target);
// The end of every job: end_print_page, then close_print_target.
void finish_print_job(PrintTarget target);

// ---------------------------------------------------------------------------
// printer_setup_file.cpp: printer setup files (".set").
//
// A setup file is text, read in pieces of at most 79 characters (a line or
// part of a longer one). A piece that begins with a digit is the next
// translation value (its leading number modulo 256; the rest is a comment);
// one that begins with "." defines a control string (".LPI8 27,48": keyword,
// a blank or tab, byte values separated by commas); anything else is a
// comment. Reading stops at the 256th value.

constexpr int SETUP_LINE_MAX = 79;       // characters of one piece read at once
constexpr int CONTROL_STRING_MAX = 19;   // bytes of one control string
constexpr int SETUP_FILE_NAME_SIZE = 66; // name + ".set": at most 65 characters

enum ControlStringIndex {
    CONTROL_LPI6,
    CONTROL_LPI8,
    CONTROL_CPI10,
    CONTROL_CPI12,
    CONTROL_CPI17,
    CONTROL_STRING_COUNT
};

// A printer control string: absent until a setup file defines it; never holds
// a zero byte.
struct ControlString {
    bool defined;   // a setup file gave it (possibly empty)
    uint8_t length; // bytes in `bytes`, 0..CONTROL_STRING_MAX
    uint8_t bytes[CONTROL_STRING_MAX];
};

extern ControlString printer_controls[CONTROL_STRING_COUNT]; // in ControlStringIndex order
extern uint8_t printer_table[TRANSLATION_SIZE];              // byte to send per character

// Takes one piece of a setup file (zero-terminated, at most SETUP_LINE_MAX
// characters, may end in "\n"). *values_stored counts the translation values
// stored so far; a value piece stores printer_table[*values_stored] and counts
// it. Returns true once all 256 values are stored (nothing more is read).
bool apply_printer_setup_line(const char* line, int* values_stored);

// Reads the setup file `name` + ".set" (name as kept in the printer settings,
// without extension; "" = none): fills printer_table and the control strings it
// defines, initialises the printer port and sets the translation to
// printer_table. A file that cannot be opened or is too short is reported and
// leaves the ASCII-only table.
void load_printer_setup(const char* name);

// ---------------------------------------------------------------------------
// print_screen.cpp

// Prints the 25 screen rows through the print channel on the printer; the key
// reader calls it once for each print-screen request (F12 on a terminal).
void print_screen();

// ---------------------------------------------------------------------------
// print_card_image.cpp: a card image on paper, in its slot of the page, with
// the blank worksheet entries when they are asked for.

constexpr int CARDS_PER_PAGE_LIMIT = 4;

extern uint8_t cards_per_page;     // 1..4 card images to a page; kept between jobs
extern bool add_worksheet_entries; // blank entries for relatives go into each image

// The lines of one blank entry of each kind, as they are printed.
extern const char* const BLANK_SPOUSE_LINES[2];
extern const char* const BLANK_PARENT_LINES[1];
extern const char* const BLANK_CHILD_LINES[2];

// Prints current_card at the next slot of the page: a tab with its primary
// name, its image line by line (the blank entries of worksheet_counts after
// its spouses, parents and children when add_worksheet_entries is set), its
// comments, then the rest of the slot and a rule line. The card is pinned
// meanwhile. Returns output_active.
bool print_card_image(PrintTarget target);

// ---------------------------------------------------------------------------
// print_index.cpp: the lists of all cards by number, surname or first name.

constexpr int INDEX_PAGE_NUMBER_COLUMN = 42;
constexpr int INDEX_HEADER_LENGTH = 46;

// The Print Index screen of the Reports menu, in the current (menu) window:
// F2 by number, F3 by surname, F4 by first name; ESC goes back.
void print_index();

// ---------------------------------------------------------------------------
// print_cards.cpp: printing card images for all cards, a block of numbers or
// the cards chosen into the report list.

// The Print Cards screen of the Reports menu, in the current (menu) window:
// F2 a block of cards, F3 cards chosen one by one, F4 print; ESC goes back.
void print_cards();
// Asks how many cards go on each page (1 to 4, into cards_per_page) and
// whether worksheet entries are added (add_worksheet_entries), at the cursor.
// False when the user left with ESC (the rest is then not asked).
bool ask_card_page_layout();

// ---------------------------------------------------------------------------
// worksheet_menu.cpp: the blank entry counts and the blank worksheet.

// The Worksheet screen of the Reports menu, in the current (menu) window:
// sets the blank entry counts, saves them to the configuration file and
// prints a blank worksheet; ESC or "Done" goes back.
void worksheet_menu();

// ---------------------------------------------------------------------------
// report_charts.cpp: the composed report in memory and the page formats.
//
// A report is a list of up to REPORT_CHART_LIMIT charts, each a pedigree or a
// descendant chart of one person. Invariants:
//   1. report_charts is nullptr exactly when no report exists; then
//      report_chart_count is 0.
//   2. Slots 0 .. report_chart_count - 1 are the charts in use; every slot
//      beyond them is all zero (no header held).
//   3. A header is nullptr or a text of at most REPORT_HEADER_MAX characters
//      owned by its chart.

constexpr int REPORT_CHART_LIMIT = 20;
constexpr int REPORT_HEADER_MAX = 164;     // characters of a page header
constexpr int REPORT_HEADER_BUFFER = 165;  // a header and its zero
constexpr int GENERATIONS_NOT_GIVEN = 999; // a report file line without a count
constexpr int PAGE_FORMAT_COUNT = 6;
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
};

struct PageFormat {
    int cpi;                     // characters per inch: 10, 12, 17
    const char* pedigree_text;   // the pedigree choice in the form
    int pedigree_max;            // generations a pedigree page holds at most
    const char* descendant_text; // the descendant choice in the form
    int descendant_max;          // generations a descendant page holds at most
    const char* short_text;      // the format as the form shows it
};

extern const PageFormat PAGE_FORMATS[PAGE_FORMAT_COUNT]; // index = character-size index
extern const char* const CHART_TYPE_NAMES[2];            // "Pedigree  ", "Descendant"

extern ChartSetup* report_charts; // REPORT_CHART_LIMIT slots, or nullptr
extern int report_chart_count;    // charts in use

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
bool report_ensure();
// Frees every header and the report itself (nothing when there is none).
void report_free();
// Frees the chart's header and zeroes the chart.
void report_chart_clear(ChartSetup* chart);
// Removes chart `index` (0-based): its header goes, later charts move up one
// place and the slot freed at the end is zeroed.
void report_chart_remove(int index);
// Makes a copy of text (cut to REPORT_HEADER_MAX characters) the chart's
// header, freeing the old one. False when no memory could be had (the chart
// is then left without a header).
bool chart_set_header(ChartSetup* chart, const char* text);

// ---------------------------------------------------------------------------
// report_header.cpp: the markers of a page header.

extern bool report_date_confirmed; // the report date was asked for this run

// Replaces the markers of text (a buffer of REPORT_HEADER_BUFFER bytes, at
// most REPORT_HEADER_MAX characters) in place: @date@ with today_text (asked
// for once a run), @file@ with data_file_name, @name@ with the subject's name
// (when the chart has a subject); @p@ stays and sets the chart's page number
// flag and column. The result becomes the chart's header.
void substitute_header_markers(ChartSetup* chart, char* text);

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

extern char report_directory[DIRECTORY_SIZE]; // kept for the run; "" = current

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
void report_file_line(ReportFileReader* reader, const char* line);
// Reads the rest of an open report file into the report, line by line.
void report_file_read(ReportFileReader* reader, FsStream* stream);
// Makes the subjects the file named the subjects of their charts, each one
// only when its card of the open family file still bears the name. Returns
// how many named subjects were not found (those charts stay without).
int report_file_take_subjects(const ReportFileReader* reader);
// Writes every chart of the report to the open stream (text mode) in the
// form above; false when a write fell short.
bool report_file_write(FsStream* stream);

// ---------------------------------------------------------------------------
// report_file_dialog.cpp: the dialogues that load and save report files.

// The Load Report Data dialogue: chooses an ".RPD" file and reads it into a
// new report.
void load_report_file();
// The Save Report Data dialogue: chooses or names an ".RPD" file (asking
// before one is written over) and writes the report into it. The report in
// memory is never changed.
void save_report_file();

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
void edit_chart_setup(int mode, int index);
// Edits one field of the chart (its form position line, column); returns the
// key that ended it.
int edit_chart_field(ChartSetup* chart, int field, int line, int column);

// ---------------------------------------------------------------------------
// report_compose.cpp: composing a report on screen.

// The Compose Reports screen: examine, add, modify and delete the charts of
// the report.
void compose_report();
// Asks for a chart number; 1 .. report_chart_count, or 0 when the user gave up.
int ask_chart_number();

// ---------------------------------------------------------------------------
// report_menu.cpp

// The Print Full Reports screen in the current (menu) window: F2 loads a
// report file, F3 composes a report, F4 prints it; ESC goes back.
void full_reports_menu();

// ---------------------------------------------------------------------------
// report_full.cpp: printing the composed report.

// Checks the report (choosing missing subjects and generation counts), then
// prints every chart with its continuation charts and, as reference data, the
// card images the charts asked for. One print job.
void print_full_report();

} // namespace kinfolio
