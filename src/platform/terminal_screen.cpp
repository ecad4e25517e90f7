// The terminal backend's screen: PC attributes as terminal colours, code page 437
// bytes as glyphs, and the difference between the cell buffer and what the
// terminal shows, sent once per flush.
//
// Attribute byte: bits 0-3 foreground (bit 3 bright), bits 4-6 background,
// bit 7 (blink) is not shown.
//   16 colours: colour pair 1 + background * 16 + foreground.
//    8 colours: pair background * 8 + (7 - foreground & 7), so that light grey
//               on black is pair 0, the terminal's own; bright is bold.
//   none:       the monochrome adapter: light grey background is reverse,
//               foreground 1 underline, bright bold.
//
// Invariants:
//  1. While shown_valid, shown_cells/shown_attrs are what the terminal shows at
//     the top left; a flush sends only the cells that differ from them.
//  2. While too_small, the terminal shows only the request to enlarge it and
//     nothing of the cell buffer is sent.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/console_backend.h"

namespace kinfolio {

static uint8_t shown_cells[SCREEN_ROWS][SCREEN_COLS];
static uint8_t shown_attrs[SCREEN_ROWS][SCREEN_COLS];
static bool shown_valid = false;
static bool too_small = false;
static bool cursor_on = true; // what the terminal was last told
static ConsoleCursor shown_shape = CONSOLE_CURSOR_UNDERLINE;
static bool shape_sent = false;            // a cursor shape sequence went out
static const char* shape_string = nullptr; // terminfo Ss (cursor style), or null

// PC colour number -> the terminal's (PC order is blue, green, red bits).
static const short PC_TO_CURSES[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Cursor style numbers of the Ss sequence: blinking block and blinking underline,
// as the PC's cursor blinks.
constexpr int SHAPE_BLOCK = 1;
constexpr int SHAPE_UNDERLINE = 3;

static void start_colours() {
    terminal_state.colours = 0;
    if (!has_colors() || start_color() != OK) return;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    if (COLORS >= 16 && COLOR_PAIRS >= 1 + 8 * 16) {
        for (int bg = 0; bg < 8; bg++)
            for (int fg = 0; fg < 16; fg++)
                init_pair(static_cast<short>(1 + bg * 16 + fg),
                          static_cast<short>(PC_TO_CURSES[fg & 7] + (fg & 8)), PC_TO_CURSES[bg]);
        terminal_state.colours = 16;
    } else if (COLOR_PAIRS >= 64) {
        for (int bg = 0; bg < 8; bg++)
            for (int fg = 0; fg < 8; fg++)
                if (bg * 8 + (7 - fg) != 0)
                    init_pair(static_cast<short>(bg * 8 + (7 - fg)), PC_TO_CURSES[fg], PC_TO_CURSES[bg]);
        terminal_state.colours = 8;
    }
}

// The terminal's attributes and colour pair for a PC attribute byte.
static void map_attribute(uint8_t attr, attr_t* attrs, short* pair) {
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    *attrs = A_NORMAL;
    *pair = 0;
    if (terminal_state.colours == 16) {
        *pair = static_cast<short>(1 + bg * 16 + fg);
    } else if (terminal_state.colours == 8) {
        *pair = static_cast<short>(bg * 8 + (7 - (fg & 7)));
        if (fg & 8) *attrs |= A_BOLD;
    } else {
        if (bg == 7)
            *attrs |= A_REVERSE;
        else if ((fg & 7) == 1)
            *attrs |= A_UNDERLINE;
        if (fg & 8) *attrs |= A_BOLD;
        if (bg == 0 && (fg & 7) == 0 && !(fg & 8))
            *attrs |= A_INVIS; // black on black shows nothing, as on the PC
    }
}

// Puts one cell of the program's screen on the library's screen.
static void put_cell(int row, int col, uint8_t ch, uint8_t attr) {
    attr_t attrs;
    short pair;
    map_attribute(attr, &attrs, &pair);
    if (terminal_state.utf8) {
        wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(ch)), 0};
        if (wcwidth(text[0]) == 1) {
            cchar_t cell;
            setcchar(&cell, text, attrs, pair, nullptr);
            mvwadd_wch(stdscr, row, col, &cell);
            return;
        }
    }
    bool line_drawing = false;
    char stand_in = cp437_fallback(ch, &line_drawing);
    chtype glyph = line_drawing ? NCURSES_ACS(stand_in) : static_cast<unsigned char>(stand_in);
    if (glyph == 0) glyph = '?';
    mvwaddch(stdscr, row, col, glyph | attrs | COLOR_PAIR(pair));
}

