// Shows the key code of every key read from the terminal console, one per line
// under a heading, until 'q'. End-to-end tests drive it in tmux and read the
// codes off the screen. Exit codes: 0 after 'q', 2 after a quit request (SIGHUP,
// SIGTERM), 1 when the console cannot open (the reason on standard error).
#include <cstdio>
#include <string>

#include "platform/platform.h"

using namespace kinfolio;

static void put_text(int row, const std::string& text) {
    for (int col = 0; col < SCREEN_COLS; col++) {
        uint8_t ch = col < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[col]) : ' ';
        console_write_cell(row, col, ch, 0x07);
    }
}

// Adds a line at the bottom of the log (rows 2..24), scrolling it up when full.
static void log_line(int* next_row, const std::string& text) {
    if (*next_row > SCREEN_ROWS - 1) {
        console_scroll_up(0, 2, SCREEN_COLS - 1, SCREEN_ROWS - 1, 1, 0x07);
        *next_row = SCREEN_ROWS - 1;
    }
    put_text(*next_row, text);
    (*next_row)++;
}

int main() {
    std::string why;
    if (!console_open(CONSOLE_TERMINAL, &why)) {
        fprintf(stderr, "keycodes: %s\n", why.c_str());
        return 1;
    }
    put_text(0, "keycodes: press keys, q quits");
    // A line of glyphs in white on blue, so that a test can see code page 437 drawn as Unicode.
    const uint8_t glyphs[] = {0xC9, 0xCD, 0xBB, ' ', 0x18, 0x19, 0x1A, 0x1B, ' ', 0x82, 0xE1};
    for (size_t i = 0; i < sizeof glyphs; i++) console_write_cell(1, static_cast<int>(i), glyphs[i], 0x1F);
    // And text in the PC's reverse attribute (the monochrome adapter's reverse).
    const char reverse[] = "REV";
    for (int i = 0; reverse[i]; i++) console_write_cell(1, 12 + i, static_cast<uint8_t>(reverse[i]), 0x70);
    console_set_cursor(0, 30);
    int next_row = 2;
    int count = 0;
    for (;;) {
        int key = console_poll_key();
        // Drawn after the poll that found no key: the wait must show it.
        if (console_take_print_request()) log_line(&next_row, "print request");
        if (key == 0) {
            if (platform_quit_requested()) break;
            console_wait_key();
            continue;
        }
        count++;
        log_line(&next_row, "key " + std::to_string(count) + ": code " + std::to_string(key));
        if (key == 'q') {
            console_close();
            return 0;
        }
    }
    console_close();
    return 2;
}
