// The escape sequences terminals send for the editing and function keys, as a
// table the terminal library is given when the console opens.
//
// The terminal's description (terminfo, chosen by TERM) names one sequence per
// key, but what arrives is often another: tmux and screen send ESC [1~ for Home
// and ESC [4~ for End whatever TERM says, xterm's description names ESC OH and
// ESC OF; the linux console sends ESC [[A for F1 where a terminal emulator sends
// ESC OP. So every common form of every key is registered here, and a key
// arrives whichever form the terminal uses. Where the description itself binds
// a sequence to a key the program knows, the description wins: this table only
// fills the gaps it leaves.
//
// The forms, with m = 1 + 1 (Shift) + 2 (Alt) + 4 (Ctrl), 2 to 8:
//
//   key with a letter X   ESC [ X    ESC O X    ESC [ 1 ; m X    ESC O m X
//   key with a number n   ESC [ n ~  ESC [ n ; m ~
//                         ESC [ n $ (Shift)  ESC [ n ^ (Ctrl)  ESC [ n @ (Ctrl+Shift)
//   single sequences      the linux console's F1-F5, the keypad in application
//                         mode, Shift+Tab, the Shift and Ctrl arrows of rxvt
//
// A modified key gives the PC's code for it: Ctrl first, then Alt, then Shift
// (the PC has one code for a key with several of them held). Where the PC has
// no code of its own (Shift+Home, Alt+keypad 5) the key's plain code is given.
//
// Every sequence here begins with ESC [ or ESC O and ends in a final byte that
// no other sequence of the table continues, so ESC alone and Alt+letter (ESC and
// the letter) still arrive as before.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "platform/console_backend.h"

