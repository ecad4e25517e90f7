// The key table for characters: Backspace and Ctrl+Backspace as the tty's erase
// character decides, Enter, characters outside ASCII as code page 437, and the
// Alt+key scan codes.
#include <gtest/gtest.h>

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
        {0x4E2D, 127, 0},                                      // no code page 437 byte: not a key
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
