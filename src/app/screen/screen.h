// The screen and keyboard layer: the 80 x 25 cell screen with its stack of
// windows, the two prompt lines and the message boxes; the key reader with the
// hot keys the program registers, entry fields, yes/no answers, numbered
// choices and framed menus; the text editor over a given buffer; and the
// critical-error question and the bell.
//
// Everything here reaches the machine through platform/platform.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include <exception>
#include <vector>

#include "cards/cards.h"
#include "files/configuration.h"
#include "platform/asker.h"
#include "platform/colours.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "screen/text_rows.h"

namespace kinfolio {

struct Session; // the program's session, below

#if defined(__GNUC__)
#define KF_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define KF_PRINTF(fmt_index, first_arg)
#endif

// ---------------------------------------------------------------------------
// Shared records and constants of the window layer.

// A rectangle of the screen, corners inclusive, in screen coordinates
// (columns 0..79, rows 0..24). The byte order is left, top, right, bottom.
struct ScreenRect {
    uint8_t left;   // first column
    uint8_t top;    // first row
    uint8_t right;  // last column
    uint8_t bottom; // last row
};

// One open window. Positions inside it are logical (line, column): column 0 is
// inner.left, and line L shows on row inner.top + L - scroll while it is visible.
struct Window {
    int16_t cursor_row; // absolute screen row of this window's cursor
    int16_t cursor_col; // absolute screen column of this window's cursor
    int16_t scroll;     // logical line shown on the top row of `inner`
    ScreenRect outer;   // everything the window covers, border included
    ScreenRect inner;   // where text is written
    uint8_t* saved;     // cells under `outer` when opened: rows top-down, (char, attr) pairs
};

// The ten characters of a box, in this order.
struct BoxChars {
    uint8_t left_edge;
    uint8_t top_edge;
    uint8_t right_edge;
    uint8_t bottom_edge;
    uint8_t top_left;
    uint8_t top_right;
    uint8_t bottom_left;
    uint8_t bottom_right;
    uint8_t right_tee;
    uint8_t left_tee;
};

extern const BoxChars DOUBLE_BOX;
extern const BoxChars SINGLE_BOX;

constexpr ScreenRect FULL_SCREEN = {0, 0, 79, 24};
constexpr ScreenRect BOX_MARGIN = {1, 1, 1, 1};   // the border of a boxed window
constexpr ScreenRect OUTER_MARGIN = {1, 1, 1, 1}; // the frame of the base window
constexpr ScreenRect TAB_OFFSET = {0, 2, 0, 0};   // rows a tab window keeps above its box
constexpr ScreenRect INFO_WINDOW_RECT = {37, 3, 76, 9};

constexpr int WINDOW_STACK_SIZE = 10; // the base window and nine above it
constexpr int MESSAGE_BOX_TOP = 10;   // message and wait boxes cover rows 10..13
constexpr int MESSAGE_BOX_HEIGHT = 4;
constexpr int MESSAGE_BOX_MAX_TEXT = 76; // characters on one row of a box
constexpr int MESSAGE_BOX_MAX_LINES = 6; // text rows of a box whose text is longer (rows 10..18)
// Bytes a message box buffer needs: four rows of the widest box, 2 bytes a cell.
constexpr int MESSAGE_BOX_BUFFER = 78 * MESSAGE_BOX_HEIGHT * 2;

// Tones in Hz.
constexpr int ATTENTION_TONE = 400; // message boxes, menus that refuse a key
constexpr int REFUSAL_TONE = 800;   // entry fields that refuse a key
constexpr int TONE_MS = 200;        // about three clock ticks

// ---------------------------------------------------------------------------
// cells.cpp: raw cell access at cell_pos, bypassing the windows; the saving of
// screen rectangles under message boxes.

// The cell buffer is the terminal's, one per process.
extern uint16_t cell_pos;    // next cell to write: row * 160 + column * 2
extern uint8_t* save_cursor; // where save_cells / restore_cells copy to or from

// Sets cell_pos to (col, row).
void set_cell_pos(int col, int row);
// Gives cell_pos back as row and column.
void get_cell_pos(int* row, int* col);
// Writes one cell at cell_pos and advances cell_pos by one cell.
void write_cell(uint8_t ch, uint8_t attr);
// Writes a string from cell_pos in text_attr, advancing cell_pos.
void write_text_at(const char* s);
// Copies n cells from cell_pos to save_cursor (advancing save_cursor only).
void save_cells(int n);
// Copies n cells from save_cursor to cell_pos (advancing save_cursor only).
void restore_cells(int n);
// Saves width x height cells at (left, top) row by row into buffer
// (2 bytes a cell); cell_pos is left unchanged.
void save_rect(int left, int top, int width, int height, uint8_t* buffer);
// Draws the double-line message frame over the rectangle: border in
// border_attr, the inside blanked in text_attr.
void draw_message_frame(int left, int top, int width, int height);
// Saves the rectangle into buffer (unless a message box is already up, whose
// buffer then keeps what lay under the first box) and draws the message frame.
void save_and_box_rect(int left, int top, int width, int height, uint8_t* buffer);
// Copies a rectangle saved by save_rect back onto the screen.
void restore_rect(int left, int top, int width, int height, const uint8_t* buffer);

// ---------------------------------------------------------------------------
// windows.cpp: the window stack.

// The window stack is the terminal's screen, one per process.
extern Window window_stack[WINDOW_STACK_SIZE];
extern uint8_t window_top;     // index of the top window (0 = only the base window)
extern Window* current_window; // &window_stack[window_top]

// Once at start-up: hides the cursor, makes the base window full-screen and
// clears it.
void screen_init();
// Storage for a window's saved cells through the memory hook (which may release
// cards to make room); ends the program when none can be had.
uint8_t* window_memory_alloc(size_t n);
void window_memory_free(uint8_t* p);
// Opens a bare window over rect, saving what lies under it. An eleventh
// window ends the program through the abort path.
void push_window(ScreenRect rect);
// Closes the top window, putting back exactly what lay under it.
void close_window();
// Opens a single-line boxed window over rect and clears its inside.
void open_window(ScreenRect rect);

// A window open for the length of a scope: open_window in the constructor,
// close_window on every way out of the scope. The program throws nothing; a
// flow the test harness abandons by throwing leaves the window up, as the
// screen stood, for the test to read.
class ScopedWindow {
public:
    explicit ScopedWindow(ScreenRect rect) { open_window(rect); }
    ~ScopedWindow() {
        if (std::uncaught_exceptions() == 0) close_window();
    }
    ScopedWindow(const ScopedWindow&) = delete;
    ScopedWindow& operator=(const ScopedWindow&) = delete;
};
// Opens a tab window over the current window's box, with `title` on its tab.
void open_tab_window(const char* title);

// ---------------------------------------------------------------------------
// boxes.cpp

// Draws a box along the edges of rect; the inside is not touched.
void draw_box(ScreenRect rect, const BoxChars* box, uint8_t attr);
// Draws the tab with `title` above rect (the inner area of a tab window).
void draw_tab_title(ScreenRect rect, const BoxChars* box, const char* title, uint8_t attr);
// Writes title on the border row above the current window's inner area,
// wiping the rest of any longer title with the border.
void set_window_title(const char* title, uint8_t attr);

// ---------------------------------------------------------------------------
// window_output.cpp: output into the current window.

// Blanks rect in text_attr and puts the cursor on its top-left cell.
void clear_rect(ScreenRect rect);
// Clears the inner area and sets scroll to 0.
void clear_window();
// Blanks from the cursor to the end of its line (when visible); cursor stays.
void clear_to_line_end();
// Blanks to the end of the line and every row below it.
void clear_to_window_end();
// Moves the cursor to logical (line, col), scrolling the window as needed.
// Returns the lines scrolled: positive = content moved up, negative = down.
int move_to(int line, int col);
// The cursor's logical position.
void get_position(int* line, int* col);
// Puts the window's cursor, cell_pos and the hardware cursor on (row, col).
void set_cursor(int row, int col);
// Scroll the inner area by n lines; return n, or 0 when n <= 0.
int scroll_window_up(int n);
int scroll_window_down(int n);
// Writes a character at the cursor: "\n" clears to the line end and moves to
// the next line; a full line wraps and the window scrolls below its last row.
void put_char(uint8_t ch, uint8_t attr);
// Writes one cell at the cursor and moves one column right (no wrapping).
void put_cell(uint8_t ch, uint8_t attr);
// Writes n copies of a cell from the cursor; the cursor stays.
void repeat_cell(int n, uint8_t ch, uint8_t attr);
void put_text(const char* s, uint8_t attr);
// put_text for at most n characters.
void put_text_n(const char* s, uint8_t attr, int n);
// Formats (200 bytes at most) and writes through put_text.
void put_formatted(uint8_t attr, const char* format, ...) KF_PRINTF(2, 3);
// Writes each string preceded by a newline, in text_attr; the list ends with "".
void put_lines(const char* const* list);
// put_lines over a table of rows, up to its closing empty row or its end.
void put_lines(TextRows rows);

// ---------------------------------------------------------------------------
// prompt_lines.cpp: row 0 and row 24 of the screen frame.

// Rows 0 and 24 are the terminal's, one per process.
extern char top_line_text[81];    // the text last given to show_top_line
extern char bottom_line_text[81]; // the text last given to show_bottom_line

// A dialogue's own help for as long as it is open: "topic" or "topic/PAGE",
// the page of the topic that begins with the line PAGE (a heading of the
// help file), as the session's help topic. The topic before comes back when
// the dialogue ends.
class HelpTopicScope {
public:
    HelpTopicScope(Session& session, const char* topic);
    ~HelpTopicScope();
    HelpTopicScope(const HelpTopicScope&) = delete;
    HelpTopicScope& operator=(const HelpTopicScope&) = delete;

private:
    Session& session_;
    const char* kept_;
};

// The name row 0 shows as "File:" and the name, or nullptr for none: the
// program installs it (the open data file pair's name in `session`). Without
// one, none.
using TopLineFileName = const char* (*)(const Session& session);
void set_top_line_file_name(const Session& session, TopLineFileName source);

void show_top_line(const char* text, uint8_t attr);
void show_bottom_line(const char* text, uint8_t attr);

// The bottom lines of the common questions, for the dialogues that ask them.
extern const char CHOICE_KEYS_LINE[]; // a numbered choice
extern const char YES_NO_KEYS_LINE[]; // a yes/no answer
extern const char FIELD_KEYS_LINE[];  // an entry field

// ---------------------------------------------------------------------------
// message_box.cpp: the centred boxes from row 10 and the info window.

// The screen shows one message box at a time: one per process.
extern int message_box_level; // 0 = no box up, else the mode of the box on screen

// Shows the text with "--Press any key to continue--", sounds the attention
// tone, waits for one key (no hot keys) and removes the box. Returns the key.
// A text longer than one row of the box wraps onto more rows (the box grows
// downwards); what still does not fit ends in "...".
int message_box(const char* format, ...) KF_PRINTF(1, 2);
// Modes 1..7 show a box and return at once (1-3 add "--Please Wait--", odd
// modes sound the attention tone, 6 and 7 leave cell_pos after the text for a
// yes/no answer); mode 0 removes the box. A long text wraps as in message_box.
void wait_box(int mode, const char* format = nullptr, ...) KF_PRINTF(2, 3);
// Opens a window over INFO_WINDOW_RECT with a title and the formatted text.
// The caller closes it.
void show_info_window(const char* title, const char* format, ...) KF_PRINTF(2, 3);

// ---------------------------------------------------------------------------
// screen_asker.cpp: the program's asker (platform/asker.h). Notices and the
// disk prompts are message boxes; the filing runs in its "Filing Cards"
// window, whose disk-space questions are asked in it; the empty-file notice and
// a file not found are asked in the window open at the time.

class ScreenAsker : public Asker {
public:
    void notice(const char* text) override;
    void work_begins(const char* text) override;
    void work_done() override;
    void file_is_empty() override;
    void filing_begins() override;
    void filing_card(int number, const char* name) override;
    void filing_ends(int written) override;
    void filing_stops() override;
    void room_needed() override;
    bool delete_for_room(const char* name, bool card_file) override;
    bool abort_for_room() override;
    void room_freed() override;
    void insert_disk(const char* path, char drive, bool missing) override;
    FindAgain find_again(const char* full, char* dir, size_t dir_size, const char* name,
                         const char* ext) override;
    bool enlarge_full_file(int limit, int wide_limit, const char* stem) override;
};

// ---------------------------------------------------------------------------
// beep.cpp

void beep(int frequency);

// ---------------------------------------------------------------------------
// rects.cpp

// Moves left and top in by margins.left / margins.top and right and bottom in
// by margins.right / margins.bottom; grow_rect moves them out.
void shrink_rect(ScreenRect* rect, ScreenRect margins);
void grow_rect(ScreenRect* rect, ScreenRect margins);

// ---------------------------------------------------------------------------
// keyboard.cpp: key codes, the key reader with the hot keys, the cursor shape.

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_SHIFT_TAB = 271;
constexpr int KEY_ALT_P = 281;
constexpr int KEY_ALT_D = 288;
constexpr int KEY_ALT_M = 306;
constexpr int KEY_F1 = 315;
constexpr int KEY_F2 = 316;
constexpr int KEY_F3 = 317;
constexpr int KEY_F4 = 318;
constexpr int KEY_F5 = 319;
constexpr int KEY_F6 = 320;
constexpr int KEY_F7 = 321;
constexpr int KEY_F8 = 322;
constexpr int KEY_F9 = 323;
constexpr int KEY_F10 = 324;
constexpr int KEY_HOME = 327;
constexpr int KEY_UP = 328;
constexpr int KEY_PGUP = 329;
constexpr int KEY_LEFT = 331;
constexpr int KEY_RIGHT = 333;
constexpr int KEY_END = 335;
constexpr int KEY_DOWN = 336;
constexpr int KEY_PGDN = 337;
constexpr int KEY_INS = 338;
constexpr int KEY_DEL = 339;

constexpr int CURSOR_UNDERLINE = 0; // normal
constexpr int CURSOR_BLOCK = 1;     // insert mode in a field
constexpr int CURSOR_HIDDEN = 2;    // outside fields

// The key reader is the terminal's, one per process.
extern bool print_screen_requested; // a screen print is waiting to be served

// A hot key: served by the key reader itself in every dialogue, for the
// session it was registered with. When `active` says so, `run` handles the key
// and it reads as no key; otherwise it is an ordinary key.
struct HotKey {
    int key;
    bool (*active)(Session& session);
    void (*run)(Session& session);
};
constexpr int MAX_HOT_KEYS = 8;

// Registers a hot key of `session` (the application does, at start-up),
// replacing one of the same key. False when MAX_HOT_KEYS are registered
// already. The hot keys all serve the session registered last.
bool register_hot_key(Session& session, int key, bool (*active)(Session& session), void (*run)(Session& session));
// Forgets every hot key.
void clear_hot_keys();
// What serves a screen-print request (F12 on a terminal), for `session`;
// without one the request is dropped.
void set_print_screen_handler(Session& session, void (*handler)(Session& session));

// What the key reader does once the machine has asked the program to end (the
// terminal closed, a shutdown): the handler leaves through the program's
// orderly exit and does not return, or returns true when that exit is under way
// already, and the key then reads as ESC. Without a handler the process ends.
using QuitHandler = bool (*)(Session& session);
void set_quit_handler(Session& session, QuitHandler handler);

// The next key code, or 0 when none waits; serves the hot keys (they read as 0)
// and a pending screen print. Never waits.
int poll_key();
// Waits for a key (through poll_key).
int get_key();
void set_cursor_shape(int shape);
// True when an entry field may store the key as a character.
bool char_allowed(int key);
// a..z as A..Z, every other code unchanged.
int to_upper(int ch);

// ---------------------------------------------------------------------------
// entry_field.cpp

constexpr int FIELD_MAX_WIDTH = 83;

// The field editing modes go with the one keyboard, one per process.
extern bool insert_mode;     // fields insert instead of overwrite; Insert toggles it
extern bool text_changed;    // set by every typed or deleted character; forms clear it
extern bool file_name_chars; // fields accept only file-name characters meanwhile

// Edits text (changed in place; it must hold width + 1 bytes) in a field of
// width characters at logical (line, col) of the current window. Returns
// KEY_ENTER, KEY_ESC, KEY_UP or KEY_DOWN (Tab as Enter, Shift+Tab as Up).
int edit_field(int line, int col, char* text, int width, uint8_t attr);
// edit_field for a field of the card image: when the field is left empty it is
// drawn as the image draws an empty field (width underscores in text_attr).
int edit_form_field(int line, int col, char* text, int width, uint8_t attr);
// The key a field ends with when `key` is pressed in it: KEY_ENTER, KEY_ESC,
// KEY_UP or KEY_DOWN (Tab counts as Enter, Shift+Tab as Up); 0 for a key that
// does not end a field.
int field_ending_key(int key);

// ---------------------------------------------------------------------------
// yes_no.cpp

// A Yes/No answer at cell_pos; *answer becomes 'Y' or 'N'. Returns KEY_ENTER,
// KEY_ESC, KEY_UP or KEY_DOWN.
int ask_yes_no(int default_answer, int* answer);
// Asks "<- Is this entry OK? " at column 52 of the logical line; returns 'N'
// when the answer is no, otherwise the key that ended the question.
int confirm_entry(int line);
// The next field of a form: Enter index + 1, Up index - 1, Down -1, else 0.
int next_field_index(int key, int index);

// ---------------------------------------------------------------------------
// choose_numbered.cpp: the numbered choice among a few texts, in place.

// Lists the items below the cursor's line as "  1 - text" and lets the user pick
// one with Up, Down or its number key ("1" first; ":", ";" ... after "9").
// *index (in and out) is the chosen item, 0-based; an index outside the items
// starts on the first. Ends on Return, Tab, ESC or Shift+Tab with the list
// replaced by the chosen text; returns KEY_ENTER (Tab too), KEY_ESC or KEY_UP
// (Shift+Tab).
int choose_numbered(const char* const* items, int count, int* index);
// choose_numbered that also ends on the keys of `extra_keys` (a list ended by
// 0): such a key leaves the list on screen as it stands and is returned as it
// is, with *index the item highlighted.
int choose_numbered_or_key(const char* const* items, int count, int* index, const int* extra_keys);
// choose_numbered over a table of texts in rows of N bytes (the core's name tables).
template <size_t N>
int choose_numbered(const char (*items)[N], int count, int* index) {
    std::vector<const char*> texts;
    for (int i = 0; i < count; i++) texts.push_back(items[i]);
    return choose_numbered(texts.data(), count, index);
}
// choose_numbered and choose_numbered_or_key over the first `count` rows of a table.
inline int choose_numbered(TextRows items, int count, int* index) {
    return choose_numbered(items.texts(count).data(), count, index);
}
inline int choose_numbered_or_key(TextRows items, int count, int* index, const int* extra_keys) {
    return choose_numbered_or_key(items.texts(count).data(), count, index, extra_keys);
}

// ---------------------------------------------------------------------------
// menu_frame.cpp: the frame of the framed menus (Reports, Files, Utilities and
// the menus inside them).

// MENU_WINDOW, the window of the three framed menus (corners inclusive).
constexpr int MENU_WINDOW_LEFT = 18;
constexpr int MENU_WINDOW_TOP = 4;
constexpr int MENU_WINDOW_RIGHT = 74;
constexpr int MENU_WINDOW_BOTTOM = 22;

extern const char MENU_TOP_LINE[]; // "ESC - Main Menu"

// One key of a framed menu and what it runs; action nullptr = not in this
// program yet (the key is refused with the attention tone).
struct MenuKey {
    int key;
    void (*action)(Session& session);
};

// A framed menu: its help topic, title, key line, description and keys.
struct MenuFrame {
    const char* help_topic;         // set each time the menu is drawn
    const char* title;              // on the window's top border, in top_line_attr
    const char* bottom_line;        // the menu's key line
    TextRows description;           // lines written into the window, up to an empty row
    const MenuKey* keys;
    int key_count;
    const char* top_line;   // row 0 while the menu is up; nullptr = MENU_TOP_LINE
    bool in_current_window; // drawn in the window already open, not in MENU_WINDOW
};

// Opens the menu window (unless in_current_window) and, until ESC, draws the
// menu (description, title, top line, key line), reads a key and runs its
// action; any other key sounds the attention tone. Closes the window it opened
// and returns 0.
int run_menu_frame(Session& session, const MenuFrame* menu);

// ---------------------------------------------------------------------------
// critical_error.cpp: the questions asked when a disk or device call fails.

constexpr int RETRY = CRITICAL_RETRY; // try the operation again
constexpr int FAIL = CRITICAL_FAIL;   // let it fail and report an error
constexpr int GIVE_UP = 4;            // let it fail: the user gave the disk up for good
constexpr int DEVICE_ERROR_COUNT = 13;
extern const char DEVICE_ERROR_TEXTS[DEVICE_ERROR_COUNT][21];

// Asks whether to retry; a "no" confirmed once more answers GIVE_UP (the
// caller lets the call fail and writes nothing more), everything else answers
// RETRY. When the program is asked to end while a question is up, the answer is
// FAIL without giving the disk up, so that the orderly exit still files the
// cards.
int ask_critical_error(const CriticalErrorInfo* info);

// ---------------------------------------------------------------------------
// tab_expand.cpp

// Copies src into dst of n bytes (at most n - 1 characters and the zero),
// replacing each tab by blanks up to the next column that is a multiple of 8.
// Returns the length written.
size_t tab_expand(char* dst, size_t n, const char* src);

// ---------------------------------------------------------------------------
// beep.cpp (the bell)

constexpr int BELL_TONE = 896;
constexpr int BELL_MS = 120;

// Rings the bell.
void sound_bell();

// ---------------------------------------------------------------------------
// text_editor.cpp: the multi-line text editor inside the current window, over a
// text buffer given to it, written back through the buffer's callback. One
// editor at a time.

// One line of the text being edited, held as ready-made screen cells so that a
// line is redrawn with one copy. The end of a line's text is its last cell that
// is not blank; every cell after it is the blank cell (text_attr x 256 + 32).
struct EditLine {
    EditLine* next;    // the following line, nullptr for the last
    EditLine* prev;    // the line before, nullptr for the first
    uint16_t* cells;   // character in the low byte, text_attr in the high byte
    uint16_t spare;    // zero
    uint16_t capacity; // index of the last cell examined: cells holds capacity + 2
};

// The state of the one editor; it exists only while edit_text runs.
struct TextEditor {
    int width;             // W: the text width limit, inner width - 3
    int margin;            // left margin column, always 0
    int line;              // window line where the text begins (edit_text's line)
    int col;               // window column of the text's first character
    int text_col;          // screen column of the text's first character
    int first_row;         // screen row of the first line (may lie above the window)
    int last_row;          // last screen row of the text area (inner.bottom)
    EditLine* first;       // the list of lines
    EditLine* current;     // the line with the cursor
    int line_index;        // current's number counted from first (0 based)
    int column;            // cursor column in the current line
    EditLine* reflow_line; // where a broken-off reflow goes on; nullptr = current
    bool reflow_pending;   // a paragraph must be re-wrapped
    bool redraw_line;      // the current line must be copied to the screen
    bool full_redraw;      // every visible line must be copied to the screen
    bool cursor_moved;     // the cursor must be placed again
    int exit_key;          // 0 while editing
    int waiting_key;       // a key read while looking whether one waits; 0 = none
};

// The screen holds one text editor at a time: one per process.
extern bool editor_insert;     // insert (true) or overwrite; kept between editings
extern TextEditor text_editor; // the one editor

// The write-back of an edited text: told the length of the text, returns where
// it goes and in *room how many of its bytes fit there (room <= length); the
// editor then writes exactly room bytes, without a terminating zero. nullptr
// drops the text. It may tell the user that the text was cut.
using TextWriteBack = char* (*)(void* context, size_t length, size_t* room);

// A text given to the editor, and where it goes back.
struct TextBuffer {
    const char* text;         // zero-terminated within limit bytes (or cut there)
    size_t limit;             // bytes text may be read from
    TextWriteBack write_back; // called once at the end when the text changed
    void* context;            // handed to write_back
};

// Edits the buffer's text in the current window from window line `line`,
// column `col`. The text is written back whenever text_changed is set at the
// end (ESC keeps the changes). Returns KEY_ESC, or KEY_UP when Up was pressed on
// the first line.
int edit_text_buffer(int line, int col, const TextBuffer& buffer);
// The same over a caller's buffer `text` of max_length bytes (> 0), written back
// into it; a text that does not fit is cut after "Text too long for buffer (%d
// characters)".
int edit_text(int line, int col, char* text, int max_length);
// The next key for the editor: one read earlier while looking, else one from
// the keyboard; refreshes the screen and goes on with a reflow while none
// waits. A request to end the program reads as KEY_ESC.
int editor_get_key();
// True when a key waits (it is kept for editor_get_key).
bool editor_key_waiting();
// The debug checker of the editor's lines: 1 when the invariants hold (see
// text_editor.cpp), else 0 with the first fault in why (why may be nullptr).
int check_text_editor(char* why, size_t n);

// ---------------------------------------------------------------------------
// text_editor_lines.cpp: the lines of the editor and their cells.

constexpr int EDIT_LINE_SLACK = 16; // cells a new or grown line gets beyond its need

// The blank cell of the editor's lines, and whether a cell holds a blank.
uint16_t editor_blank_cell();
bool editor_cell_blank(uint16_t cell);
// A new line (not in the list) with room for n characters: max(n, W) + 16 cells,
// all blank. nullptr when memory cannot be had ("Building Edit Image").
EditLine* editor_line_new(int n);
// Releases a line (not in the list any more) and its cells.
void editor_line_free(EditLine* line);
// Makes index `at` a cell of the line, growing it to at + 1 + 16 cells when it
// is not. False when memory cannot be had (the line is unchanged).
bool editor_line_reserve(EditLine* line, int at);
// Index of the line's last non-blank cell, -1 for a blank line.
int editor_line_end(const EditLine* line);
// The cell at index at, or the blank cell beyond the line's cells.
uint16_t editor_cell_at(const EditLine* line, int at);
// Puts a new line into the list after `after` (nullptr: at the front).
void editor_line_link_after(EditLine* after, EditLine* line);
// Takes a line out of the list and releases it. The cursor, the line index and
// a broken-off reflow's line are kept pointing at lines that stay.
void editor_line_remove(EditLine* line);
// A new line after `after` holding the cells [from, to] of `source` (none when
// to < from), which become blank in source. nullptr on memory trouble (nothing
// changed).
EditLine* editor_line_split(EditLine* source, int from, int to, EditLine* after);
// Loads a zero-terminated text of at most `limit` bytes: newline (10) and 138
// start a new line. False when memory ran out before the end.
bool editor_load(const char* text, size_t limit);
// Releases every line.
void editor_release();

// ---------------------------------------------------------------------------
// text_editor_reflow.cpp: re-wrapping a paragraph, and the wrap while typing.

// Runs the pending reflow from where it stands to the paragraph's end. With
// may_break it gives up as soon as a key waits (the reflow stays pending).
void editor_reflow(bool may_break);
// Asks for a reflow starting at the current line.
void editor_request_reflow();
// The line as wrapped while typing, once the cursor has passed W.
void editor_word_wrap();
// The start of the word the cursor is in (from the blank before it), or 0.
int editor_word_start(const EditLine* line, int column);

// ---------------------------------------------------------------------------
// text_editor_keys.cpp: typing and the command keys.

// Types ch (32..126, or a code page byte 128..254) at the cursor in the current mode.
void editor_type(int ch);
// Runs the command of a key; types a code page byte 128..254 other than 138 (a
// stored text's line end), refuses 138 and a character the code page lacks with
// the refusal tone; other keys do nothing.
void editor_command(int key);
// Deletes the character at the cursor, joining the next line when the cursor
// stood beyond the line's text (or on its only character in column 0).
void editor_delete_char();
// Copies the text of the line after `upper` into upper from column `at` and
// removes that line. False on memory trouble or when there is no next line.
bool editor_join(EditLine* upper, int at);

// ---------------------------------------------------------------------------
// text_editor_screen.cpp: bringing the screen up to date.

// Does one round of the refresh: places the cursor, copies the current line,
// then runs a reflow pass or a full redraw. Gives up as soon as a key waits.
// True while work is left (a reflow or a redraw still pending).
bool editor_refresh();
// Draws every visible line as it stands now, without looking for keys (the
// text as editing left it).
void editor_show_all();
// Copies a line's cells to a screen row of the text area (blanks for nullptr).
void editor_draw_line(const EditLine* line, int row);

// ---------------------------------------------------------------------------
// text_editor_write.cpp: the text back through the buffer's write-back.

// The length of the text the lines give: each line's characters and a newline,
// the trailing newlines and blanks after the last character left off.
size_t editor_text_length();
// Hands the text to the buffer's write-back and writes it where that says.
// Releases the lines.
void editor_write_back(const TextBuffer& buffer);
// The write-back into a caller's buffer: context is the buffer, of
// max_length bytes; the text is zero-terminated there.
struct CallerBuffer {
    char* text;
    int max_length;
};
char* write_back_caller_buffer(void* context, size_t length, size_t* room);

// ---------------------------------------------------------------------------
// session.cpp: what the interactive program works with.
//
// The program's session owns the installation's settings and the family file
// it has open. The program makes one at start-up and hands it down from the
// main loop to every menu and screen that uses it, first of their arguments;
// the core below never sees it (its calls take the family file they work on),
// and the tools have none.

// A list of card numbers in the program's memory, grown in steps by
// chart_list_add (charts/chart_list.cpp); its storage goes back when it is
// freed or the list is destroyed.
struct ChartList {
    uint16_t* numbers = nullptr; // card numbers, slots 0..count-1; nullptr = no storage
    int count = 0;
    int capacity = 0;

