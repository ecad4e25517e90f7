// The terminal backend in a real terminal: the keycodes program in tmux at
// 80 x 25, keys sent by name, the codes read back off the screen. Also the
// refusals (no terminal, no TERM, an unknown TERM), which must leave the tty as
// it was, the request to enlarge a small window, colours and glyphs, and the
// orderly quit on SIGHUP and SIGTERM, and the suite's guard against a process
// that outlives its terminal.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

std::string keycodes() {
    return shell_quote(build_dir() + "/keycodes");
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The codes the program has logged, in order ("key N: code C" lines).
std::vector<int> logged_codes(Tmux& tmux) {
    std::vector<int> codes;
    std::istringstream lines(tmux.capture());
    std::string line;
    while (std::getline(lines, line)) {
        size_t at = line.find(": code ");
        if (line.rfind("key ", 0) == 0 && at != std::string::npos)
            codes.push_back(std::stoi(line.substr(at + 7)));
    }
    return codes;
}

// A keycodes session: the program started, its heading on the screen.
struct Session {
    Tmux tmux;
    int sent = 0; // keys logged so far

    bool start(const std::string& term, const std::string& stty = "",
               const std::vector<std::pair<std::string, std::string>>& env = {{"LANG", "C.UTF-8"}},
               int cols = 80, int rows = 25) {
        TmuxOptions options;
        options.term = term;
        options.stty = stty;
        options.env = env;
        options.cols = cols;
        options.rows = rows;
        return tmux.start(keycodes(), options);
    }
    bool ready() { return tmux.wait_for("keycodes: press keys"); }
    // Sends keys that each log one code, and waits until all are logged.
    std::vector<int> press(const std::vector<std::string>& keys) {
        tmux.send_keys(keys);
        sent += static_cast<int>(keys.size());
        tmux.wait_for("key " + std::to_string(sent) + ": code ");
        std::vector<int> codes = logged_codes(tmux);
        if (codes.size() > keys.size())
            codes.erase(codes.begin(), codes.end() - static_cast<long>(keys.size()));
        return codes;
    }
};

class TerminalKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalKeys, ArriveAsPcKeyCodes) {
    Session s;
    ASSERT_TRUE(s.start(GetParam()));
    ASSERT_TRUE(s.ready()) << s.tmux.capture();
    // In groups that fit the 23 log lines.
    EXPECT_EQ(
        s.press({"F1", "F5", "F10", "Up", "Down", "Left", "Right", "PPage", "NPage", "IC", "DC", "BTab"}),
        (std::vector<int>{315, 319, 324, 328, 336, 331, 333, 329, 337, 338, 339, 271}))
        << s.tmux.capture();
    EXPECT_EQ(s.press({"M-p", "M-m", "M-d", "M-P", "Enter", "C-j", "Tab", "C-c", "C-Left", "a", "Z"}),
              (std::vector<int>{281, 306, 288, 281, 13, 13, 9, 3, 371, 'a', 'Z'}))
        << s.tmux.capture();
    // Ctrl+C was a key: the program is still reading, and ends on 'q'.
    s.tmux.send_keys({"q"});
    EXPECT_EQ(s.tmux.exit_code(), 0);
}

// tmux sends the editing keys and F1-F4 in its own forms (Home ESC [1~, F1
// ESC OP) whatever TERM says; xterm's description names Home ESC OH, the linux
// console's names F1 ESC [[A, vt100's names no Home at all. Every key arrives
// under every TERM, with its modifiers, and F12 still asks for a screen print.
TEST(TerminalKeys, EditingAndFunctionKeysArriveWhateverTermNamesThem) {
    for (const char* term : {"xterm", "xterm-256color", "screen", "tmux-256color", "linux", "vt100"}) {
        SCOPED_TRACE(term);
        Session s;
        ASSERT_TRUE(s.start(term));
        ASSERT_TRUE(s.ready()) << s.tmux.capture();
        EXPECT_EQ(s.press({"Home", "End", "IC", "DC", "PPage", "NPage", "Up", "Left", "BTab", "F1",
                           "F2",   "F3",  "F4", "F5", "F6",    "F7",    "F8", "F9",   "F10",  "F11"}),
                  (std::vector<int>{327, 335, 338, 339, 329, 337, 328, 331, 271, 315,
                                    316, 317, 318, 319, 320, 321, 322, 323, 324, 389}))
            << s.tmux.capture();
        EXPECT_EQ(s.press({"C-Left", "C-Home", "C-End", "C-PPage", "M-Up", "S-F1", "C-F2", "M-F3", "S-Home",
                           "M-p"}),
                  (std::vector<int>{371, 375, 373, 388, 408, 340, 351, 362, 327, 281}))
            << s.tmux.capture();
        EXPECT_EQ(s.press({"Escape"}), std::vector<int>{27}) << s.tmux.capture();
        s.tmux.send_keys({"F12"});
        EXPECT_TRUE(s.tmux.wait_for("print request")) << s.tmux.capture();
    }
}

