// The key tables: Backspace and Ctrl+Backspace as the tty's erase character
// decides, Enter, characters outside ASCII as code page 437, the Alt+key scan
// codes, and the escape sequences of the editing and function keys.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/console_backend.h"

using namespace kinfolio;

struct CharCase {
    uint32_t value; // what the terminal library read
    int erase_char; // the tty's erase character
    int expected;
};

TEST(TerminalKeyTable, MapsCharactersAsThePcWould) {
    const CharCase cases[] = {
        {127, 127, 8},                                         // erase ^?: Backspace sends ^?
        {8, 127, 127},                                         // ... and ^H is Ctrl+Backspace
        {8, 8, 8},                                             // erase ^H: Backspace sends ^H
        {127, 8, 127},                                         // ... and ^? is Ctrl+Backspace
        {8, -1, 8},                                            // no erase character: both are Backspace
        {127, -1, 8},        {21, 21, 8},                      // an erase character of ^U is Backspace too
        {127, 21, 8},        {'x', 'x', 'x'},                  // a letter as erase character stays a letter
        {'\r', 127, 13},     {'\n', 127, 13},     {3, 127, 3}, // Ctrl+C is a key, never a signal
        {'a', 127, 'a'},     {0x00E9, 127, 0x82},              // e acute is its code page 437 byte
        {0x00A3, 127, 0x9C},                                   // pound sign
        {0x00FC, 127, 0x81},                                   // u umlaut
        {0x00C5, 127, 0x8F},                                   // A ring
        {0x00F1, 127, 0xA4},                                   // n tilde
        {0x2500, 127, 0xC4},                                   // a box line is a sign of the code page too
        {0x00A0, 127, 0xFF},                                   // no-break space
        {0x4E2D, 127, 256},                                    // no code page 437 byte: refused
        {0x0153, 127, 256},                                    // oe ligature: not in the code page
        {0, 127, 0},
    };
    for (const CharCase& c : cases)
        EXPECT_EQ(terminal_key_code(false, c.value, c.erase_char), c.expected)
            << "value " << c.value << " erase " << c.erase_char;
}

