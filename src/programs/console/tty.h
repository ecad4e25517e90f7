// The console of the two companion programs: text goes out one character at a
// time at the cursor, as a teletype, and keys are read one at a time without
// echo. On a terminal this is the platform's 80 x 25 console; when standard
// input or output is not a terminal (a batch file feeding the answers) it is
// the plain standard input and output.
//
// Both programs link this one console (a small library of its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kinfolio {

// ---------------------------------------------------------------------------
// tty.cpp

enum TtyMode {
    TTY_CLOSED,   // not opened yet, or closed again
    TTY_TERMINAL, // the platform console on the terminal
    TTY_STREAMS   // plain standard input and output
};

// The key tty_read_key gives when no key can come any more.
constexpr int TTY_NO_KEY = 0;
// Ctrl+C: ends the question instead of being refused.
constexpr int TTY_KEY_INTERRUPT = 3;

// Opens the console: the terminal when there is one, else the plain streams.
// Returns the mode now in use.
TtyMode tty_open();

// Closes the console. On a terminal the full-screen console goes away, so the
// dialogue as it stood is written once more to standard output, where it stays
// after the program has ended, as it would on the PC's screen.
void tty_close();

TtyMode tty_mode();

// Writes one code page 437 character at the cursor. Controls act as on the
// PC's console: 7 rings the bell, 8 moves back one column without erasing, 9
// moves on to the next multiple of 8, 13 returns to column 0, and 10 starts a
// new line (column 0 of the next row, the screen scrolling at the bottom).
void tty_put(uint8_t ch);

// Writes a text of the program's own (code page 437) character by character.
void tty_write(const char* text);

// Writes a text from outside (the command line, UTF-8 on this machine): on the
// terminal each character as its code page 437 glyph ("?" when it has none);
// on the plain streams its bytes unchanged.
void tty_write_outside(const char* text);

// Rings the console bell (character 7).
void tty_bell();

// Waits for the next key and returns its code without echoing it (an ordinary
// key is its character code, an extended key 256 + its scan code). Returns
// TTY_NO_KEY when no key can come: the end of the input, Ctrl+C, or the
// terminal going away (SIGHUP, SIGTERM).
int tty_read_key();

// What the terminal console shows, rows 0 to the cursor's, as UTF-8 lines with
// trailing blanks removed, each ended by "\n" (the cursor's row only when it
// holds text). Empty on the plain streams.
std::string tty_transcript();

} // namespace kinfolio