// Sends the bytes (hex, as "1b 5b 41") in one write.
void send_bytes(Tmux& tmux, const std::string& hex) {
    tmux.run("send-keys -t kf -H " + hex);
}

// Forms tmux itself never sends, as other terminals do, and typed text as
// bytes: the code page's letters arrive as its bytes, a character it lacks
// and every broken piece of UTF-8 as the refusal code 256, and the key after
// a broken piece is never lost.
TEST(TerminalKeys, OtherTerminalsFormsAndTypedTextAsBytes) {
    const struct {
        const char* name;
        const char* lang;
        std::vector<std::string> writes; // each one write of bytes
        std::vector<int> expected;
    } cases[] = {
        {"linux console F1 F5 and keypad 5",
         "C.UTF-8",
         {"1b 5b 5b 41", "1b 5b 5b 45", "1b 5b 47"},
         {315, 319, 332}},
        {"rxvt Home End Ctrl+Insert Ctrl+Left",
         "C.UTF-8",
         {"1b 5b 37 7e", "1b 5b 38 7e", "1b 5b 32 5e", "1b 4f 64"},
         {327, 335, 402, 371}},
        // The keypad's corners are named by xterm's description (Oy the upper
        // right, Page Up); its digits in between are not.
        {"xterm Home in both modes, the keypad in application mode",
         "C.UTF-8",
         {"1b 4f 48", "1b 5b 48", "1b 4f 70", "1b 4f 74", "1b 4f 79", "1b 4f 4d"},
         {327, 327, '0', '4', 329, 13}},
        {"an unknown sequence is dropped whole, Alt+O stays",
         "C.UTF-8",
         {"1b 4f", "1b 5b 31 3b 39 41 79"},
         {280, 'y'}},
        {"letters as UTF-8",
         "C.UTF-8",
         {"4d c3 bc", "c3 ab c3 85 c3 b1 e2 94 80"},
         {'M', 0x81, 0x89, 0x8F, 0xA4, 0xC4}},
        {"characters the code page lacks", "C.UTF-8", {"e4 b8 ad", "c5 93 78"}, {256, 256, 'x'}},
        {"broken UTF-8 in one write with the keys after it",
         "C.UTF-8",
         {"c3 78 c0 af 79 ed a0 80 7a c3 1b 5b 41 ff 77"},
         {256, 'x', 256, 256, 'y', 256, 256, 256, 'z', 256, 328, 256, 'w'}},
        {"an ASCII locale reads UTF-8", "C", {"c3 bc", "fc 78"}, {0x81, 256, 'x'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ASSERT_TRUE(s.start("xterm-256color", "", {{"LANG", c.lang}, {"LC_ALL", c.lang}}));
        ASSERT_TRUE(s.ready()) << s.tmux.capture();
        for (const std::string& write : c.writes) send_bytes(s.tmux, write);
        send_bytes(s.tmux, "7e"); // ~: the last code
        ASSERT_TRUE(s.tmux.wait_for(": code 126")) << s.tmux.capture();
        std::vector<int> codes = logged_codes(s.tmux);
        codes.pop_back();
        EXPECT_EQ(codes, c.expected) << s.tmux.capture();
    }
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalKeys, ::testing::Values("xterm-256color", "tmux-256color"));

TEST(TerminalEscape, AloneArrivesAtOnceAndStaysApartFromTheNextKey) {
    Session s;
    ASSERT_TRUE(s.start("xterm-256color"));
    ASSERT_TRUE(s.ready()) << s.tmux.capture();
    EXPECT_EQ(s.press({"Escape"}), std::vector<int>{27}) << s.tmux.capture();
    EXPECT_EQ(s.press({"x"}), std::vector<int>{'x'}) << s.tmux.capture();
}

TEST(TerminalBackspace, IsEightAndTheOtherByteIsCtrlBackspace) {
    // tmux sends ^? for BSpace and ^H for C-h, as most terminals do for
    // Backspace and Ctrl+Backspace.
    const struct {
        const char* stty;
        int bspace;
        int ctrl_h;
    } cases[] = {
        {"erase ^?", 8, 127},
        {"erase ^H", 8, 8}, // ^H is Backspace itself: Ctrl+Backspace cannot be told apart
    };
    for (const auto& c : cases) {
        Session s;
        ASSERT_TRUE(s.start("xterm-256color", c.stty));
        ASSERT_TRUE(s.ready()) << s.tmux.capture();
        EXPECT_EQ(s.press({"BSpace", "C-h"}), (std::vector<int>{c.bspace, c.ctrl_h})) << c.stty;
    }
}

// The program logs the request after the poll that took F12 found no more keys,
// so the line appears only if waiting for a key sends what was drawn.
TEST(TerminalPrintKey, F12RaisesThePrintRequestInsteadOfAKey) {
    Session s;
    ASSERT_TRUE(s.start("xterm-256color"));
    ASSERT_TRUE(s.ready()) << s.tmux.capture();
    s.tmux.send_keys({"F12"});
    EXPECT_TRUE(s.tmux.wait_for("print request")) << s.tmux.capture();
    EXPECT_EQ(s.press({"b"}), std::vector<int>{'b'});
    EXPECT_EQ(logged_codes(s.tmux), std::vector<int>{'b'}); // F12 itself logged no code
}

TEST(TerminalRefusal, GivesAOneLineReasonAndLeavesTheTtyAsItWas) {
    const struct {
        const char* name;
        bool unset_term;
        const char* term;
        const char* redirect;
        const char* reason;
    } cases[] = {
        {"TERM unset", true, "", "", "TERM is not set"},
        {"TERM unknown", false, "nonexistent-terminal", "", "\"nonexistent-terminal\""},
        {"stdin not a tty", false, "xterm-256color", "< /dev/null", "standard input is not a terminal"},
        {"TERM cannot address", false, "dumb", "", "cannot place the cursor"},
    };
    for (const auto& c : cases) {
        Tmux tmux;
        TmuxOptions options;
        options.unset_term = c.unset_term;
        options.term = c.term;
        std::string err = tmux.work + "/err", before = tmux.work + "/before", after = tmux.work + "/after";
        std::string command = "( stty -g > " + shell_quote(before) + "; " + keycodes() + " " + c.redirect +
                              " 2> " + shell_quote(err) + "; rc=$?; stty -g > " + shell_quote(after) +
                              "; exit $rc )";
        ASSERT_TRUE(tmux.start(command, options)) << c.name;
        EXPECT_EQ(tmux.exit_code(), 1) << c.name;
        std::string reason = read_file(err);
        EXPECT_EQ(reason.rfind("keycodes: ", 0), 0u) << c.name << ": " << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        ASSERT_FALSE(reason.empty());
        EXPECT_EQ(reason.find('\n'), reason.size() - 1) << c.name << ": one line";
        EXPECT_FALSE(read_file(before).empty());
        EXPECT_EQ(read_file(before), read_file(after)) << c.name;
    }
}

TEST(TerminalSize, ASmallWindowAsksToBeEnlargedAndTheScreenComesBack) {
    Session s;
    ASSERT_TRUE(s.start("xterm-256color", "", {{"LANG", "C.UTF-8"}}, 60, 20));
    ASSERT_TRUE(s.tmux.wait_for("Please enlarge this terminal to at least 80 x 25")) << s.tmux.capture();
    s.tmux.send_keys({"x"}); // not taken while the screen cannot be seen
    s.tmux.resize(80, 25);
    ASSERT_TRUE(s.ready()) << s.tmux.capture();
    EXPECT_EQ(s.press({"y"}), std::vector<int>{'y'});
    EXPECT_EQ(logged_codes(s.tmux), std::vector<int>{'y'}) << s.tmux.capture();

    s.tmux.resize(79, 25);
    ASSERT_TRUE(s.tmux.wait_for("(it is 79 x 25 now)")) << s.tmux.capture();
    s.tmux.resize(90, 30);
    ASSERT_TRUE(s.ready()) << s.tmux.capture();
    EXPECT_TRUE(s.tmux.wait_for("key 1: code 121")) << s.tmux.capture(); // drawn again
    EXPECT_EQ(s.tmux.capture().find("Please enlarge"), std::string::npos);
}

TEST(TerminalDrawing, ShowsColoursAndGlyphsForEachKindOfTerminal) {
    const struct {
        const char* name;
        const char* term;
        const char* lang;
        const char* expected; // in row 1 of capture-pane -e
    } cases[] = {
        // White on blue as bright white (16 colours), glyphs as Unicode.
        {"16 colours", "xterm-256color", "C.UTF-8", "\x1b[97m\x1b[44m╔═╗ ↑↓→← éß"},
        // 8 colours: bright as bold.
        {"8 colours", "xterm", "C.UTF-8", "\x1b[1m\x1b[44m╔═╗"},
        // No colours: the monochrome adapter, 0x70 as reverse.
        {"monochrome", "vt100", "C.UTF-8", "\x1b[7mREV"},
        // No UTF-8: the terminal's line-drawing set.
        {"line drawing", "xterm-256color", "C", "\x0elqk\x0f"},
    };
    for (const auto& c : cases) {
        Session s;
        ASSERT_TRUE(s.start(c.term, "", {{"LANG", c.lang}, {"LC_ALL", c.lang}})) << c.name;
        ASSERT_TRUE(s.ready()) << c.name << "\n" << s.tmux.capture();
        std::string row;
        for (int waited = 0; waited < 5000 && row.find(c.expected) == std::string::npos; waited += 50) {
            std::istringstream lines(s.tmux.run("capture-pane -e -p -t kf"));
            std::getline(lines, row);
            std::getline(lines, row);
            if (row.find(c.expected) == std::string::npos) usleep(50000);
        }
        EXPECT_NE(row.find(c.expected), std::string::npos) << c.name << ": " << row;
    }
}

TEST(TerminalQuit, HangupAndTerminateEndTheProgramThroughItsExitPath) {
    for (const char* signal_name : {"TERM", "HUP"}) {
        Tmux tmux;
        std::string pid = tmux.work + "/pid", before = tmux.work + "/before", after = tmux.work + "/after";
        std::string command = "( stty -g > " + shell_quote(before) + "; sh -c 'echo $$ > " +
                              shell_quote(pid) + "; exec " + keycodes() + "'; rc=$?; stty -g > " +
                              shell_quote(after) + "; exit $rc )";
        TmuxOptions options;
        options.env = {{"LANG", "C.UTF-8"}};
        ASSERT_TRUE(tmux.start(command, options));
        ASSERT_TRUE(tmux.wait_for("keycodes: press keys")) << tmux.capture();
        std::string id = read_file(pid);
        ASSERT_FALSE(id.empty());
        std::string kill = std::string("kill -") + signal_name + " " + id;
        ASSERT_EQ(system(kill.c_str()), 0);
        EXPECT_EQ(tmux.exit_code(), 2) << signal_name; // the quit path, not death by signal
        EXPECT_EQ(read_file(before), read_file(after)) << signal_name << ": tty restored";
    }
}

// A process that does not leave when its terminal closes (here a shell and its
// command that ignore the hang-up) fails the test that started it, and is
// killed rather than left running.
TEST(TerminalQuit, AProcessThatOutlivesItsTerminalFailsTheTestAndIsKilled) {
    auto tmux = std::make_unique<Tmux>();
    tmux->leave_deadline_ms = 300;
    ASSERT_TRUE(tmux->start("trap '' HUP; sleep 60; sleep 60"));
    int session = tmux->pane_session;
    ASSERT_GT(session, 0);
    for (int waited = 0; waited < 5000 && session_processes(session).size() < 2; waited += 20) usleep(20000);
    ASSERT_EQ(session_processes(session).size(), 2u) << "the shell and its sleep";
    EXPECT_NONFATAL_FAILURE(tmux.reset(), "after its terminal closed, killed");
    bool gone = false;
    for (int waited = 0; waited < 5000 && !gone; waited += 20) {
        gone = session_processes(session).empty();
        if (!gone) usleep(20000);
    }
    EXPECT_TRUE(gone);
}

} // namespace
