// askchar: a one-key question for batch files. It writes an optional prompt
// and a hint, waits for a permitted key, echoes the answer and ends with an
// exit code that encodes the choice.
#pragma once

namespace kinfolio {

// ---------------------------------------------------------------------------
// askchar.cpp

// What the first argument asks for.
enum AskKind {
    ASK_YES_NO, // "Y" or "y": Y or N, exit code 1 or 0
    ASK_DIGIT,  // a digit n from 1 to 9: "1" to n, exit code the digit
    ASK_LETTER  // a letter x: A to x in either case, exit code A = 1 ...
};

struct AskQuestion {
    AskKind kind;
    char last; // the last key accepted: '1' .. '9' or 'A' .. 'Z' (upper case)
};

// Exit code when no choice could be made: the first argument asks for no key
// that can be typed, the input ended, or the question was interrupted (Ctrl+C,
// the terminal closed).
constexpr int ASKCHAR_NO_CHOICE = 255;

// Reads the first argument into *question. False when it asks for nothing a
// key can answer: an empty text, "0", a number of several digits, or any
// character but Y, a digit or a letter.
bool askchar_parse(const char* kind, AskQuestion* question);

// Asks the question on the open console (the hint, the keys, the echo and the
// line end) and returns the exit code of the choice.
int askchar_ask(const AskQuestion* question);

} // namespace kinfolio
