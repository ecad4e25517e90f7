// What the console, its two backends, the glyph table and the process layer
// share inside platform/. Nothing outside platform/ includes this header.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// console.cpp: the state of the one console.
//
// Invariants:
//  1. cells and attrs always hold the whole 80 x 25 screen the program has drawn;
//     the backends only read them (the terminal backend keeps its own copy of
//     what the terminal shows).
//  2. cursor_row/cursor_col are what the program set, even off the screen (a
//     cursor off the screen is not shown, as on the PC).
//  3. open is false until console_open succeeds and again after console_close.
struct ConsoleState {
    bool open;                               // a backend is open
    ConsoleBackend backend;                  // which one
    bool monochrome;                         // no colours: the monochrome adapter
    uint8_t cells[SCREEN_ROWS][SCREEN_COLS]; // code page 437 character bytes
    uint8_t attrs[SCREEN_ROWS][SCREEN_COLS]; // PC attribute bytes
    int cursor_row;
    int cursor_col;
    ConsoleCursor cursor_shape;
    bool print_request; // F12 pressed, not yet taken
};
extern ConsoleState console_state;

// ---------------------------------------------------------------------------
// terminal_console.cpp: the ncursesw backend.

// Opens the controlling terminal (standard input and output) for full-screen
// use; false with a one-line reason when it cannot, the terminal untouched.
bool terminal_console_open(std::string* why, bool* monochrome);
// Puts the terminal back as it was; safe to call more than once.
void terminal_console_close();
// The next key code, or 0 after sending the changed cells when none waits.
int terminal_console_poll_key();
// Blocks until input may be waiting, the window was resized or a quit request came.
void terminal_console_wait_key();
// Sends the changed cells and the cursor to the terminal.
void terminal_console_flush();
// Rings the terminal bell.
void terminal_console_bell();
// Bytes written to the terminal since it was opened.
uint64_t terminal_console_bytes_sent();

// What the terminal_*.cpp files share (owned by terminal_console.cpp).
//
// The terminal library writes into an in-memory file rather than the terminal;
// terminal_relay_output copies what it wrote to standard output and counts the
// bytes, so every byte the terminal receives is counted and nothing else is.
// The tty modes are set here (the library cannot reach them through that file).
struct TerminalState {
    bool open;           // the backend is running
    bool utf8;           // the locale's character set is UTF-8: glyphs as Unicode
    bool utf8_input;     // typed text is read as UTF-8 (a UTF-8 or a plain ASCII locale);
                         // otherwise in the locale's own encoding
    int colours;         // 0 (the monochrome adapter), 8 or 16
    int erase_char;      // the tty's erase byte when the console opened, or -1
    uint64_t bytes_sent; // bytes written to the terminal since it opened
};
extern TerminalState terminal_state;
// Sends what the terminal library has written so far to the terminal.
void terminal_relay_output();
// Sends bytes of our own to the terminal (after the library's).
void terminal_send(const char* bytes, size_t n);
// True once after the window changed size; *rows and *cols are the new size.
bool terminal_take_resize(int* rows, int* cols);

// ---------------------------------------------------------------------------
// terminal_screen.cpp: colours, glyphs, the screen diff and the cursor.

// Sets up colours and forgets what the terminal shows (the next flush sends
// every cell); rows and cols are the terminal's size.
void terminal_screen_start(int rows, int cols);
// The terminal is now rows x cols: a full redraw, or the request to enlarge it.
void terminal_screen_resized(int rows, int cols);
// True while the terminal is smaller than 80 x 25.
bool terminal_screen_too_small();
// Puts the terminal's own cursor shape back (before the console closes).
void terminal_screen_finish();

// ---------------------------------------------------------------------------
// terminal_keys.cpp: the key table.

// What terminal_key_code returns besides key codes.
constexpr int TERMINAL_KEY_NONE = 0;    // a key the program has no code for
constexpr int TERMINAL_KEY_PRINT = -1;  // F12: the print-screen request
constexpr int TERMINAL_KEY_RESIZE = -2; // the window changed size

// Looks up the terminal library's extended key names this terminal defines, and
// gives the library the table of key sequences (terminal_sequences.cpp) for
// those the terminal's description leaves unbound or binds to no key of ours.
void terminal_keys_start();
// The program's code for what the terminal library read: a function key code
// (function_key) or a character (its Unicode value). erase_char is the tty's
// erase byte (-1: none).
int terminal_key_code(bool function_key, uint32_t value, int erase_char);
// The code of Alt + the character (ESC then the character), or 0 when the PC has
// none for it.
int terminal_alt_code(uint32_t ch);

// ---------------------------------------------------------------------------
// terminal_sequences.cpp: the escape sequences of the editing and function keys.

// One sequence as the terminal sends it (ESC first, NUL-terminated) and the
// program's code for it (a key code, or TERMINAL_KEY_PRINT).
struct KeySequence {
    char bytes[12];
    int code;
};
// The table: every common form of each key, built on first use. No sequence
// appears twice and none begins another.
int terminal_sequence_count();
const KeySequence& terminal_sequence(int index);
// The code the table gives the sequence, or TERMINAL_KEY_NONE.
int terminal_sequence_code(const char* bytes);

// ---------------------------------------------------------------------------
// utf8.cpp: UTF-8 read one byte at a time.

struct Utf8Decoder {
    uint32_t value;    // the bits of the character read so far
    int pending;       // bytes still to come (0: between characters)
    uint8_t low, high; // the range the next byte must lie in
};
enum Utf8Step {
    UTF8_MORE,          // the byte begins or continues a character
    UTF8_CHARACTER,     // *out is a character (U+FFFD for a byte that cannot begin one)
    UTF8_BROKEN_BEFORE, // *out is U+FFFD for the broken sequence before the byte,
                        // which must be given again (the decoder starts afresh)
};
// Reads one more byte (d starts zeroed).
Utf8Step utf8_decode_byte(Utf8Decoder* d, uint8_t byte, uint32_t* out);
// True while a character is begun but not yet whole.
bool utf8_decoder_pending(const Utf8Decoder* d);

// ---------------------------------------------------------------------------
// virtual_console.cpp: the in-memory backend.

// Resets the backend for a fresh open (the key script and tones stay: tests
// push keys before or after opening).
void vconsole_backend_open();
int vconsole_backend_poll_key();
void vconsole_backend_wait_key();
void vconsole_backend_tone(int hz);

// ---------------------------------------------------------------------------
// cp437.cpp: code page 437 glyphs.

// The Unicode character showing the byte's glyph (0x00 and 0xFF show as blank).
uint32_t cp437_to_unicode(uint8_t ch);
// For terminals without UTF-8: the ASCII character standing in for the byte, or,
// with *line_drawing set, the letter of the terminal's line-drawing set (the
// VT100 alternate character set: 'q' horizontal line, 'x' vertical line ...).
char cp437_fallback(uint8_t ch, bool* line_drawing);

// ---------------------------------------------------------------------------
// process.cpp: signal handling shared with the console.

// Ignores SIGINT and SIGQUIT, and makes SIGHUP and SIGTERM raise the quit flag.
void process_install_signal_handlers();
// What platform_exit calls to restore the terminal: console_open sets it, so
// that a program that never opens a console (a tool of the core) does not
// carry the console in with the exit.
void process_set_console_closer(void (*closer)());

} // namespace kinfolio
