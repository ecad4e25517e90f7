// The terminal backend's keyboard: the terminal library decodes the escape
// sequences (those terminfo names, and the table of common ones in
// terminal_sequences.cpp); the tables here map its key codes to the PC's, and
// typed text, read as bytes, is decoded here (UTF-8, or the locale's encoding)
// and given as code page 437.
//
// An ordinary key is its character (1..255, code page 437); an extended key is
// 256 + its PC scan code. The sequence table's keys reach us under codes of our
// own (SEQUENCE_CODE_BASE + the table index). Terminals send Alt+letter as ESC
// then the letter: an ESC followed at once by a letter or digit is Alt+that key;
// an ESC on its own arrives after the short escape delay. A key sequence the
// terminal library did not recognise is dropped rather than passed on as ESC
// and characters. A character that code page 437 lacks, and each broken piece
// of a character's bytes, arrives as CONSOLE_KEY_NO_CHARACTER, which every
// screen refuses; the key after a broken piece is never lost.
//
// Backspace: the byte the tty names as its erase character, and the terminal's
// Backspace key as terminfo names it, are Backspace (8). Terminals send ^H or ^?
// for Backspace; the one of the two that is not the erase character is what
// they send for Ctrl+Backspace, so it is 127 (the editor's delete-line key).
// With an erase character that is neither, both are Backspace.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cwchar>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/console_backend.h"

