// Dates as the user types them and the card image: today's date, the date
// entry, the card's screen and print image, and the editors of its fields
// (name, sex, events) that the card form, the links and the search use. The
// packed date and its text are the card record's (cards/cards.h).
#pragma once

#include <cstdint>

#include "cards/cards.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

struct SpouseLink; // cards/cards.h
struct KinLink;

// ---------------------------------------------------------------------------
// today.cpp: today's date, from the clock at start-up.

extern int16_t current_year; // the year (4 digits)
extern char today_text[22];  // "%d %s %d": day, "Jan".."Dec", year; a report header may change it

// Sets current_year and today_text from the clock's local date.
void set_today_from_clock();

// ---------------------------------------------------------------------------
// date_entry.cpp: reading a date the user typed, and the date entry field.

// Sets the month from a word: the first three letters of a month name (case
// ignored), else the month codes by first letter with a distinguishing second
// or third letter ("Jn" June, "mr" March, "ma" May). True when a month was set.
bool set_month_by_name(const char* token, PackedDate* date);

// Set one part from a run of digits: true when the value fits that part
// (month 1..12, day 1..31, year 1..2047) and was stored. set_year places a
// year of one or two digits in the century of current_year, or the one
// before when it would lie in the future; a value above 2047 is refused
// with "Year entered must be less than 2048". Other bits stay.
bool set_month_number(const char* token, PackedDate* date);
bool set_day(const char* token, PackedDate* date);
bool set_year(const char* token, PackedDate* date);

// Reads a date from free text as the entry field does: bits 7-31 are cleared
// (bits 0-6 stay), the first word of date letters names the month (and stops
// numbers from being taken as the month), then every run of digits goes, in
// order, to the first of month, day and year that is not yet settled and
// accepts it. Reads at most `length` characters of `text`.
PackedDate date_from_text(const char* text, int length, PackedDate date);

// The date entry field: edits `*date` in place in the current window at
// (line, col), the first character of the qualifier label, in `style`. After
// Enter on a date that is not 0, asks the qualifier and, for years from 1582
// on, whether the date is Julian (earlier years always are). Sets
// text_changed when the value changed. Returns KEY_ENTER, KEY_ESC, KEY_UP or
// KEY_DOWN.
int edit_date(Session& session, int line, int col, PackedDate* date, int style);

// ---------------------------------------------------------------------------
// card_image.cpp: the card image, the numbered lines that show current_card on
// the screen and on paper.
//
// With E the number of events of the open file and S, P, K the card's spouse,
// parent and child counts, the lines are:
//
//   line                            content
//   0                               aka: the card's other names
//   1                               card number, sex, occupation
//   2                               street, county, phone
//   3                               city, state, zip
//   4 .. E + 2                      events 1 .. E - 1 (event n - 3); the
//                                   marriage event has no line of its own
//   first_spouse_line = E + 3       two lines per spouse
//   first_parent_line = .. + 2S     one line per parent
//   first_child_line  = .. + P      two lines per child
//   comments_line     = .. + 2K     "Comments:"
//   comments_line + 1 ..            the comment text
//
// Every line is built afresh from current_card whenever it is drawn or
// printed; nothing of the image is kept.

// Bytes a buffer for one image line needs. The longest line is the aka line
// of a names block of 255 bytes; every line is cut to fit, never overrun.
constexpr int CARD_LINE_SIZE = 600;

// The line numbers of the groups of the image for current_card (the event
// count is taken as 1 to 20, the entries the table can hold).
int first_spouse_line(Session& session);
int first_parent_line(Session& session);
int first_child_line(Session& session);
int comments_line(Session& session);

// Builds line n of current_card into buffer (CARD_LINE_SIZE bytes) and
// returns it. For n beyond comments_line the result is the card's comment
// text itself (a pointer into the card; "" when the card holds none that is
// readable), not the buffer. Spouse, parent and child lines fetch the linked
// card with card_lookup, which tells the user when it cannot be had.
const char* card_image_line(Session& session, char* buffer, int n);

// ---------------------------------------------------------------------------
// event_line.cpp: the line of one event.

// Writes the line of event `event` of the file's event table into buffer
// (CARD_LINE_SIZE bytes) and returns it: the label (up to 7 characters), then
// for a date event the date in the event's style and "Place:" with the place,
// for a text event ":" and the text; empty parts show as underscores. `data`
// is the event's data (a PackedDate, little-endian, then a 25-byte place; or a
// 26-byte text); nullptr shows an empty event. An event outside the table
// shows as an empty date event without a label.
char* format_event_line(Session& session, char* buffer, int event, const uint8_t* data);

// ---------------------------------------------------------------------------
// link_lines.cpp: the lines of the spouses, parents and children.
//
// The linked card is fetched with card_lookup for its sex (the relation word)
// and its name (the one the link's name choice names, else the primary name,
// else 30 underscores). A card that cannot be fetched, after card_lookup's
// message, shows the relation word of sex code 0 and 30 underscores; a link
// to card 0 shows the same without a lookup.

