// askchar as a batch file runs it: the prompt and hint, the keys it takes and
// refuses, the echo, and the exit code that carries the choice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e_keys.h"
#include "support/harness.h"
#include "tools/tool_run.h"

namespace {

// Every argument is quoted by itself, so an empty kind, a "#" or a prompt with blanks reaches
// askchar as exactly one argument. An empty list gives the bare program name.
std::string askchar_line(const std::vector<std::string>& args) {
    std::string command = tool_command("askchar");
    for (const std::string& arg : args) command += " " + shell_quote(arg);
    return command;
}

// One question put to a fresh askchar. The exit code is the digit itself, the letter's place in
// the alphabet (b gives 2, n gives 14), or 1 for yes and 0 for no.
struct AskCase {
    const char* name;
    std::vector<std::string> args;
    std::string asking;               // row 0 while the question waits
    // Counted from 0. A range waits one blank after its hint: "(1 to 3):" fills columns 0 to 8, so
    // the cursor is at 10. Yes or no waits on the Y itself, since the answer overwrites "Y/N".
    int cursor_col;                   // where the cursor waits on row 0
    std::vector<std::string> refused; // tmux key names
    std::string answer;
    int exit_code;
    // Yes or no replaces the hint with a word, while a range keeps its hint and adds the key, a
    // letter in upper case.
    std::string answered; // row 0 afterwards
};

TEST(AskcharTest, TakesOnlyPermittedKeysAndEndsWithTheChoice) {
    const AskCase cases[] = {
        {"yes or no with a prompt",
         {"y", "Continue?"},
         "Continue? Y/N",
         10,
         {"x", "Enter", "F2"},
         "n",
         0,
         "Continue? No"},
        {"yes or no, upper case, no prompt", {"Y"}, " Y/N", 1, {"a", "1"}, "y", 1, " Yes"},
        {"digits up to 3", {"3"}, "(1 to 3):", 10, {"0", "4", "a", "Escape"}, "3", 3, "(1 to 3): 3"},
        {"digits up to 9", {"9", "Disk "}, "Disk (1 to 9):", 15, {"0", "-"}, "9", 9, "Disk (1 to 9): 9"},
        {"letters up to c, either case",
         {"c", "Drive? "},
         "Drive? (A to C):",
         17,
         {"d", "1", "z", "D"},
         "b",
         2,
         "Drive? (A to C): B"},
        {"letters up to C", {"C"}, "(A to C):", 10, {}, "c", 3, "(A to C): C"},
        {"a prompt of more than one word",
         {"n", "Which one, A to N? "},
         "Which one, A to N? (A to N):",
         29,
         {"o"},
         "N",
         14,
         "Which one, A to N? (A to N): N"},
    };
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Tmux tmux;
        ASSERT_TRUE(tool_start(tmux, dir, askchar_line(c.args)));
        // The program starts on its own time, so the rows and cursor mean nothing until the hint
        // is there.
        ASSERT_TRUE(e2e_wait(tmux, c.asking));
        std::vector<std::string> asking = e2e_rows(tmux);
        EXPECT_EQ(asking[0], c.asking);
        EXPECT_EQ(tool_cursor(tmux), std::to_string(c.cursor_col) + ",0");
        // The bell is awaited first because it shows that refusal has begun. After that the whole
        // screen and the cursor must be as before, and -1 in place of an exit code means the
        // question is still open.
        if (!c.refused.empty()) {
            tmux.send_keys(c.refused);
            EXPECT_TRUE(tool_wait_bell(tmux));
            EXPECT_EQ(e2e_rows(tmux), asking);
            EXPECT_EQ(tool_cursor(tmux), std::to_string(c.cursor_col) + ",0");
            EXPECT_EQ(tmux.exit_code(200), -1) << "a refused key ended the question";
        }
        tmux.send_keys({c.answer});
        // Checking the exit code before reading the rows makes them the screen the finished
        // program left.
        ASSERT_EQ(tmux.exit_code(), c.exit_code) << tmux.capture();
        std::vector<std::string> rows = e2e_rows(tmux);
        EXPECT_EQ(rows[0], c.answered);
        EXPECT_EQ(rows[1], "");
    }
}

TEST(AskcharTest, WithoutArgumentsEndsAtOnceWithZero) {
    TempDir dir;
    Tmux tmux;
    ASSERT_TRUE(tool_start(tmux, dir, askchar_line({})));
    EXPECT_EQ(tmux.exit_code(), 0);
    // Not even a hint or a usage message may appear on the 25 rows of the pane.
    EXPECT_EQ(e2e_rows(tmux), std::vector<std::string>(25, ""));
}

// The kinds are a digit below the range, two characters, a sign, nothing, and a letter outside
// ASCII that is two bytes in UTF-8. The prompt must not appear, so the kind has to be checked
// before anything is asked.
TEST(AskcharTest, KindNoKeyCanAnswerIsRefusedWithAMessage) {
    for (const char* kind : {"0", "12", "#", "", "\xC3\xA9"}) {
        SCOPED_TRACE(kind);
        TempDir dir;
        Tmux tmux;
        ASSERT_TRUE(tool_start(tmux, dir, askchar_line({kind, "Prompt?"})));
        EXPECT_EQ(tmux.exit_code(), 255);
        std::string shown = tmux.capture();
        EXPECT_NE(shown.find("asks for no key that can be typed"), std::string::npos) << shown;
        EXPECT_NE(shown.find("usage: askchar kind [prompt]"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Prompt?"), std::string::npos) << shown;
    }
}

// Input that ends without a permitted key gives 255, which no choice can give, as letters stop at
// 26. In "xb" the x is refused and b then answers with 2.
TEST(AskcharTest, AnswersComeFromAPipeOrNotAtAll) {
    struct Case {
        const char* name;
        std::string command;
        std::vector<std::string> keys; // typed once the hint shows
        int exit_code;
        std::string answered; // row 0 afterwards
    };
    const Case cases[] = {
        {"from a pipe, after a refused key",
         "printf xb | " + askchar_line({"c", "Pick "}),
         {},
         2,
         "Pick (A to C): B"},
        {"a pipe that ends first", "printf x | " + askchar_line({"y"}), {}, 255, " Y/N"},
        {"Ctrl+C on the terminal", askchar_line({"y", "Go?"}), {"C-c"}, 255, "Go? Y/N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Tmux tmux;
        ASSERT_TRUE(tool_start(tmux, dir, c.command));
        if (!c.keys.empty()) {
            // Ctrl+C has to meet a waiting question, not a program still starting. The text
            // awaited is the yes or no hint, so a typed case with a range would need another one.
            ASSERT_TRUE(e2e_wait(tmux, "Y/N"));
            tmux.send_keys(c.keys);
        }
        ASSERT_EQ(tmux.exit_code(), c.exit_code) << tmux.capture();
        EXPECT_EQ(e2e_rows(tmux)[0], c.answered);
    }
}

} // namespace