namespace kinfolio {

constexpr int KEY_CODE_BACKSPACE = 8;
constexpr int KEY_CODE_ENTER = 13;
constexpr int KEY_CODE_ESC = 27;
constexpr int KEY_CODE_CTRL_BACKSPACE = 127;

// A key code of the terminal library and the program's code for it.
struct KeyMapping {
    int curses_key;
    int code;
};
static const KeyMapping FUNCTION_KEYS[] = {
    {KEY_F(1), 315},
    {KEY_F(2), 316},
    {KEY_F(3), 317},
    {KEY_F(4), 318},
    {KEY_F(5), 319},
    {KEY_F(6), 320},
    {KEY_F(7), 321},
    {KEY_F(8), 322},
    {KEY_F(9), 323},
    {KEY_F(10), 324},
    {KEY_F(11), 389},
    {KEY_F(12), TERMINAL_KEY_PRINT},
    // Shift+F1 .. Shift+F10 (terminals number them F13 .. F22).
    {KEY_F(13), 340},
    {KEY_F(14), 341},
    {KEY_F(15), 342},
    {KEY_F(16), 343},
    {KEY_F(17), 344},
    {KEY_F(18), 345},
    {KEY_F(19), 346},
    {KEY_F(20), 347},
    {KEY_F(21), 348},
    {KEY_F(22), 349},
    {KEY_UP, 328},
    {KEY_DOWN, 336},
    {KEY_LEFT, 331},
    {KEY_RIGHT, 333},
    {KEY_HOME, 327},
    {KEY_END, 335},
    {KEY_PPAGE, 329},
    {KEY_NPAGE, 337},
    {KEY_IC, 338},
    {KEY_DC, 339},
    // The keypad's corners and centre, and the names some terminals give Home/End.
    {KEY_A1, 327},
    {KEY_A3, 329},
    {KEY_B2, 332},
    {KEY_C1, 335},
    {KEY_C3, 337},
    {KEY_FIND, 327},
    {KEY_SELECT, 335},
    {KEY_BTAB, 271},
    {KEY_ENTER, KEY_CODE_ENTER},
    {KEY_BACKSPACE, KEY_CODE_BACKSPACE},
    {KEY_RESIZE, TERMINAL_KEY_RESIZE},
};

// Keys with Ctrl that terminfo names only as extended capabilities; their
// library codes are looked up when the console opens.
struct ExtendedKey {
    char capability[6];
    int code;
};
static constexpr ExtendedKey EXTENDED_KEYS[] = {
    {"kLFT5", 371}, {"kRIT5", 372}, {"kHOM5", 375}, {"kEND5", 373},
    {"kPRV5", 388}, {"kNXT5", 374}, {"kUP5", 397},  {"kDN5", 401},
};
constexpr int EXTENDED_KEY_COUNT = sizeof EXTENDED_KEYS / sizeof EXTENDED_KEYS[0];
static int extended_curses_keys[EXTENDED_KEY_COUNT]; // 0 = this terminal has none

// The library's code for entry i of the sequence table is SEQUENCE_CODE_BASE + i:
// far above the codes the library gives terminfo's keys (below 0x400), and
// within the 16 bits the library keeps for a key code.
constexpr int SEQUENCE_CODE_BASE = 0x1000;

// The PC keyboard's rows: Alt+key gives the scan code of the key's place.
struct ScanRow {
    int first_scan;
    char keys[13];
};
static constexpr ScanRow SCAN_ROWS[] = {
    {16, "qwertyuiop"},
    {30, "asdfghjkl"},
    {44, "zxcvbnm"},
    {120, "1234567890-="},
};

// One thing read from the terminal: a function key code of the library, or a
// character (Unicode; U+FFFD for bytes that form none).
struct TerminalInput {
    bool present;
    bool function_key;
    uint32_t value;
};

// Inputs read ahead and given back, oldest first: after an ESC the input that
// came with it, or a key read while a character was still incomplete.
constexpr int QUEUE_SIZE = 4;
static TerminalInput queued[QUEUE_SIZE];
static int queued_count = 0;

// Typed text arrives as bytes and is decoded here, one byte at a time: UTF-8 by
// our own decoder, another encoding by the C library's for the locale.
static Utf8Decoder utf8_decoder = {}; // a UTF-8 character begun, not yet whole
static mbstate_t locale_state = {};   // the same in the locale's encoding
static bool locale_pending = false;
static int held_byte = -1; // a byte to read again: it ended a broken character

static void reset_decoding() {
    utf8_decoder = Utf8Decoder{};
    locale_state = mbstate_t{};
    locale_pending = false;
}

// Gives an input back to be read first (front) or after the others.
static void queue_input(const TerminalInput& input, bool front) {
    if (!input.present) return;
    if (queued_count == QUEUE_SIZE) return; // cannot happen: at most two wait at once
    if (front) {
        for (int i = queued_count; i > 0; i--) queued[i] = queued[i - 1];
        queued[0] = input;
    } else {
        queued[queued_count] = input;
    }
    queued_count++;
}

void terminal_keys_start() {
    queued_count = 0;
    held_byte = -1;
    reset_decoding();
    for (int i = 0; i < EXTENDED_KEY_COUNT; i++) {
        extended_curses_keys[i] = 0;
        char* sequence = tigetstr(const_cast<char*>(EXTENDED_KEYS[i].capability));
        if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
        int key = key_defined(sequence);
        if (key > 0) extended_curses_keys[i] = key;
    }
    // The description wins where it binds a sequence to a key we know; a
    // sequence it binds to a key we have no code for is taken over, one that
    // begins a longer sequence of its own is left alone.
    int count = terminal_sequence_count();
    for (int i = 0; i < count; i++) {
        const KeySequence& entry = terminal_sequence(i);
        int bound = key_defined(entry.bytes);
        if (bound < 0) continue;
        if (bound > 0) {
            if (terminal_key_code(true, static_cast<uint32_t>(bound), -1) != TERMINAL_KEY_NONE) continue;
            define_key(entry.bytes, 0);
        }
        define_key(entry.bytes, SEQUENCE_CODE_BASE + i);
    }
}

int terminal_alt_code(uint32_t ch) {
    if (ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
    for (const ScanRow& row : SCAN_ROWS)
        for (int i = 0; row.keys[i]; i++)
            if (static_cast<uint32_t>(row.keys[i]) == ch) return 256 + row.first_scan + i;
    return 0;
}

int terminal_key_code(bool function_key, uint32_t value, int erase_char) {
    if (function_key) {
        int key = static_cast<int>(value);
        for (const KeyMapping& mapping : FUNCTION_KEYS)
            if (mapping.curses_key == key) return mapping.code;
        for (int i = 0; i < EXTENDED_KEY_COUNT; i++)
            if (extended_curses_keys[i] != 0 && extended_curses_keys[i] == key) return EXTENDED_KEYS[i].code;
        int index = key - SEQUENCE_CODE_BASE;
        if (index >= 0 && index < terminal_sequence_count()) return terminal_sequence(index).code;
        return TERMINAL_KEY_NONE;
    }
    // Only a control character counts as the erase character: a tty set to erase
    // with a letter must not lose that letter.
    bool erase_is_control = erase_char >= 0 && (erase_char < 0x20 || erase_char == 127);
    if (erase_is_control && static_cast<int>(value) == erase_char) return KEY_CODE_BACKSPACE;
    if (value == 8 || value == 127) {
        bool erase_is_other = erase_char == (value == 8 ? 127 : 8);
        return erase_is_other ? KEY_CODE_CTRL_BACKSPACE : KEY_CODE_BACKSPACE;
    }
    if (value == '\r' || value == '\n') return KEY_CODE_ENTER;
    if (value == 0) return TERMINAL_KEY_NONE; // Ctrl+Space / Ctrl+@: the PC has no character for it
    if (value < 0x80) return static_cast<int>(value);
    int ch = cp437_from_unicode(value);
    return ch > 0 ? ch : CONSOLE_KEY_NO_CHARACTER;
}

// Decodes one byte of typed text. True with the character in *out when one is
// complete (U+FFFD for bytes that form none); *again when the byte ended a broken
// character and must be read once more as the start of the next.
static bool decode_byte(uint8_t byte, uint32_t* out, bool* again) {
    *again = false;
    if (terminal_state.utf8_input) {
        Utf8Step step = utf8_decode_byte(&utf8_decoder, byte, out);
        *again = step == UTF8_BROKEN_BEFORE;
        return step != UTF8_MORE;
    }
    char c = static_cast<char>(byte);
    wchar_t wc = 0;
    size_t n = mbrtowc(&wc, &c, 1, &locale_state);
    if (n == static_cast<size_t>(-2)) {
        locale_pending = true;
        return false;
    }
    if (n == static_cast<size_t>(-1)) {
        // A byte that fits no character: read again only when it broke off a
        // character begun before it (it may begin the next one).
        *again = locale_pending;
        reset_decoding();
        *out = 0xFFFD;
        return true;
    }
    locale_pending = false;
    *out = static_cast<uint32_t>(wc);
    return true;
}

// Consecutive waits that found bytes waiting on the terminal which the library
// could not read. A read that fails while the terminal says input is there
// (EIO for a process group the terminal does not take input from, a terminal
// gone without a hang-up) would otherwise bring every wait back at once, for
// ever: the program would spin instead of waiting.
static int unreadable_waits = 0;
constexpr int UNREADABLE_WAIT_LIMIT = 3; // more than a key arriving between two looks

// The next thing read from the terminal, if any (never waits beyond the escape
// delay). A key that arrives while a character is incomplete ends that
// character as broken; the key follows it.
static TerminalInput read_input() {
    if (queued_count > 0) {
        TerminalInput input = queued[0];
        queued_count--;
        for (int i = 0; i < queued_count; i++) queued[i] = queued[i + 1];
        return input;
    }
    for (;;) {
        int c;
        if (held_byte >= 0) {
            c = held_byte;
            held_byte = -1;
        } else {
            c = wgetch(stdscr);
            terminal_relay_output();
            if (c != ERR) unreadable_waits = 0;
        }
        if (c == ERR) return TerminalInput{}; // a character begun waits for its next byte
        if (c > 0xFF) {
            TerminalInput key = {true, true, static_cast<uint32_t>(c)};
            bool pending = terminal_state.utf8_input ? utf8_decoder_pending(&utf8_decoder) : locale_pending;
            if (!pending) return key;
            reset_decoding();
            queue_input(key, false);
            return TerminalInput{true, false, 0xFFFD};
        }
        uint32_t ch = 0;
        bool again = false;
        if (!decode_byte(static_cast<uint8_t>(c), &ch, &again)) continue;
        if (again) held_byte = c;
        return TerminalInput{true, false, ch};
    }
}

// After the window changed size the library learns the new size and the screen
// is drawn again (or the request to enlarge it shown); false when it did not.
static bool resize_if_pending() {
    int rows = 0, cols = 0;
    if (!terminal_take_resize(&rows, &cols)) return false;
    resizeterm(rows, cols);
    terminal_screen_resized(LINES, COLS);
    return true;
}

static bool is_char(const TerminalInput& input, uint32_t lowest, uint32_t highest) {
    return input.present && !input.function_key && input.value >= lowest && input.value <= highest;
}

// What an ESC read from the terminal is: ESC alone (27), Alt + the key that came
// with it, or the start of a key sequence the terminal's description does not
// name (a TERM that does not fit the terminal). Such a sequence is dropped
// whole, so that an unknown key never arrives as ESC (which leaves screens)
// followed by stray characters. Returns TERMINAL_KEY_NONE for a dropped one.
static int after_escape() {
    TerminalInput next = read_input();
    if (is_char(next, '[', '[')) {
        // Control sequence: parameters and intermediates up to a final byte.
        TerminalInput rest = read_input();
        if (!rest.present) {
            queue_input(next, true);
            return KEY_CODE_ESC;
        }
        for (int i = 0; i < 32 && is_char(rest, 0x20, 0x3F); i++) rest = read_input();
        if (!is_char(rest, 0x40, 0x7E)) queue_input(rest, true);
        return TERMINAL_KEY_NONE;
    }
    if (is_char(next, 'O', 'O')) {
        // A single-shift sequence is ESC O and one more; ESC O alone is Alt+O.
        TerminalInput rest = read_input();
        if (is_char(rest, 0x40, 0x7E)) return TERMINAL_KEY_NONE;
        queue_input(rest, true);
        return terminal_alt_code('o');
    }
    int alt = next.present && !next.function_key ? terminal_alt_code(next.value) : 0;
    if (alt != 0) return alt;
    queue_input(next, true);
    return KEY_CODE_ESC;
}

// A look at the terminal costs system calls (the library's read, its signal
// handling, the screen relayed) and a comparison of the whole screen. A caller
// that asks again and again without waiting (the print channel asks before
// every byte it prints) is told "no key" without a look until a millisecond
// has passed since the last one: a key typed meanwhile, ESC among them, is
// seen at most that much later. The clock is read without a system call.
constexpr auto LOOK_INTERVAL = std::chrono::milliseconds(1);
static std::chrono::steady_clock::time_point last_look;

static bool look_due() {
    auto now = std::chrono::steady_clock::now();
    if (now - last_look < LOOK_INTERVAL) return false;
    last_look = now;
    return true;
}

int terminal_console_poll_key() {
    if (!terminal_state.open) return 0;
    if (queued_count == 0 && held_byte < 0 && !look_due()) return 0;
    for (;;) {
        resize_if_pending();
        TerminalInput input = read_input();
        if (!input.present) {
            terminal_console_flush();
            return 0;
        }
        int code;
        if (!input.function_key && input.value == KEY_CODE_ESC) {
            code = after_escape();
        } else {
            code = terminal_key_code(input.function_key, input.value, terminal_state.erase_char);
        }
        if (code == TERMINAL_KEY_RESIZE) {
            terminal_screen_resized(LINES, COLS);
            continue;
        }
        if (code == TERMINAL_KEY_PRINT) {
            console_state.print_request = true;
            continue;
        }
        // Keys pressed while the screen cannot be seen are not taken.
        if (code == TERMINAL_KEY_NONE || terminal_screen_too_small()) continue;
        return code;
    }
}

// True when the terminal holds input this process can never read: the bytes
// are there, the library read none, and either this process group is not the
// terminal's foreground group (a read fails with EIO, or stops the process,
// which would not have come back here) or it happened on several waits in a
// row. Called after read_input found nothing.
static bool input_unreadable() {
    int waiting = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0) return true; // not a working terminal
    if (waiting == 0) {
        unreadable_waits = 0;
        return false;
    }
    // A terminal that is not this process's controlling terminal has no
    // foreground group to ask about (and its reads never fail for that).
    pid_t foreground = tcgetpgrp(STDIN_FILENO);
    if (foreground >= 0 && foreground != getpgrp()) return true;
    return ++unreadable_waits >= UNREADABLE_WAIT_LIMIT;
}

void terminal_console_wait_key() {
    if (!terminal_state.open || queued_count > 0 || held_byte >= 0 || platform_quit_requested()) return;
    // Whatever the library already holds counts as waiting. It goes before
    // what reading it may have queued (the key after a broken character).
    TerminalInput input = read_input();
    if (input.present) {
        queue_input(input, true);
        return;
    }
    if (input_unreadable()) {
        // Nothing typed can ever arrive: leave as when the window is closed.
        platform_request_quit(true);
        return;
    }
    // What the program drew since its last look for a key is shown before it
    // waits (a hot key's box may have been taken down after that look).
    terminal_console_flush();
    // The signals are blocked between the last look at the flags and the wait,
    // so that one arriving in between still ends the wait.
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGHUP);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGWINCH);
    sigprocmask(SIG_BLOCK, &block, &old);
    if (resize_if_pending() || platform_quit_requested()) {
        sigprocmask(SIG_SETMASK, &old, nullptr);
        return;
    }
    // The signals that end the wait are open during it, even when the process
    // was started with them blocked.
    sigset_t during = old;
    sigdelset(&during, SIGHUP);
    sigdelset(&during, SIGTERM);
    sigdelset(&during, SIGWINCH);
    pollfd input_fd = {STDIN_FILENO, POLLIN, 0};
    int ready = ppoll(&input_fd, 1, nullptr, &during);
    int poll_error = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (ready < 0) {
        // A signal: the caller looks at the flags. Any other failure would
        // fail again at once, so the terminal counts as gone.
        if (poll_error != EINTR) platform_request_quit(true);
        return;
    }
    if (input_fd.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        // The terminal has gone: leave as when the window is closed.
        platform_request_quit(true);
        return;
    }
    int waiting = 0;
    if ((input_fd.revents & POLLIN) && ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0)
        platform_request_quit(true); // end of input: nothing can ever arrive
}

} // namespace kinfolio
