// The print layer: the one print channel every printed page goes through, page
// geometry and breaks, the destination dialogue, the printer setup files that
// describe a printer's control strings and character translation, the printer
// panel of the setup and the screen print. Above files/ (the printer settings of
// the configuration), below the charts and the reports that print through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "files/files.h"
#include "platform/platform.h"
#include "platform/status.h"
#include "screen/screen.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// print_channel.cpp: the one print channel of the run and its byte, character
// and line output.

struct PdfPages;

// Where a job's output goes: the printer (the configured parallel port), an
// open text-file stream, or a PDF file. None set = no target (the user
// cancelled).
struct PrintTarget {
    bool printer;            // the printer on the configured port
    FsStream* stream;        // the text file; nullptr for the printer and a PDF file
    PdfPages* pdf = nullptr; // the PDF file's pages; nullptr for the others
};

constexpr PrintTarget PRINTER_TARGET = {true, nullptr, nullptr};
constexpr PrintTarget NO_PRINT_TARGET = {false, nullptr, nullptr};

inline bool is_printer(PrintTarget target) {
    return target.printer;
}
inline bool is_print_target(PrintTarget target) {
    return target.printer || target.stream != nullptr || target.pdf != nullptr;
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
    bool utf8_text = false;     // a text file of UTF-8: each character written as its glyph
};

extern PrintChannel print_channel;
// Set while a page is being started or filled to its end: a line end then
// never starts another page.
extern bool page_filling;

// Code page characters as plain ASCII: accented letters as their base letters
// (ü u, Å A), box lines as - | + =, shades as #, arrows as < >, everything
// else outside 32..126 as a blank. The default printer table too.
extern const std::array<uint8_t, TRANSLATION_SIZE> ASCII_ONLY_TABLE;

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
bool put_print_byte(Session& session, uint8_t byte, PrintTarget target);
// One byte through the translation (when one is set).
bool print_char(Session& session, uint8_t byte, PrintTarget target);
// Every character of a zero-terminated text through print_char.
bool print_text(Session& session, const char* text, PrintTarget target);
// The line end: CR (printer with cr_with_lf only) and LF, untranslated; counts
// the line and starts a new page when the page is full.
bool print_newline(Session& session, PrintTarget target);
// The text without its trailing blanks (but never without its first
// character), then the line end. The caller's text is not changed.
bool print_line(Session& session, const char* text, PrintTarget target);
// Formats into a 200-byte buffer, then print_line.
bool print_line_formatted(Session& session, PrintTarget target, const char* format, ...) KF_PRINTF(3, 4);
// print_width - 1 single horizontal lines (character 196), then the line end.
bool print_rule_line(Session& session, PrintTarget target);
// The end of a job on the printer: a print queue gets the job (the port's
// command is waited for); one that refuses it is reported as a printer error
// ("Printer error(lpt1:)-I/O Error") and stops the output.
void finish_printer_job(Session& session);

// ---------------------------------------------------------------------------
// print_page.cpp: page geometry, page breaks and card-image slots.

// Begins a job's output: output_active set, page length from the paper length
// and lpi (0 = 6, 1 = 8 lines per inch), the current line rescaled to it, and
// the control strings for lpi and cpi (0..5: 0/3 10 cpi, 1/4 12, 2/5 17) sent
// to the printer or to a file translated for it. A spacing the printer cannot
// be set to asks whether to print anyhow.
bool set_print_spacing(Session& session, PrintTarget target, int cpi, int lpi);
// Ends the page begun (if any), then prints the header with its page number
// and a rule line (when a header is set), and one empty line.
bool start_print_page(Session& session, PrintTarget target);
// Finishes the page: a form feed, or line ends up to exactly its length.
bool end_print_page(Session& session, PrintTarget target);
// A new page when n lines no longer fit on this one (a block longer than the
// page less 8 lines is never moved).
bool keep_lines_together(Session& session, int n, PrintTarget target);
// Line ends up to the next slot boundary; a new page when no slot fits.
bool align_to_slot(Session& session, PrintTarget target);
// Line ends to the end of the current slot.
bool advance_to_next_slot(Session& session, PrintTarget target);
// True when print_width characters at cpi (10, 12, 17) fit the printable
// width; otherwise asks "Chart will not fit on ... paper.  Print anyway? " and
// is true only for yes.
bool chart_fits_paper(Session& session, int cpi);

// ---------------------------------------------------------------------------
// print_target.cpp: the destination dialogue and the end of a job.

constexpr int PRINT_FILE_NAME_WIDTH = 34; // the text file name field