// part 0: "Husband Card 0012:" and the name, then "|to" and the end date when
// the marriage has ended; part 1: four blanks, the marriage event's line with
// the link's date and place, and "(Divorce)" ... when it has ended.
char* format_spouse_line(Session& session, char* buffer, const SpouseLink* link, int part);
// "Father Card 0012:", the name and the relation: "(Biological)" ...
char* format_parent_line(Session& session, char* buffer, const KinLink* link);
// part 0: "Son      Card 0012:", the name and the relation; part 1: four
// blanks and the birth event's line with the child's birth date and place.
char* format_child_line(Session& session, char* buffer, const KinLink* link, int part);

// ---------------------------------------------------------------------------
// card_drawing.cpp: drawing the image into the current window.

// Draws the image of current_card from line `from` (a negative one counts as
// 0) down to the bottom of the current window, scrolling the window back to
// `from` when it lies above the first visible line, and blanks whatever is
// left of the window below the image. Lines below the window are not built.
void draw_card_image(Session& session, int from);
// Redraws the first n + 2 rows of the window from its scroll (the rest of the
// window is left alone); used after a window over the top of the card closed.
void redraw_top_lines(Session& session, int n);
// The card screen once a card is chosen: the tab of the current (tab) window
// shows current_card's primary name, the window is cleared and the image is
// drawn from line 0.
void show_card_image(Session& session);
// Writes text at the cursor in text_attr, wrapping at the window's right edge
// like put_text, but never scrolling: what would fall below the window's last
// row is not written. At most `length` characters (-1: up to the zero).
void put_image_text(const char* text, int length);

// ---------------------------------------------------------------------------
// peek_card.cpp

// Shows card `number` in a window over the whole screen, titled "PEEK at Card: "
// and the primary name, until a key is pressed; current_card is the peeked card
// meanwhile and is put back afterwards.
void peek_card(Session& session, int number);

// ---------------------------------------------------------------------------
// comments.cpp

// Draws the comment text from window line `start`, one text line per window
// line, each ended by a newline (10) or the wrapped-line byte 138, each row
// blanked to its end. Lines above the window's first visible line are passed
// over, drawing stops at its last one. The cursor is left at the end of the
// last line drawn.
void draw_comments(int start, const char* text);

// ---------------------------------------------------------------------------
// The line editors of the card form (here and in cardform/).
//
// Every line editor returns a move code that tells the form where to go next:
//
//   code                         next line
//   KEY_ENTER, KEY_DOWN, 'Y'     the next line
//   KEY_UP                       the previous line
//   KEY_ESC                      editing ends
//   2                            two lines down (past the second line of a pair)
//   4                            the same line again
//   5                            one line up (from a pair's second line to its first)
//   0 and any other              line 0
//
// Codes 1 to 5 move by 4 - code lines. A line number below 0 ends editing.

struct DeskEntry; // cards/cards.h
struct CardRecord;

constexpr int NAME_WIDTH = 30; // the longest name the name form builds
constexpr int MOVE_PAIR_DOWN = 2;
constexpr int MOVE_SAME_LINE = 4;
constexpr int MOVE_LINE_UP = 5;

// ---------------------------------------------------------------------------
// name_edit.cpp: the name form.
//
// A name is stored as the surname, a comma, the first name followed by one
// blank, and the middle name: «Smith,John Paul», «Smith,John », «Smith,».

// Edits names of the entry's card in the current window from window line
// `line`: index -1 the primary name only; index 0 or more starts at that name
// and then offers the next one (or a new one) until the user declines. A name
// of at most `width` characters is built from a surname, first and middle name
// field; a whole name typed into the surname field is split there. The name
// keys of the index follow every name that is left. Returns the key that ended
// the last field (KEY_ENTER, KEY_UP, KEY_DOWN or KEY_ESC).
int edit_name(Session& session, DeskEntry* card, int width, int line, int index);

// ---------------------------------------------------------------------------
// sex_edit.cpp

// The one-character sex field at (line, col): '_', 'M', 'F' or 'U' sets the
// sex code in *flags (bits 0-1). Returns KEY_ENTER (Tab too), KEY_UP (Shift+Tab
// too), KEY_DOWN or KEY_ESC; sets text_changed when the code changed.
int edit_sex(int line, int col, uint8_t* flags, uint8_t attr);

// ---------------------------------------------------------------------------
// event_edit.cpp: the fields of one event line.

// Edits event `event` of the file's event table, whose data (a date event's
// PackedDate and place, or a text event's text) lie at `data`, on window line
// `line` with the label at column `col`. For the birth and the death event of
// current_card, a death before the birth or at an age of 121 or more is
// questioned. Returns the key that ended the last field.
int edit_event_line(Session& session, int event, uint8_t* data, int line, int col);
// The same for an event of `card` (whose birth and death years are compared).
int edit_card_event(Session& session, const CardRecord* card, int event, uint8_t* data, int line, int col);

} // namespace kinfolio