    ChartList() = default;
    ChartList(const ChartList&) = delete; // owns its storage
    ChartList& operator=(const ChartList&) = delete;
    ~ChartList() { card_memory_free(numbers); }
};

// The parameters of the chart tree the session builds next, set by the caller
// before building, and what the charts of one report share (charts/).
struct ChartSettings {
    int generations = 3;               // generations to follow from the subject
    int name_width = 24;               // characters of a name: 24 ancestor screen, else 30
    int box_height = 2;                // ancestor lines of a person without further ancestors
    int stub_height = 2;               // ... of a person at the last generation with ancestors
    bool bloodline_only = false;       // follow only Biological links
    bool collect_report_cards = false; // report_list_add every person placed, and the subject
    int subject = 0;                   // the root's card number
    ChartList continuation_list;       // people whose families continue on later charts
    ChartList printed_list;            // people printed on this report's charts
    char label[16] = "CHART ";         // "CHART %d-" or "CHART ", set for each printed chart
};

// The report choices a session keeps from one job to the next (reports/).
struct ReportSettings {
    uint8_t cards_per_page = 1;                 // 1..4 card images to a page
    bool add_worksheet_entries = false;         // blank entries for relatives go into each image
    bool report_date_confirmed = false;         // the report date was asked for this run
    char report_directory[DIRECTORY_SIZE] = ""; // where report files are kept; "" = current
};

struct Session {
    Configuration configuration;   // the installation's settings, from kinfolio.cfg
    FamilyFile family;             // the family file the program has open (or is about to open)
    const char* help_topic = "main"; // the help topic of the screen now shown (what F1 shows)
    bool in_help = false;          // the help viewer runs: F1 is an ordinary key meanwhile
    bool in_printer_setup = false; // the printer dialogue runs: Alt+P is an ordinary key meanwhile
    bool in_relationships = false; // the relationship screen runs: F6 is an ordinary key meanwhile
    // The window level of the card form while it edits a card (the card's own
    // window), -1 otherwise: a dialogue of the form opens windows above it.
    int card_form_level = -1;
    // The card the card creation dialogue is making, from its fresh number
    // until it goes onto the desk or is given up; nullptr otherwise. The exit
    // path may end the program from inside the dialogue, so it settles this
    // card before it files the desk (search/card_create.cpp).
    DeskEntry* card_in_creation = nullptr;
    // The stem of the pair whose backup a merge has kept this session; "" =
    // none yet (shell/duplicates_menu.cpp).
    char backup_kept_for[DATA_FILE_NAME_MAX + 1] = "";
    // The cards the last search by name, by sound or by place and date found,
    // in the order found (search/pick_list_matches.cpp).
    std::vector<uint16_t> match_list;
    ChartSettings chart;    // the parameters of the next chart tree
    ReportSettings reports; // the report choices kept between jobs
    // The report composed this session, of a type the reports know
    // (reports/composed_report); its deleter frees it with the session.
    std::shared_ptr<void> composed_report;
};

// Makes the configured data and index directories those the session's family
// file is next opened or made in.
void session_direct_family(Session& session);
// Keeps as the configured directories those the family file's pair was found
// in: opening a pair found elsewhere makes its directories the program's.
void session_keep_family_directories(Session& session);

} // namespace kinfolio
