// Reading keys: the program's key codes, the hot keys every key reader
// serves, the screen-print request, the cursor shape and the characters an
// entry field may store.
#include "screen/screen.h"
#include "files/files.h"
#include "setup/setup.h"
#include "shell/shell.h"
#include "reports/reports.h"

#include <cstring>

namespace kinfolio {

bool print_screen_requested = false;
bool in_printer_setup = false;
bool in_help = false;

// Alt+M: the memory the program can still have.
static bool memory_key_active() {
    return message_box_level == 0;
}

static void show_memory() {
    message_box("Memory Available %ld", free_memory());
}

// Alt+D: the free space of the data file's drive; nothing when it cannot be
// found out.
static bool disk_key_active() {
    return message_box_level == 0;
}

static void show_disk_space() {
    long free_bytes = 0;
    if (disk_free_space(&free_bytes)) message_box("Space left on disk: %ld", free_bytes);
}

// F1: the help viewer on the topic of the screen now shown; inside the viewer
// F1 is an ordinary key.
static bool help_key_active() {
    return !in_help;
}

static void run_help() {
    in_help = true;
    show_help(help_topic);
    in_help = false;
}

// Alt+P: the printer setup screen; inside it Alt+P is an ordinary key.
static bool printer_key_active() {
    return !in_printer_setup;
}

static void run_printer_setup() {
    in_printer_setup = true;
    printer_setup(0);
    in_printer_setup = false;
}

// A key served by the key reader itself: when `active` says so, `run` handles
// it and the key reads as no key.
struct HotKey {
    int key;
    bool (*active)();
    void (*run)();
};

static const HotKey HOT_KEYS[] = {
    {KEY_ALT_P, printer_key_active, run_printer_setup},
    {KEY_ALT_M, memory_key_active, show_memory},
    {KEY_ALT_D, disk_key_active, show_disk_space},
    {KEY_F1, help_key_active, run_help},
};

// Prints the 25 screen rows on the printer through the print channel,
// character bytes only, one line a row, as the screen stood when the request
// was served. A request made while a screen print is running (its keyboard
// polls come back here) waits until that print has ended.
void print_screen() {
    static bool printing = false;
    if (printing) {
        print_screen_requested = true;
        return;
    }
    char rows[SCREEN_ROWS][SCREEN_COLS + 1];
    for (int row = 0; row < SCREEN_ROWS; row++) {
        for (int col = 0; col < SCREEN_COLS; col++) {
            uint8_t ch = 0, attr = 0;
            console_read_cell(row, col, &ch, &attr);
            rows[row][col] = ch == 0 ? ' ' : static_cast<char>(ch); // a zero cell shows as a blank
        }
        rows[row][SCREEN_COLS] = '\0';
    }

    printing = true;
    if (!print_channel.setup_loaded) {
        load_printer_setup(printer_settings.setup_name);
        print_channel.setup_loaded = true;
    }
    set_print_spacing(PRINTER_TARGET, printer_settings.cpi_index, printer_settings.lpi_index);
    print_channel.output_active = true;
    for (int row = 0; row < SCREEN_ROWS; row++) {
        if (!print_line(rows[row], PRINTER_TARGET)) break;
    }
    printing = false;
}

// Prints the screen when a print request waits (from the console, or one
// made while a screen print was running).
static void serve_print_request() {
    if (console_take_print_request()) print_screen_requested = true;
    if (print_screen_requested) {
        print_screen_requested = false;
        print_screen();
    }
}

// The next key, or 0 when none waits or the key was a hot key. Serves a
// pending screen print first, and leaves the program through the orderly
// exit when the machine asked it to end (the terminal closed, a shutdown).
int poll_key() {
    if (platform_quit_requested()) {
        // Already on the way out: every question and key wait of the exit
        // filing ends as with ESC, and the pair is closed to the end.
        if (program_exiting()) return KEY_ESC;
        quiet_filing = true;
        abort_program(nullptr);
    }
    serve_print_request();

    int key = console_poll_key();
    if (key == 0) {
        // The terminal gives the print request (F12) while it is read like a
        // key: served now, not only after the next key arrives.
        serve_print_request();
        return 0;
    }
    for (const HotKey& hot : HOT_KEYS) {
        if (hot.key == key && hot.active()) {
            hot.run();
            return 0;
        }
    }
    return key;
}

// Waits for a key that is not a hot key.
int get_key() {
    for (;;) {
        int key = poll_key();
        if (key != 0) return key;
        console_wait_key();
    }
}

// CURSOR_UNDERLINE, CURSOR_BLOCK or CURSOR_HIDDEN.
void set_cursor_shape(int shape) {
    switch (shape) {
        case CURSOR_BLOCK: console_set_cursor_shape(CONSOLE_CURSOR_BLOCK); break;
        case CURSOR_HIDDEN: console_set_cursor_shape(CONSOLE_CURSOR_HIDDEN); break;
        default: console_set_cursor_shape(CONSOLE_CURSOR_UNDERLINE); break;
    }
}

// Extended keys are never characters. While a file name is typed only
// letters, digits and _ ! - # $ % & ' ( ) are; otherwise codes 32..127.
bool char_allowed(int key) {
    if (key <= 0 || key >= 256) return false;
    if (file_name_chars) {
        if ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9'))
            return true;
        return std::strchr("_!-#$%&'()", key) != nullptr;
    }
    return key >= 32 && key <= 127;
}

// a..z as A..Z; every other code unchanged.
int to_upper(int ch) {
    return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch;
}

} // namespace kinfolio
