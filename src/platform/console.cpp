// The console: the 80 x 25 video buffer of (character, attribute) cells, the
// cursor, tones and the keyboard. The cell operations are the same for both
// backends; key reading, tones and output go to the backend that is open.
#include <cstring>

#include "platform/console_backend.h"

namespace kinfolio {

ConsoleState console_state = {};

// Fills one row span with blanks in attr.
static void blank_span(int row, int left, int right, uint8_t attr) {
    for (int col = left; col <= right; col++) {
        console_state.cells[row][col] = ' ';
        console_state.attrs[row][col] = attr;
    }
}

// Blanks the whole buffer with the normal attribute and homes the cursor.
static void reset_cells() {
    for (int row = 0; row < SCREEN_ROWS; row++) blank_span(row, 0, SCREEN_COLS - 1, 0x07);
    console_state.cursor_row = 0;
    console_state.cursor_col = 0;
    console_state.cursor_shape = CONSOLE_CURSOR_UNDERLINE;
    console_state.print_request = false;
}

// Opens the console on the given backend and blanks the cell buffer.
bool console_open(ConsoleBackend backend, std::string* why) {
    if (console_state.open) console_close();
    reset_cells();
    process_install_signal_handlers();
    process_set_console_closer(console_close);
    bool monochrome = false;
    if (backend == CONSOLE_TERMINAL) {
        std::string reason;
        if (!terminal_console_open(&reason, &monochrome)) {
            if (why) *why = reason;
            return false;
        }
    } else {
        vconsole_backend_open();
    }
    console_state.backend = backend;
    console_state.monochrome = monochrome;
    console_state.open = true;
    return true;
}

// Restores the terminal; safe to call more than once and from any way out.
void console_close() {
    if (!console_state.open) return;
    console_state.open = false;
    if (console_state.backend == CONSOLE_TERMINAL) terminal_console_close();
}

ConsoleBackend console_backend() {
    return console_state.backend;
}

bool console_monochrome() {
    return console_state.monochrome;
}

static bool on_screen(int row, int col) {
    return row >= 0 && row < SCREEN_ROWS && col >= 0 && col < SCREEN_COLS;
}

// Writes one cell; positions outside the screen are ignored.
void console_write_cell(int row, int col, uint8_t ch, uint8_t attr) {
    if (!on_screen(row, col)) return;
    console_state.cells[row][col] = ch;
    console_state.attrs[row][col] = attr;
}

// Reads one cell; positions outside the screen read as a blank in 0x07.
void console_read_cell(int row, int col, uint8_t* ch, uint8_t* attr) {
    uint8_t c = ' ', a = 0x07;
    if (on_screen(row, col)) {
        c = console_state.cells[row][col];
        a = console_state.attrs[row][col];
    }
    if (ch) *ch = c;
    if (attr) *attr = a;
}

// Clips an inclusive rectangle to the screen; false when nothing is left.
static bool clip_rect(int* left, int* top, int* right, int* bottom) {
    if (*left < 0) *left = 0;
    if (*top < 0) *top = 0;
    if (*right > SCREEN_COLS - 1) *right = SCREEN_COLS - 1;
    if (*bottom > SCREEN_ROWS - 1) *bottom = SCREEN_ROWS - 1;
    return *left <= *right && *top <= *bottom;
}

// Moves the rows of the rectangle by n (negative = up) and blanks the rows that
// come free; n = 0 or |n| >= the height blanks the whole rectangle.
static void scroll_rect(int left, int top, int right, int bottom, int n, bool up, uint8_t attr) {
    if (!clip_rect(&left, &top, &right, &bottom)) return;
    int height = bottom - top + 1;
    int width = right - left + 1;
    if (n <= 0 || n >= height) {
        for (int row = top; row <= bottom; row++) blank_span(row, left, right, attr);
        return;
    }
    if (up) {
        for (int row = top; row + n <= bottom; row++) {
            memcpy(&console_state.cells[row][left], &console_state.cells[row + n][left], width);
            memcpy(&console_state.attrs[row][left], &console_state.attrs[row + n][left], width);
        }
        for (int row = bottom - n + 1; row <= bottom; row++) blank_span(row, left, right, attr);
    } else {
        for (int row = bottom; row - n >= top; row--) {
            memcpy(&console_state.cells[row][left], &console_state.cells[row - n][left], width);
            memcpy(&console_state.attrs[row][left], &console_state.attrs[row - n][left], width);
        }
        for (int row = top; row < top + n; row++) blank_span(row, left, right, attr);
    }
}

void console_scroll_up(int left, int top, int right, int bottom, int n, uint8_t attr) {
    scroll_rect(left, top, right, bottom, n, true, attr);
}

void console_scroll_down(int left, int top, int right, int bottom, int n, uint8_t attr) {
    scroll_rect(left, top, right, bottom, n, false, attr);
}

void console_set_cursor(int row, int col) {
    console_state.cursor_row = row;
    console_state.cursor_col = col;
}

void console_get_cursor(int* row, int* col) {
    if (row) *row = console_state.cursor_row;
    if (col) *col = console_state.cursor_col;
}

void console_set_cursor_shape(ConsoleCursor shape) {
    if (shape != CONSOLE_CURSOR_UNDERLINE && shape != CONSOLE_CURSOR_BLOCK && shape != CONSOLE_CURSOR_HIDDEN)
        shape = CONSOLE_CURSOR_UNDERLINE;
    console_state.cursor_shape = shape;
}

ConsoleCursor console_cursor_shape() {
    return console_state.cursor_shape;
}

// Sounds a tone without waiting for its length: the terminal rings its bell, the
// virtual console records the frequency.
void console_tone(int hz, int ms) {
    (void)ms;
    if (!console_state.open) return;
    if (console_state.backend == CONSOLE_TERMINAL)
        terminal_console_bell();
    else
        vconsole_backend_tone(hz);
}

int console_poll_key() {
    if (!console_state.open) return 0;
    if (console_state.backend == CONSOLE_TERMINAL) return terminal_console_poll_key();
    return vconsole_backend_poll_key();
}

void console_wait_key() {
    if (!console_state.open) {
        // Nothing could ever arrive: leave through the quit path rather than hang.
        platform_request_quit(true);
        return;
    }
    if (console_state.backend == CONSOLE_TERMINAL)
        terminal_console_wait_key();
    else
        vconsole_backend_wait_key();
}

void console_flush() {
    if (console_state.open && console_state.backend == CONSOLE_TERMINAL) terminal_console_flush();
}

// True once per print-screen request.
bool console_take_print_request() {
    bool requested = console_state.print_request;
    console_state.print_request = false;
    return requested;
}

uint64_t console_bytes_sent() {
    if (console_state.open && console_state.backend == CONSOLE_TERMINAL) return terminal_console_bytes_sent();
    return 0;
}

} // namespace kinfolio
