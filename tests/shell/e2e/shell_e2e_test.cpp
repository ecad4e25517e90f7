// The built program in a real terminal (tmux at 80 x 25): a new user's first
// run, help, the hot keys of the main menu, and the ways a start can go wrong.

#include <unistd.h>
#include <algorithm>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/types.h>

#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

// The piece is a string, not a char, because a box-drawing character takes several bytes in UTF-8.
// A count of zero or less gives an empty string.
std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// A row of the framed base window as the terminal shows it.
std::string framed(int col, const std::string& text, int text_cells) {
    // Columns count from 1 just inside the left border, and the borders plus 78 cells make the 80
    // of the terminal. The caller passes the width in cells because text.size() counts bytes,
    // three for each box character. For column 17 and 47 cells this gives 16 blanks, the text and
    // 15 blanks. Column - 1 plus text_cells must not exceed 78: a negative count would turn into a
    // huge string length.
    return "║" + std::string(col - 1, ' ') + text + std::string(78 - (col - 1) - text_cells, ' ') + "║";
}

std::string program() {
    return shell_quote(kinfolio_binary());
}

// Names of the files in a directory.
std::vector<std::string> files_in(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    return names;
}

// Each test gets its own fixture object, so its own directory and terminal. Nothing is started
// here: a test calls start(), or fills TmuxOptions itself when it needs another size or
// environment.
class FirstRun : public ::testing::Test {
protected:
    // args is joined to the program name as it stands, so a caller has to begin it with a blank.
    bool start(const std::string& args = "") {
        TmuxOptions options;
        options.cwd = dir.path();
        // The expected rows hold box-drawing characters, so the program runs under a UTF-8 locale.
        options.env.push_back({"LANG", "C.UTF-8"});
        return tmux.start(program() + args, options);
    }
    // Members are destroyed in reverse order, so the terminal object goes before the directory the
    // program works in.
    TempDir dir;
    Tmux tmux;
};

