// Setup utilities: screen colours, the system setup with the printer panel
// (print/) and the file locations, and the per-file event setup.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kinfolio {

struct Session; // the program's session (screen/screen.h)

// ---------------------------------------------------------------------------
// display_attributes.cpp: the screen that changes the six screen attributes
// against a chart of every attribute value and a live sample.

struct ColourSet;

// The window of the screen (columns 10-76, rows 2-22) and its chart: window
// line ATTRIBUTE_CHART_LINE + b, column ATTRIBUTE_CHART_COL + f shows "*" in
// attribute b x 16 + f.
constexpr int ATTRIBUTE_CHART_LINE = 4;
constexpr int ATTRIBUTE_CHART_COL = 3;
constexpr int ATTRIBUTE_COUNT = 6; // the fields of a ColourSet

// The texts offered for the six attributes, in ColourSet order.
extern const char ATTRIBUTE_NAMES[ATTRIBUTE_COUNT][26];

// The whole screen: F2..F7 choose one attribute to move over the chart; ESC or
// Return ask "Cancel color changes? " (Yes puts back the six values the screen
// started with). ESC as the first key leaves at once. Changes the colours in
// place; saving them is the system setup's F5.
void display_attributes_screen(Session& session);
// Moves *attribute over the chart with the arrow keys, redrawing the sample
// after every change; `saved` holds the attributes the markers are drawn in.
// Returns the key that ended the choice: ESC, Return or F2..F8. The blink bit
// is never set.
int choose_attribute(const ColourSet* saved, uint8_t* attribute);

// ---------------------------------------------------------------------------
// system_setup.cpp

// The system setup screen: F2 colours, F3 printer, F4 the data and index
// directories, F5 saves everything in kinfolio.cfg; ESC asks "Save changes? "
// when a typed field or a numbered choice changed a value.
void system_setup_menu(Session& session);

// ---------------------------------------------------------------------------
// event_defs.cpp: changing the event table in memory (event_table). Every
// operation keeps the table's invariants (check_event_table) when its
// preconditions hold.

// Opens a new entry at `at` (0 < at <= n, n < EVENT_LIMIT): the entries from
// `at` move one place down; the new one is a date event of type 0 with an
// empty label and the next date role.
void insert_event_def(Session& session, int at);
// Takes entry `at` (a text event, or a date event of role 3 and up) out of
// its group and closes the gap.
void delete_event_def(Session& session, int at);
// The group bookkeeping when entry `at` leaves its group: the entries of the
// group with a higher role move down one role and the group count falls.
void event_group_remove(Session& session, int at);
// True when entry `at` may be deleted: a text event, or a date event of role 3
// and up.
bool event_def_deletable(Session& session, int at);
// The texts of the three event types, in type order.
constexpr int EVENT_TYPE_COUNT = 3;
extern const char EVENT_TYPE_TEXTS[EVENT_TYPE_COUNT][44];
// "%s %s": the label and its type's text, into out (n bytes).
void event_def_text(Session& session, int i, char* out, size_t n);

// ---------------------------------------------------------------------------
// event_def_edit.cpp

// The dialogue for entry i in a window over columns 24-78, rows 1-6: the label
// (7 characters, blank-padded; a blank label is refused and asked again), then
// the type (only the two date types for the marriage, birth and death events).
// A change to or from the text type moves the entry to the end of its new
// group.
void edit_event_def(Session& session, int i);

// ---------------------------------------------------------------------------
// file_card_setup.cpp

// The "File/Card Setup" screen in the current window: the events a new data
// file records, added, inserted, deleted and changed, then offered for a new
// file. 1 when the setup ran to its end, 0 when left at the first screen (or
// when the open pair could not be closed).
int file_card_setup(Session& session);

} // namespace kinfolio