// Asks where the output goes (printer, text file, cancel) in the current window,
// loads the printer setup file when it has not been read, asks for the starting
// page number when the job numbers its pages, and for a text file asks its
// name, what to do with an existing one and the translation, and opens it.
// Returns the target, or NO_PRINT_TARGET when the user cancelled.
PrintTarget open_print_target(Session& session);
// Closes a text-file target (a close that loses output is reported as a write
// error); nothing for the printer. The translation goes back to the
// printer_table in both cases, so a file's choice does not outlast its job.
void close_print_target(Session& session, PrintTarget target);
// The end of every job: end_print_page, then close_print_target.
void finish_print_job(Session& session, PrintTarget target);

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
void load_printer_setup(Session& session, const char* name);

// ---------------------------------------------------------------------------
// pdf_pages.cpp: a PDF file of printed pages.
//
// The bytes a printer would get without translation become pages of the
// job's paper size: characters in columns of 1/cpi inch, lines of 1/lpi inch,
// line feed, carriage return and form feed as on a printer, a new page when a
// line no longer fits, the box-drawing characters drawn as lines.

// Starts a document written into the stream (opened for writing in binary)
// on paper of the printable width (+ half an inch of margins) and the length
// given, in tenths of an inch; 10 cpi and 6 lpi until set otherwise.
PdfPages* pdf_pages_open(FsStream* stream, int width_tenths, int length_tenths);
// Characters per inch (10, 12, 17) and lines per inch (6, 8) from here on.
void pdf_pages_set_spacing(PdfPages* pdf, int cpi, int lpi);
// One byte of the printed output.
void pdf_pages_put(PdfPages* pdf, uint8_t byte);
// Ends the last page, writes the document out and closes the stream; pdf is
// gone afterwards. An error when the file could not be written whole.
Status pdf_pages_close(PdfPages* pdf);

// ---------------------------------------------------------------------------
// print_screen.cpp

// Prints the 25 screen rows through the print channel on the printer; the key
// reader calls it once for each print-screen request (F12 on a terminal).
void print_screen(Session& session);

// ---------------------------------------------------------------------------
// printer_setup.cpp: the printer panel of the system setup window.
//
// The system setup window covers columns 27-67, rows 7-21. Its drawing area
// is the printer panel with the menu area below it (lines 0-12 of the area,
// rows 8-20) while the printer fields are drawn and edited, and the menu area
// alone (rows 16-20) at every other time.

constexpr int PRINTER_FIELD_COUNT = 8;
constexpr int PAPER_WIDTH_MIN = 4; // inches, the paper width as typed
constexpr int PAPER_WIDTH_MAX = 14;
constexpr int PAPER_LENGTH_MIN = 5; // inches
constexpr int PAPER_LENGTH_MAX = 21;

// Mode -1 opens the system setup window and draws the panel with all eight
// fields. Mode >= 0 runs the printer dialogue ("Do you wish to change
// anything? ", then the fields in turn until ESC); mode 2 runs it in the
// window the menu opened and leaves it open, modes 0 and 1 open the window
// for the dialogue and close it afterwards (Alt+P, and "Check printer setup?"
// before printing). Alt+P is an ordinary key while the dialogue runs.
void printer_setup(Session& session, int mode);
// Edits printer field `field` (0..7) shown at (line, column) of the drawing
// area; returns the key that ended it (KEY_ENTER, KEY_ESC, KEY_UP, KEY_DOWN).
// Only the typed fields and the numbered choices set text_changed, and only
// when they change the value.
int edit_printer_field(Session& session, int field, int line, int column);
// Reads a paper size typed as "integer[.digit]" (leading blanks allowed, what
// follows ignored): true with *tenths = integer x 10 + digit when the integer
// lies in min..max.
bool parse_paper_size(const char* text, int min, int max, int* tenths);

// ---------------------------------------------------------------------------
// page_formats.cpp: the page formats of a printed chart.

constexpr int PAGE_FORMAT_COUNT = 6;

struct PageFormat {
    int cpi;                     // characters per inch: 10, 12, 17
    char pedigree_text[34];      // the pedigree choice in the form
    int pedigree_max;            // generations a pedigree page holds at most
    char descendant_text[34];    // the descendant choice in the form
    int descendant_max;          // generations a descendant page holds at most
    char short_text[24];         // the format as the form shows it
};

extern const PageFormat PAGE_FORMATS[PAGE_FORMAT_COUNT]; // index = character-size index

} // namespace kinfolio
