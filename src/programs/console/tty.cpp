// The companion programs' console: a teletype over the platform's 80 x 25
// console, or over plain standard input and output.
//
// Invariants:
//  1. mode is TTY_TERMINAL only between a successful console_open and
//     tty_close; then row and col are the cursor, which the console shows.
//  2. On the plain streams nothing is kept: bytes go out as they are written.
//  3. A key is never echoed here; the programs echo what they accept.

#include "programs/console/tty.h"

#include <cassert>
#include <string>

#include "platform/platform.h"

namespace kinfolio {

constexpr uint8_t TTY_ATTR = 0x07; // light grey on black, the console's own colours
constexpr int TTY_TAB = 8;         // tab stops every 8 columns
constexpr int TTY_BELL_HZ = 800;
constexpr int TTY_BELL_MS = 100;
constexpr int STDIN_HANDLE = 0;
constexpr int STDOUT_HANDLE = 1;

static TtyMode mode = TTY_CLOSED;
static int row = 0; // the cursor on the terminal console
static int col = 0;

// Writes bytes to standard output, all of them or as many as it takes.
static void write_stdout(const char* bytes, size_t n) {
    while (n > 0) {
        long put = fs_write(STDOUT_HANDLE, bytes, n);
        if (put <= 0) {
            return; // the output has gone; nothing more can be shown
        }
        bytes += put;
        n -= (size_t)put;
    }
}

// Opens the console: the terminal when there is one, else the plain streams.
TtyMode tty_open() {
    assert(mode == TTY_CLOSED);
    std::string why;
    if (console_open(CONSOLE_TERMINAL, &why)) {
        mode = TTY_TERMINAL;
        row = 0;
        col = 0;
        console_set_cursor(row, col);
        console_set_cursor_shape(CONSOLE_CURSOR_UNDERLINE);
    } else {
        mode = TTY_STREAMS;
    }
    return mode;
}

// Closes the console and leaves the dialogue on the terminal.
void tty_close() {
    if (mode == TTY_TERMINAL) {
        std::string shown = tty_transcript();
        console_close();
        write_stdout(shown.data(), shown.size());
    }
    mode = TTY_CLOSED;
}

TtyMode tty_mode() {
    return mode;
}

// One row down; at the bottom row the screen scrolls up instead.
static void line_feed() {
    if (row < SCREEN_ROWS - 1) {
        row++;
    } else {
        console_scroll_up(0, 0, SCREEN_COLS - 1, SCREEN_ROWS - 1, 1, TTY_ATTR);
    }
}

// Puts a visible character at the cursor and moves on, wrapping at the right.
static void put_cell(uint8_t ch) {
    console_write_cell(row, col, ch, TTY_ATTR);
    col++;
    if (col == SCREEN_COLS) {
        col = 0;
        line_feed();
    }
}

// Writes one character on the terminal console, controls acting as on the PC.
static void put_terminal(uint8_t ch) {
    switch (ch) {
        case 7: console_tone(TTY_BELL_HZ, TTY_BELL_MS); break;
        case 8:
            if (col > 0) { col--; }
            break;
        case 9: do { put_cell(' ');
            } while (col % TTY_TAB != 0);
            break;
        case 10: // a line end of the program's texts: a new line at column 0
            col = 0;
            line_feed();
            break;
        case 13: col = 0; break;
        default: put_cell(ch); break;
    }
    console_set_cursor(row, col);
}

// Writes one code page 437 character on the plain output (as UTF-8).
static void put_stream(uint8_t ch) {
    if (ch < 0x80) {
        char c = (char)ch;
        write_stdout(&c, 1);
        return;
    }
    std::string glyph;
    cp437_append_utf8(ch, &glyph);
    write_stdout(glyph.data(), glyph.size());
}

void tty_put(uint8_t ch) {
    assert(mode != TTY_CLOSED);
    if (mode == TTY_TERMINAL) {
        put_terminal(ch);
    } else {
        put_stream(ch);
    }
}

void tty_write(const char* text) {
    assert(text != nullptr);
    for (const char* at = text; *at != '\0'; at++) { tty_put((uint8_t)*at); }
}

// Decodes one UTF-8 character at `at`; *length is the bytes it takes (1 for a
// byte that begins no valid sequence, which then decodes as -1).
static long decode_utf8(const uint8_t* at, int* length) {
    uint8_t first = at[0];
    int more = first < 0x80             ? 0
               : (first & 0xE0) == 0xC0 ? 1
               : (first & 0xF0) == 0xE0 ? 2
               : (first & 0xF8) == 0xF0 ? 3
                                        : -1;
    *length = 1;
    if (more < 0) { return -1; }
    long wc = more == 0 ? first : first & (0x3F >> more);
    for (int i = 1; i <= more; i++) {
        if ((at[i] & 0xC0) != 0x80) { // also stops at the terminating zero
            return -1;
        }
        wc = (wc << 6) | (at[i] & 0x3F);
    }
    *length = more + 1;
    return wc;
}

void tty_write_outside(const char* text) {
    assert(text != nullptr);
    if (mode != TTY_TERMINAL) {
        size_t n = 0;
        while (text[n] != '\0') { n++; }
        write_stdout(text, n);
        return;
    }
    const uint8_t* at = (const uint8_t*)text;
    while (*at != '\0') {
        int length = 1;
        long wc = decode_utf8(at, &length);
        int ch = wc < 0 ? -1 : wc < 0x20 ? (int)wc : cp437_from_unicode((uint32_t)wc);
        tty_put(ch < 0 ? (uint8_t)'?' : (uint8_t)ch);
        at += length;
    }
}

void tty_bell() {
    tty_put(7);
}

int tty_read_key() {
    assert(mode != TTY_CLOSED);
    if (mode == TTY_STREAMS) {
        uint8_t byte = 0;
        if (fs_read(STDIN_HANDLE, &byte, 1) != 1 || byte == TTY_KEY_INTERRUPT) { return TTY_NO_KEY; }
        return byte;
    }
    for (;;) {
        if (platform_quit_requested()) { return TTY_NO_KEY; }
        int key = console_poll_key(); // shows what was written when no key waits
        if (key == TTY_KEY_INTERRUPT) { return TTY_NO_KEY; }
        if (key != 0) { return key; }
        console_wait_key();
    }
}

std::string tty_transcript() {
    std::string out;
    if (mode != TTY_TERMINAL) { return out; }
    for (int r = 0; r <= row; r++) {
        std::string line;
        size_t kept = 0; // length of the line without its trailing blanks
        for (int c = 0; c < SCREEN_COLS; c++) {
            uint8_t ch = ' ', attr = 0;
            console_read_cell(r, c, &ch, &attr);
            cp437_append_utf8(ch == 0 ? (uint8_t)' ' : ch, &line);
            if (ch != ' ' && ch != 0) { kept = line.size(); }
        }
        line.resize(kept);
        if (r < row || !line.empty()) {
            out += line;
            out += '\n';
        }
    }
    return out;
}

} // namespace kinfolio