// Shows the request to enlarge the terminal on its first row.
static void show_enlarge_request(int rows, int cols) {
    char text[160];
    snprintf(text, sizeof text, "Please enlarge this terminal to at least %d x %d (it is %d x %d now).",
             SCREEN_COLS, SCREEN_ROWS, cols, rows);
    werase(stdscr);
    wattrset(stdscr, A_NORMAL);
    mvwaddnstr(stdscr, 0, 0, text, cols > 1 ? cols - 1 : 1);
    curs_set(0);
    cursor_on = false;
    wrefresh(stdscr);
    terminal_relay_output();
}

void terminal_screen_start(int rows, int cols) {
    start_colours();
    char* ss = tigetstr(const_cast<char*>("Ss"));
    shape_string = (ss != nullptr && ss != reinterpret_cast<char*>(-1)) ? ss : nullptr;
    shape_sent = false;
    cursor_on = true;
    shown_shape = CONSOLE_CURSOR_UNDERLINE;
    terminal_screen_resized(rows, cols);
}

void terminal_screen_resized(int rows, int cols) {
    shown_valid = false;
    too_small = rows < SCREEN_ROWS || cols < SCREEN_COLS;
    clearok(stdscr, TRUE);
    werase(stdscr);
    if (too_small) show_enlarge_request(rows, cols);
}

bool terminal_screen_too_small() {
    return too_small;
}

// Shows, hides and shapes the cursor as the program set it.
static void place_cursor() {
    int row = console_state.cursor_row, col = console_state.cursor_col;
    bool visible = console_state.cursor_shape != CONSOLE_CURSOR_HIDDEN && row >= 0 && row < SCREEN_ROWS &&
                   col >= 0 && col < SCREEN_COLS;
    if (!visible) {
        leaveok(stdscr, TRUE);
        if (cursor_on) curs_set(0);
        cursor_on = false;
        return;
    }
    leaveok(stdscr, FALSE);
    wmove(stdscr, row, col);
    bool block = console_state.cursor_shape == CONSOLE_CURSOR_BLOCK;
    if (!cursor_on || shown_shape != console_state.cursor_shape) {
        // Without a cursor style sequence, "very visible" stands for the block.
        if (curs_set(shape_string || !block ? 1 : 2) == ERR) curs_set(1);
    }
    cursor_on = true;
}

// Sends the cursor style after the frame (the library does not know it).
static void send_cursor_shape() {
    if (!shape_string || !cursor_on) return;
    if (shape_sent && shown_shape == console_state.cursor_shape) return;
    bool block = console_state.cursor_shape == CONSOLE_CURSOR_BLOCK;
    const char* text = tiparm(shape_string, block ? SHAPE_BLOCK : SHAPE_UNDERLINE);
    if (text) terminal_send(text, strlen(text));
    shape_sent = true;
}

void terminal_console_flush() {
    if (!terminal_state.open || too_small) return;
    for (int row = 0; row < SCREEN_ROWS; row++) {
        for (int col = 0; col < SCREEN_COLS; col++) {
            uint8_t ch = console_state.cells[row][col];
            uint8_t attr = console_state.attrs[row][col];
            if (shown_valid && shown_cells[row][col] == ch && shown_attrs[row][col] == attr) continue;
            put_cell(row, col, ch, attr);
            shown_cells[row][col] = ch;
            shown_attrs[row][col] = attr;
        }
    }
    shown_valid = true;
    place_cursor();
    wnoutrefresh(stdscr);
    doupdate();
    terminal_relay_output();
    send_cursor_shape();
    if (cursor_on) shown_shape = console_state.cursor_shape;
}

void terminal_screen_finish() {
    if (!shape_sent) return;
    char* se = tigetstr(const_cast<char*>("Se"));
    if (se != nullptr && se != reinterpret_cast<char*>(-1)) terminal_send(se, strlen(se));
    shape_sent = false;
}

} // namespace kinfolio
