// Shared helpers for every test program: a clean virtual machine for each test,
// running a piece of the program against a key script, reading the virtual screen,
// temporary directories, and driving real programs in tmux for end-to-end tests.
//
// Typical use:
//     harness_reset();
//     FlowResult r = run_flow([] { some_dialogue(); }, {'Y', 13});
//     EXPECT_FALSE(r.keys_ran_out) << r.screen;
//     EXPECT_EQ(screen_text(3, 10, 5), "Hello");
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// harness.cpp: the virtual machine and flows.

// Opens the virtual console (blank screen, attribute 0x07, cursor at 0,0,
// underline shape), clears the key script, tones, the print-screen request, file
// faults, the free-space override and the quit flag; sets the clock to fixed
// values (ticks 0, seconds HARNESS_SECONDS, date HARNESS_YEAR-MONTH-DAY) and
// resets the memory budget to the default; installs the program's hooks
// (install_program_hooks). Leaves the critical-error handler as it is (the
// program installs its own).
void harness_reset();

namespace kinfolio {
struct Session;
}
// The program's session the test drives: a fresh one made by each
// harness_reset and handed to the program's hooks; a test gives it to the
// screens it runs.
kinfolio::Session& session();

constexpr int64_t HARNESS_SECONDS = 1700000000; // 14 Nov 2023 22:13:20 UTC
constexpr int HARNESS_YEAR = 2024;
constexpr int HARNESS_MONTH = 3;
constexpr int HARNESS_DAY = 15;

// What became of a flow.
struct FlowResult {
    bool exited = false;       // the flow ended through platform_exit
    int exit_code = -1;        // its code (when exited)
    bool keys_ran_out = false; // the flow waited for a key after the script ran out
    size_t keys_left = 0;      // keys of the script not read when the flow ended
    std::string screen;        // the screen when the flow ended (vconsole_dump)
};

// Pushes the keys onto the script, runs fn with the exit hook and the
// exhausted hook installed (both end fn at once by throwing a test-only
// exception), and reports how it ended. Never hangs: a flow that waits for a key
// after its script ran out comes back with keys_ran_out set. The hooks are
// removed again afterwards, and keys the flow did not read are dropped (after
// counting them in keys_left). Does not reset the machine: call harness_reset
// first.
FlowResult run_flow(const std::function<void()>& fn, const std::vector<int>& keys);

// As run_flow, and also keeps the screen as it stood before each key of the
// script was read (what the user saw when pressing it) in *screens. A test can
// so check a message or question on the way and still run the flow to its
// end, instead of abandoning it in the middle.
FlowResult run_flow_watching(const std::function<void()>& fn, const std::vector<int>& keys,
                             std::vector<std::string>* screens);
// Keys for the next flow that it gets only once it waits for a key with its
// script used up (each call adds one such stage, taken in order). Printing
// reads any key typed ahead (ESC cancels the output), so the keys after a
// print job are given this way. The stages left are dropped when the flow ends.
void flow_keys_after_wait(const std::vector<int>& keys);
// True when any of the screens holds the text.
bool any_screen_shows(const std::vector<std::string>& screens, const std::string& text);

// Screen conveniences over the virtual console.
std::string screen_row(int row);                    // the 80 characters of a row
std::string screen_text(int row, int col, int len); // part of a row
uint8_t screen_attr(int row, int col);
bool screen_contains(const std::string& text); // anywhere on one row
int screen_find_row(const std::string& text);  // first row holding it, or -1
// Rows with trailing blanks removed, joined by "\n" (handy for whole-screen checks).
std::string screen_trimmed();

// ---------------------------------------------------------------------------
// temp_dir.cpp: a fresh temporary directory, removed with everything in it
// when the TempDir goes away.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return dir; }  // no trailing "/"
    std::string file(const std::string& name) const; // path() + "/" + name
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const; // "" when missing
    bool exists(const std::string& name) const;
    void mkdir(const std::string& name) const;

    std::string dir;
};

// A fresh directory under $TMPDIR (or /tmp) whose name begins with prefix; the
// caller removes it.
std::string harness_make_temp_dir(const char* prefix);

// ---------------------------------------------------------------------------
// tmux.cpp: a program in a detached tmux session on its own server socket, for
// end-to-end tests. The server is killed when the Tmux goes away, and every
// process of the pane is waited for; one that does not leave after its
// terminal closed fails the test and is killed.
struct TmuxOptions {
    std::string term = "xterm-256color";                  // TERM inside the pane
    bool unset_term = false;                              // start the program with TERM unset
    std::vector<std::pair<std::string, std::string>> env; // more variables
    std::string cwd;                                      // working directory ("" = current)
    int cols = 80;
    int rows = 25;
    std::string stty; // stty arguments run first (e.g. "erase ^H")
};

struct Tmux {
    Tmux();
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Starts `command` (a shell command line) in the session. Its exit code is
    // kept for exit_code(); the pane stays until the server is killed.
    bool start(const std::string& command, const TmuxOptions& options = TmuxOptions());
    // tmux key names ("F1", "Up", "BTab", "M-p", "Escape", "Enter", "BSpace", "C-c" ...).
    void send_keys(const std::vector<std::string>& keys);
    // Literal text, sent as typed.
    void send_text(const std::string& text);
    // The pane as text, one line per row.
    std::string capture();
    // Polls the pane until `text` appears (true) or timeout_ms passes (false).
    bool wait_for(const std::string& text, int timeout_ms = 5000);
    // Polls until the pane no longer shows `text`.
    bool wait_gone(const std::string& text, int timeout_ms = 5000);
    // Waits for the program to end and gives its exit code; -1 on timeout.
    int exit_code(int timeout_ms = 5000);
    void resize(int cols, int rows);
    // A tmux format of the session's pane, e.g. "#{window_bell_flag}" (1 once
    // the program rang the bell), without the line end.
    std::string display(const std::string& format);
    // Runs `tmux -L <socket> <args>` and returns its standard output.
    std::string run(const std::string& args);

    std::string socket; // unique server socket name
    std::string work;   // private directory (exit-code file, wrapper script)
    bool started = false;
    int pane_session = 0; // the session of the pane's processes (its first process), 0 = unknown
    // How long the pane's processes may take to end once the server is gone:
    // they are meant to leave within a second, the rest is room for a loaded
    // machine and sanitizer builds.
    int leave_deadline_ms = 10000;
};

// The processes of a session that have not ended (zombies are left out), each
// with its command line.
std::vector<std::pair<int, std::string>> session_processes(int session);

// Quotes a text for /bin/sh.
std::string shell_quote(const std::string& text);

// Paths of the build: the kinfolio binary, the source tree and the build tree
// (where the test programs, e.g. keyecho, are built).
std::string kinfolio_binary();
std::string source_dir();
std::string build_dir();