TEST_F(FirstRun, TitleScreenPromptLinesRefusedKeyAndEsc) {
    ASSERT_TRUE(start());
    // This text stands on the bottom row.
    ASSERT_TRUE(tmux.wait_for("F5 - Utilities")) << tmux.capture();
    std::vector<std::string> rows = e2e_rows(tmux);

    const std::string box_top = "╔═══╗", box_bottom = "╚═══╝";
    // The first box has no left neighbour, so K is written by hand. It takes 4 cells, the seven
    // other letters 6 each and the closing border 1: 4 + 42 + 1 = 47, the width given to framed()
    // below.
    std::string letters = "║ K ";
    for (char c : std::string("INFOLIO")) letters += std::string("╠═╣ ") + c + " ";
    letters += "║";

    EXPECT_EQ(rows[0], "╔═F1 - HELP" + repeated("═", 47) + " ESC - Exit Program ═╗");
    EXPECT_EQ(rows[1], framed(1, "", 0));
    // Seven boxes with a blank after them and one without: 7 * 6 + 5 = 47 cells.
    EXPECT_EQ(rows[3], framed(17, repeated(box_top + " ", 7) + box_top, 47));
    EXPECT_EQ(rows[4], framed(17, letters, 47));
    EXPECT_EQ(rows[5], framed(17, repeated(box_bottom + " ", 7) + box_bottom, 47));
    EXPECT_EQ(rows[7], framed(12, "FAMILY RELATIONSHIP DATA BASE, Ver. 1.07, File Ver 1.1/1.2", 58));
    EXPECT_EQ(rows[9], framed(23, "Written by the KINFOLIO developers", 34));
    EXPECT_EQ(rows[10], framed(20, "Distributed as free software", 28));
    EXPECT_EQ(rows[12], framed(1, " " + std::string(76, '-'), 77));
    EXPECT_EQ(rows[23], framed(1, "", 0));
    EXPECT_EQ(rows[24], "╚" + repeated("═", 9) +
                            "F2 - Get Card   F3 - Reports   F4 - Files   F5 - Utilities" + repeated("═", 11) +
                            "╝");

    // A key the menu does not know rings the bell and leaves the screen as it was.
    EXPECT_EQ(tmux.display("#{window_bell_flag}"), "0");
    tmux.send_text("x");
    tmux.send_keys({"F9"});
    // The wait is meant to run out: it gives the program time to react to both keys before the
    // rows are compared.
    EXPECT_FALSE(tmux.wait_gone("F5 - Utilities", 500));
    EXPECT_EQ(e2e_rows(tmux), rows);
    EXPECT_EQ(tmux.display("#{window_bell_flag}"), "1");

    tmux.send_keys({"Escape"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
    // The directory was empty at the start, so a file found here would have been made by a run
    // that only looked at the menu.
    EXPECT_TRUE(files_in(dir).empty());
}

TEST_F(FirstRun, F1ShowsTheMainTopicAndEscClosesIt) {
    // The same words stand before the first header and under the next one, so a single search
    // shows that the viewer neither starts early nor runs on.
    dir.write("kinfolio.hlp", "not shown\n.main\nThe main menu opens the others.\n.other\nnot shown\n");
    ASSERT_TRUE(start());
    ASSERT_TRUE(tmux.wait_for("F5 - Utilities")) << tmux.capture();
    tmux.send_keys({"F1"});
    ASSERT_TRUE(tmux.wait_for("The main menu opens the others.")) << tmux.capture();
    std::vector<std::string> rows = e2e_rows(tmux);
    // The topic has one line: the frame is on row 3, the text on row 4 and the End line on row 5.
    EXPECT_NE(rows[3].find("┌─HELP"), std::string::npos) << tmux.capture();
    EXPECT_NE(rows[5].find("═══ End - PRESS ANY KEY ═══"), std::string::npos) << tmux.capture();
    EXPECT_EQ(tmux.capture().find("not shown"), std::string::npos);

    // The first ESC only closes the help window; the second one, at the main menu, leaves the
    // program.
    tmux.send_keys({"Escape"});
    ASSERT_TRUE(tmux.wait_gone("The main menu opens the others.")) << tmux.capture();
    EXPECT_TRUE(tmux.wait_for("Distributed as free software"));
    tmux.send_keys({"Escape"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
}

TEST_F(FirstRun, AltMAndAltDShowTheirMessageBoxes) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(tmux.wait_for("F5 - Utilities")) << tmux.capture();
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {{"M-m", "Memory Available "}, {"M-d", "Space left on disk: "}};
    for (const Case& c : cases) {
        tmux.send_keys({c.key});
        ASSERT_TRUE(tmux.wait_for(c.text)) << c.key << "\n" << tmux.capture();
        EXPECT_TRUE(tmux.wait_for("--Press any key to continue--"));
        tmux.send_text(" ");
        // The box must be gone before the next key is sent, or that key could be taken as the one
        // that closes it.
        ASSERT_TRUE(tmux.wait_gone(c.text)) << c.key << "\n" << tmux.capture();
        EXPECT_TRUE(tmux.wait_for("Distributed as free software"));
    }
    tmux.send_keys({"Escape"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
}

// F12 prints the screen at once (not only after the next key), here on a
// printer port that is a spool file.
TEST_F(FirstRun, F12PrintsTheScreenAtOnce) {
    // The spool file gets a directory of its own, apart from the one the program works in.
    TempDir spool_dir;
    TmuxOptions options;
    options.cwd = dir.path();
    options.env.push_back({"LANG", "C.UTF-8"});
    options.env.push_back({"KINFOLIO_LPT1", spool_dir.file("lpt1.txt")});
    ASSERT_TRUE(tmux.start(program(), options));
    ASSERT_TRUE(tmux.wait_for("F5 - Utilities")) << tmux.capture();
    tmux.send_keys({"F12"});
    std::string printed;
    // Polls for up to 100 * 50 ms = 5 seconds and stops early once 25 line ends, one per screen
    // row, have arrived. No other key is sent meanwhile, since it could set off a print that had
    // been held back.
    for (int i = 0; i < 100 && std::count(printed.begin(), printed.end(), '\n') < 25; i++) {
        usleep(50 * 1000);
        printed = spool_dir.read("lpt1.txt");
    }
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 25) << printed;
    EXPECT_NE(printed.find("FAMILY RELATIONSHIP DATA BASE"), std::string::npos) << printed;
    tmux.send_keys({"Escape"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
}

TEST_F(FirstRun, SmallTerminalWaitsThenDrawsAfterResize) {
    TmuxOptions options;
    options.cwd = dir.path();
    options.env.push_back({"LANG", "C.UTF-8"});
    options.cols = 60;
    options.rows = 20;
    ASSERT_TRUE(tmux.start(program(), options));
    // Only the width is looked for in the waiting message, so its wording may change.
    ASSERT_TRUE(tmux.wait_for("80")) << tmux.capture();
    EXPECT_EQ(tmux.capture().find("F5 - Utilities"), std::string::npos) << tmux.capture();
    // No key follows the resize: the program has to notice the new size by itself.
    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.wait_for("F5 - Utilities")) << tmux.capture();
    tmux.send_keys({"Escape"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
}

// The terminal window closed (SIGHUP) or a shutdown (SIGTERM): the program
// leaves through its orderly exit with code 0 and puts the terminal back.
TEST(Signals, HangupAndTerminateEndTheProgramOrderly) {
    for (int signal_number : {SIGHUP, SIGTERM}) {
        TempDir dir;
        Tmux tmux;
        TmuxOptions options;
        options.cwd = dir.path();
        options.env.push_back({"LANG", "C.UTF-8"});
        // Kept outside dir, which must still be empty at the end.
        std::string pid_file = tmux.work + "/pid";
        // The shell writes its own process id and then exec puts the program in its place under
        // the same id, so the signal reaches the program and not a parent shell. The path is
        // quoted for this inner shell, and the whole command once more for the outer one.
        std::string command = "echo $$ > " + shell_quote(pid_file) + "; exec " + program();
        ASSERT_TRUE(tmux.start("sh -c " + shell_quote(command), options));
        // The screen can appear only after the exec, so by now the id has been written.
        ASSERT_TRUE(tmux.wait_for("F5 - Utilities")) << tmux.capture();
        std::ifstream in(pid_file);
        pid_t pid = 0;
        ASSERT_TRUE(in >> pid) << signal_number;
        // kill() with 0 or a negative number would signal a whole process group, with 0 the test's
        // own.
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, signal_number), 0);
        // Both signals end a process by default, so exit code 0 shows that the program handled
        // them.
        EXPECT_EQ(tmux.exit_code(), 0) << signal_number << "\n" << tmux.capture();
        EXPECT_TRUE(tmux.wait_gone("F5 - Utilities")) << tmux.capture();
        EXPECT_TRUE(files_in(dir).empty()) << signal_number;
    }
}

// Starts that cannot go on: a clear message on standard error, exit code 1,
// and a shell that still works afterwards.
TEST(BadStart, RefusedWithAMessageAndExitCodeOne) {
    // One refused start per row. The name of 44 letters is one over the limit that its message
    // states.
    struct Case {
        const char* what;
        std::string command;
        bool unset_term;
        std::string term;
        const char* message; // a piece of what the program says
    } cases[] = {
        {"TERM unset", program(), true, "xterm-256color", "TERM"},
        {"TERM unknown", program(), false, "no-such-terminal-kind", "no-such-terminal-kind"},
        {"stdin not a terminal", program() + " </dev/null", false, "xterm-256color", "terminal"},
        {"name too long", program() + " " + std::string(44, 'N'), false, "xterm-256color",
         "longer than 43 characters"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Tmux tmux;
        TmuxOptions options;
        options.cwd = dir.path();
        options.unset_term = c.unset_term;
        options.term = c.term;
        options.env.push_back({"LANG", "C.UTF-8"});
        // The shell runs the echo once the program has ended, so the marker shows both that the
        // shell still works and, through $?, the exit code.
        ASSERT_TRUE(tmux.start(c.command + "; echo \"SHELL-OK $?\"", options)) << c.what;
        ASSERT_TRUE(tmux.wait_for("SHELL-OK")) << c.what << "\n" << tmux.capture();
        std::string pane = tmux.capture();
        EXPECT_NE(pane.find("SHELL-OK 1"), std::string::npos) << c.what << "\n" << pane;
        EXPECT_NE(pane.find("kinfolio: "), std::string::npos) << c.what << "\n" << pane;
        EXPECT_NE(pane.find(c.message), std::string::npos) << c.what << "\n" << pane;
        // The refusal has to come before the title screen is drawn.
        EXPECT_EQ(pane.find("F1 - HELP"), std::string::npos) << c.what << "\n" << pane;
        EXPECT_TRUE(files_in(dir).empty()) << c.what;
    }
}

} // namespace