namespace kinfolio {

// A key that terminals send with a final letter, a number before "~", or both,
// and the PC's codes for it plain and with each modifier.
struct EditingKey {
    char letter;    // X of ESC [ X, ESC O X ... (0: none)
    int numbers[2]; // n of ESC [ n ~ ... (0: none)
    int plain;      // the PC's codes, without a modifier ...
    int shift;      // ... with Shift
    int ctrl;       // ... with Ctrl (and perhaps others)
    int alt;        // ... with Alt (and perhaps Shift)
};
static const EditingKey EDITING_KEYS[] = {
    {'A', {0, 0}, 328, 328, 397, 408},               // Up
    {'B', {0, 0}, 336, 336, 401, 416},               // Down
    {'C', {0, 0}, 333, 333, 372, 413},               // Right
    {'D', {0, 0}, 331, 331, 371, 411},               // Left
    {'E', {0, 0}, 332, 332, 399, 332},               // keypad 5
    {'F', {4, 8}, 335, 335, 373, 415},               // End (VT220 Select, rxvt End)
    {'H', {1, 7}, 327, 327, 375, 407},               // Home (VT220 Find, rxvt Home)
    {0, {2, 0}, 338, 338, 402, 418},                 // Insert
    {0, {3, 0}, 339, 339, 403, 419},                 // Delete
    {0, {5, 0}, 329, 329, 388, 409},                 // Page Up
    {0, {6, 0}, 337, 337, 374, 417},                 // Page Down
    {'P', {11, 0}, 315, 340, 350, 360},              // F1
    {'Q', {12, 0}, 316, 341, 351, 361},              // F2
    {'R', {13, 0}, 317, 342, 352, 362},              // F3
    {'S', {14, 0}, 318, 343, 353, 363},              // F4
    {0, {15, 0}, 319, 344, 354, 364},                // F5
    {0, {17, 0}, 320, 345, 355, 365},                // F6
    {0, {18, 0}, 321, 346, 356, 366},                // F7
    {0, {19, 0}, 322, 347, 357, 367},                // F8
    {0, {20, 0}, 323, 348, 358, 368},                // F9
    {0, {21, 0}, 324, 349, 359, 369},                // F10
    {0, {23, 0}, 389, 391, 393, 395},                // F11
    {0, {24, 0}, TERMINAL_KEY_PRINT, 392, 394, 396}, // F12
    // VT220 F13-F20, which the linux console sends for Shift+F1 .. Shift+F8.
    {0, {25, 0}, 340, 340, 340, 340},
    {0, {26, 0}, 341, 341, 341, 341},
    {0, {28, 0}, 342, 342, 342, 342},
    {0, {29, 0}, 343, 343, 343, 343},
    {0, {31, 0}, 344, 344, 344, 344},
    {0, {32, 0}, 345, 345, 345, 345},
    {0, {33, 0}, 346, 346, 346, 346},
    {0, {34, 0}, 347, 347, 347, 347},
};

// Sequences of their own kind: after ESC, the bytes and the key's code.
struct SingleSequence {
    char after_esc[4];
    int code;
};
static constexpr SingleSequence SINGLE_SEQUENCES[] = {
    // The linux console's F1-F5.
    {"[[A", 315},
    {"[[B", 316},
    {"[[C", 317},
    {"[[D", 318},
    {"[[E", 319},
    // The linux console's keypad 5.
    {"[G", 332},
    // Shift+Tab.
    {"[Z", 271},
    // rxvt: Shift+arrows (the PC's plain arrow codes) and Ctrl+arrows.
    {"[a", 328},
    {"[b", 336},
    {"[c", 333},
    {"[d", 331},
    {"Oa", 397},
    {"Ob", 401},
    {"Oc", 372},
    {"Od", 371},
    // The keypad in application mode: digits, point, signs and Enter.
    {"Op", '0'},
    {"Oq", '1'},
    {"Or", '2'},
    {"Os", '3'},
    {"Ot", '4'},
    {"Ou", '5'},
    {"Ov", '6'},
    {"Ow", '7'},
    {"Ox", '8'},
    {"Oy", '9'},
    {"On", '.'},
    {"Ol", ','},
    {"Ok", '+'},
    {"Om", '-'},
    {"Oj", '*'},
    {"Oo", '/'},
    {"OX", '='},
    {"OM", 13},
};

constexpr int MODIFIER_SHIFT = 1;
constexpr int MODIFIER_ALT = 2;
constexpr int MODIFIER_CTRL = 4;
constexpr int FIRST_MODIFIED = 2; // m of Shift alone
constexpr int LAST_MODIFIED = 8;  // m of Ctrl+Alt+Shift

constexpr int MAX_SEQUENCES = 640;
static KeySequence sequences[MAX_SEQUENCES]; // the table, built once
static int sequence_count = 0;

// The PC code of the key with modifier parameter m (1 = none).
static int modified_code(const EditingKey& key, int m) {
    int held = m - 1;
    if (held & MODIFIER_CTRL) return key.ctrl;
    if (held & MODIFIER_ALT) return key.alt;
    if (held & MODIFIER_SHIFT) return key.shift;
    return key.plain;
}

// Appends ESC and the text as one sequence.
static void add_sequence(const char* after_esc, int code) {
    assert(sequence_count < MAX_SEQUENCES);
    if (sequence_count >= MAX_SEQUENCES) return;
    KeySequence& entry = sequences[sequence_count];
    size_t n = strlen(after_esc);
    assert(n + 2 <= sizeof entry.bytes);
    if (n + 2 > sizeof entry.bytes) return;
    entry.bytes[0] = '\x1b';
    memcpy(entry.bytes + 1, after_esc, n + 1);
    entry.code = code;
    sequence_count++;
}

// Fills the table from EDITING_KEYS and SINGLE_SEQUENCES.
static void build_sequences() {
    char text[16];
    for (const EditingKey& key : EDITING_KEYS) {
        if (key.letter != 0) {
            snprintf(text, sizeof text, "[%c", key.letter);
            add_sequence(text, key.plain);
            snprintf(text, sizeof text, "O%c", key.letter);
            add_sequence(text, key.plain);
            for (int m = FIRST_MODIFIED; m <= LAST_MODIFIED; m++) {
                snprintf(text, sizeof text, "[1;%d%c", m, key.letter);
                add_sequence(text, modified_code(key, m));
                snprintf(text, sizeof text, "O%d%c", m, key.letter);
                add_sequence(text, modified_code(key, m));
            }
        }
        for (int n : key.numbers) {
            if (n == 0) continue;
            snprintf(text, sizeof text, "[%d~", n);
            add_sequence(text, key.plain);
            for (int m = FIRST_MODIFIED; m <= LAST_MODIFIED; m++) {
                snprintf(text, sizeof text, "[%d;%d~", n, m);
                add_sequence(text, modified_code(key, m));
            }
            snprintf(text, sizeof text, "[%d$", n);
            add_sequence(text, modified_code(key, 1 + MODIFIER_SHIFT));
            snprintf(text, sizeof text, "[%d^", n);
            add_sequence(text, modified_code(key, 1 + MODIFIER_CTRL));
            snprintf(text, sizeof text, "[%d@", n);
            add_sequence(text, modified_code(key, 1 + MODIFIER_CTRL + MODIFIER_SHIFT));
        }
    }
    for (const SingleSequence& single : SINGLE_SEQUENCES) add_sequence(single.after_esc, single.code);
}

int terminal_sequence_count() {
    if (sequence_count == 0) build_sequences();
    return sequence_count;
}

const KeySequence& terminal_sequence(int index) {
    assert(index >= 0 && index < terminal_sequence_count());
    return sequences[index];
}

int terminal_sequence_code(const char* bytes) {
    int count = terminal_sequence_count();
    for (int i = 0; i < count; i++)
        if (strcmp(sequences[i].bytes, bytes) == 0) return sequences[i].code;
    return TERMINAL_KEY_NONE;
}

} // namespace kinfolio
