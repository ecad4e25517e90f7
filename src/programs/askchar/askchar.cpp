// askchar kind [prompt]: the batch prompt utility.
//
//   first character of kind   hint            keys accepted            exit code
//   "Y" or "y"                " Y/N" + 3 BS   Y or N, either case      1 Y, 0 N
//   a digit n (1 to 9)        "(1 to n): "    "1" up to n              the digit
//   a letter x                "(A to X): "    A up to X, either case   A = 1, B = 2 ...
//   none                      -               -                        0 at once
//
// The prompt, when given, is written first and unchanged. Refused keys ring
// the bell and leave the screen as it is. A first argument that no key could
// answer is refused with a message before anything is asked.

#include "programs/askchar/askchar.h"

#include <cassert>
#include <string>

#include "platform/platform.h"
#include "shell/shell.h"
#include "programs/console/tty.h"

namespace kinfolio {

constexpr int STDERR_HANDLE = 2;
constexpr int SHOWN_ARGUMENT_CHARS = 20; // of a refused argument, in its message

static int fold_upper(int key) {
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

bool askchar_parse(const char* kind, AskQuestion* question) {
    assert(kind != nullptr && question != nullptr);
    int first = (unsigned char)kind[0];
    if (first == 'Y' || first == 'y') {
        question->kind = ASK_YES_NO;
        question->last = 'N';
        return true;
    }
    if (first >= '1' && first <= '9') {
        // The count is the argument's numeric value; only one digit can be typed.
        if (kind[1] >= '0' && kind[1] <= '9') { return false; }
        question->kind = ASK_DIGIT;
        question->last = (char)first;
        return true;
    }
    int upper = fold_upper(first);
    if (upper >= 'A' && upper <= 'Z') {
        question->kind = ASK_LETTER;
        question->last = (char)upper;
        return true;
    }
    return false;
}

// Reads keys until one is accepted, ringing the bell on each other key; the
// key is returned folded to upper case where the question folds it, or
// TTY_NO_KEY when no key can come.
static int read_answer(const AskQuestion* question) {
    for (;;) {
        int key = tty_read_key();
        if (key == TTY_NO_KEY) { return TTY_NO_KEY; }
        switch (question->kind) {
            case ASK_YES_NO:
                key = fold_upper(key);
                if (key == 'Y' || key == 'N') { return key; }
                break;
            case ASK_DIGIT:
                if (key > '0' && key <= question->last) { return key; }
                break;
            case ASK_LETTER:
                key = fold_upper(key);
                if (key >= 'A' && key <= question->last) { return key; }
                break;
        }
        tty_bell();
    }
}

int askchar_ask(const AskQuestion* question) {
    assert(question != nullptr);
    if (question->kind == ASK_YES_NO) {
        tty_write(" Y/N\b\b\b"); // the cursor goes back to the Y
    } else {
        std::string hint = "(";
        hint += question->kind == ASK_DIGIT ? '1' : 'A';
        hint += " to ";
        hint += question->last;
        hint += "): ";
        tty_write(hint.c_str());
    }
    int key = read_answer(question);
    int code = ASKCHAR_NO_CHOICE;
    if (key != TTY_NO_KEY) {
        if (question->kind == ASK_YES_NO) {
            tty_write(key == 'Y' ? "Yes" : "No "); // over the Y/N of the hint
            code = key == 'Y' ? 1 : 0;
        } else {
            tty_put((uint8_t)key);
            code = question->kind == ASK_DIGIT ? key - '0' : key - 'A' + 1;
        }
    }
    tty_write("\r\n");
    return code;
}

// Tells the user on the error output why the first argument was refused,
// showing it with anything unprintable as "?".
static void report_bad_kind(const char* kind) {
    std::string shown;
    for (int i = 0; kind[i] != '\0' && i < SHOWN_ARGUMENT_CHARS; i++) {
        unsigned char ch = (unsigned char)kind[i];
        shown += ch >= 0x20 && ch < 0x7F ? (char)ch : '?';
    }
    std::string text = "askchar: \"" + shown +
                       "\" asks for no key that can be typed\n"
                       "usage: askchar kind [prompt]\n"
                       "  kind Y: yes or no (exit code 1 or 0)\n"
                       "  kind a digit n from 1 to 9: 1 to n (exit code the digit)\n"
                       "  kind a letter x: A to x (exit code 1 for A, 2 for B ...)\n";
    fs_write(STDERR_HANDLE, text.data(), text.size());
}

// The usage --help shows.
const char ASKCHAR_USAGE[] = "usage: askchar KIND [PROMPT]\n"
                             "       askchar --help | --version\n"
                             "\n"
                             "Shows PROMPT, waits for one permitted key and returns the choice as the exit\n"
                             "code, for shell scripts. The first character of KIND says which keys:\n"
                             "  Y            yes or no (exit code 1 for Y, 0 for N)\n"
                             "  a digit n    1 to n (exit code the digit)\n"
                             "  a letter x   A to x, either case (exit code 1 for A, 2 for B ...)\n"
                             "Without KIND the exit code is 0 at once; a KIND no key can answer is\n"
                             "refused with exit code 255. Keys come from the keyboard, or from standard\n"
                             "input when it is not a terminal.\n"
                             "\n"
                             "  -h, --help     show this text and exit\n"
                             "  -V, --version  show the version and exit\n"
                             "\n"
                             "See askchar(1).\n";

} // namespace kinfolio

using namespace kinfolio;

int main(int argc, char** argv) {
    if (argc < 2) { return 0; }
    int answered = answer_command_line_option("askchar", argv[1], ASKCHAR_USAGE);
    if (answered >= 0) { return answered; }
    AskQuestion question;
    if (!askchar_parse(argv[1], &question)) {
        report_bad_kind(argv[1]);
        return ASKCHAR_NO_CHOICE;
    }
    tty_open();
    if (argc >= 3) { tty_write_outside(argv[2]); }
    int code = askchar_ask(&question);
    tty_close();
    return code;
}