TEST(TerminalKeyTable, AltKeysGiveTheScanCodeOfTheKeysPlace) {
    const struct {
        uint32_t ch;
        int expected;
    } cases[] = {
        {'p', 281}, {'P', 281}, {'m', 306}, {'d', 288}, {'q', 272}, {'a', 286}, {'l', 294},  {'z', 300},
        {'1', 376}, {'0', 385}, {'=', 387}, {'[', 0},   {'\r', 0},  {27, 0},    {0x00E9, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(terminal_alt_code(c.ch), c.expected) << "char " << c.ch;
}

TEST(TerminalKeySequences, EveryCommonFormGivesThePcCode) {
    const struct {
        const char* sequence;
        int expected;
    } cases[] = {
        // Home, End, Insert as multiplexers and VT220s send them, as xterm does
        // (CSI and SS3), and as rxvt does.
        {"\x1b[1~", 327},
        {"\x1b[4~", 335},
        {"\x1b[2~", 338},
        {"\x1b[3~", 339},
        {"\x1b[H", 327},
        {"\x1bOH", 327},
        {"\x1b[F", 335},
        {"\x1bOF", 335},
        {"\x1b[7~", 327},
        {"\x1b[8~", 335},
        {"\x1b[5~", 329},
        {"\x1b[6~", 337},
        // Arrows both ways, and keypad 5 (xterm's, the linux console's).
        {"\x1b[A", 328},
        {"\x1bOB", 336},
        {"\x1b[C", 333},
        {"\x1bOD", 331},
        {"\x1bOE", 332},
        {"\x1b[G", 332},
        // Function keys: VT100, VT220, rxvt, the linux console.
        {"\x1bOP", 315},
        {"\x1bOS", 318},
        {"\x1b[11~", 315},
        {"\x1b[14~", 318},
        {"\x1b[15~", 319},
        {"\x1b[17~", 320},
        {"\x1b[21~", 324},
        {"\x1b[23~", 389},
        {"\x1b[24~", TERMINAL_KEY_PRINT},
        {"\x1b[[A", 315},
        {"\x1b[[E", 319},
        {"\x1b[25~", 340},
        {"\x1b[34~", 347},
        // Modifiers: Ctrl wins over Alt, Alt over Shift; Shift on an editing key
        // is the plain key (the PC has no code of its own for it).
        {"\x1b[1;5D", 371},
        {"\x1b[1;5C", 372},
        {"\x1b[1;5H", 375},
        {"\x1b[1;5F", 373},
        {"\x1b[5;5~", 388},
        {"\x1b[6;5~", 374},
        {"\x1b[1;5A", 397},
        {"\x1b[1;5B", 401},
        {"\x1b[2;5~", 402},
        {"\x1b[1;3A", 408},
        {"\x1b[1;2H", 327},
        {"\x1b[1;7D", 371},
        {"\x1b[1;4D", 411},
        {"\x1b[1;2P", 340},
        {"\x1b[1;5P", 350},
        {"\x1b[1;3P", 360},
        {"\x1b[15;2~", 344},
        {"\x1b[21;5~", 359},
        {"\x1b[24;2~", 392},
        {"\x1b[23;3~", 395},
        {"\x1bO2P", 340},
        {"\x1bO5D", 371},
        // rxvt's modifier forms.
        {"\x1b[2^", 402},
        {"\x1b[7^", 375},
        {"\x1b[11$", 340},
        {"\x1b[3@", 403},
        {"\x1bOd", 371},
        {"\x1b[a", 328},
        // Shift+Tab, and the keypad in application mode.
        {"\x1b[Z", 271},
        {"\x1bOp", '0'},
        {"\x1bOy", '9'},
        {"\x1bOn", '.'},
        {"\x1bOM", 13},
        // Not keys of the table.
        {"\x1b[1;9A", TERMINAL_KEY_NONE},
        {"\x1b[99~", TERMINAL_KEY_NONE},
        {"\x1b[", TERMINAL_KEY_NONE},
        {"\x1bO", TERMINAL_KEY_NONE},
        {"\x1bx", TERMINAL_KEY_NONE},
        {"", TERMINAL_KEY_NONE},
    };
    for (const auto& c : cases) {
        std::string shown = c.sequence[0] == '\x1b' ? std::string("ESC ") + (c.sequence + 1) : c.sequence;
        EXPECT_EQ(terminal_sequence_code(c.sequence), c.expected) << shown;
    }
}

// The terminal library matches the longest sequence it knows; a sequence that
// began another, or one bound twice, would make a key arrive as the wrong one.
// And nothing may begin with ESC followed by a letter or digit other than O:
// those are Alt+key.
TEST(TerminalKeySequences, NoneRepeatsOrBeginsAnotherAndAltKeysStayFree) {
    int count = terminal_sequence_count();
    ASSERT_GT(count, 300);
    std::set<std::string> seen;
    for (int i = 0; i < count; i++) {
        const KeySequence& entry = terminal_sequence(i);
        std::string bytes = entry.bytes;
        EXPECT_TRUE(seen.insert(bytes).second) << "twice: ESC " << bytes.substr(1);
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_EQ(bytes[0], '\x1b');
        EXPECT_TRUE(bytes[1] == '[' || bytes[1] == 'O') << "ESC " << bytes.substr(1);
        EXPECT_TRUE(entry.code == TERMINAL_KEY_PRINT || (entry.code > 0 && entry.code < 512))
            << "ESC " << bytes.substr(1) << " gives " << entry.code;
        for (int j = 0; j < count; j++) {
            if (j == i) continue;
            EXPECT_NE(std::strncmp(terminal_sequence(j).bytes, entry.bytes, bytes.size()), 0)
                << "ESC " << bytes.substr(1) << " begins ESC " << (terminal_sequence(j).bytes + 1);
        }
    }
}
