// The program in tmux, driven step by step: every step sends its keys and then
// polls the pane for the screen it should bring, so a run never depends on how
// fast the program answers and never sleeps blindly.

#include "support/e2e_keys.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Pause between two looks at the pane. The loops below add it up instead of reading a clock, so
// the time the looks themselves take is not counted and a timeout is the least a failing wait
// lasts.
constexpr int POLL_MS = 40;

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

::testing::AssertionResult failed(Tmux& tmux, const std::string& what) {
    // The pane is captured afresh here, so the picture in the message can be a little newer than
    // the last look that failed.
    return ::testing::AssertionFailure() << what << "\n" << tmux.capture();
}

} // namespace

std::string e2e_inside_frame(const std::string& row) {
    // The bar takes three bytes in UTF-8, which is why the cut below steps over bar.size() bytes
    // and not one. Bars between the outermost two stay in the text, and a row with fewer than two
    // bars gives "".
    const std::string bar = "│";
    size_t first = row.find(bar);
    size_t last = row.rfind(bar);
    if (first == std::string::npos || last == first) return "";
    std::string text = row.substr(first + bar.size(), last - first - bar.size());
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string e2e_list_entry(const std::string& name, int number, const std::string& status) {
    std::string entry = " " + name;
    // The leading space counts towards the 36: " Smith,John" is 11 long and gets 25 blanks. A
    // longer name is not cut but pushes the rest to the right. With a name and number that fit,
    // the status starts at offset 36 + 5 + 2 = 43.
    entry.resize(std::max<size_t>(entry.size(), 36), ' ');
    std::string digits = std::to_string(number);
    digits.resize(std::max<size_t>(digits.size(), 5), ' ');
    return entry + digits + "  " + status;
}

std::string e2e_pid_file(const Tmux& tmux) {
    return tmux.work + "/pid";
}

pid_t e2e_pid(const Tmux& tmux) {
    std::ifstream in(e2e_pid_file(tmux));
    long pid = 0;
    // 0 stands for a file that is absent or holds no number yet. Check for it before signalling,
    // since kill() takes 0 as the caller's whole process group.
    if (!(in >> pid)) return 0;
    return static_cast<pid_t>(pid);
}

bool e2e_start(Tmux& tmux, const TempDir& dir, const std::string& args) {
    TmuxOptions options;
    options.cwd = dir.path();
    options.env.push_back({"LANG", "C.UTF-8"});
    // The inner shell writes its own id and becomes the program. The outer
    // one traps SIGHUP, so a killed pane still lets it record the exit code.
    std::string inner = "echo $$ > " + shell_quote(e2e_pid_file(tmux)) + "; exec " +
                        shell_quote(kinfolio_binary()) + (args.empty() ? "" : " " + args);
    // Quoted twice: the paths for the inner shell, then the whole line for the outer one. args
    // goes in unquoted, so the inner shell splits it into words and a caller must quote what
    // belongs together. The trap runs ":" rather than ignoring the signal, because an ignored
    // signal would stay ignored in the program too.
    return tmux.start("trap : HUP; sh -c " + shell_quote(inner), options);
}

std::vector<std::string> e2e_rows(Tmux& tmux) {
    std::vector<std::string> rows;
    std::istringstream in(tmux.capture());
    std::string line;
    while (std::getline(in, line)) {
        size_t end = line.find_last_not_of(' ');
        rows.push_back(end == std::string::npos ? "" : line.substr(0, end + 1));
    }
    // Exactly 25 rows whatever the capture held, so callers may index rows 0 to 24 unchecked.
    rows.resize(25);
    return rows;
}

::testing::AssertionResult e2e_wait(Tmux& tmux, const std::string& text, int timeout_ms) {
    if (tmux.wait_for(text, timeout_ms)) return ::testing::AssertionSuccess();
    return failed(tmux, "the screen never showed \"" + text + "\":");
}

::testing::AssertionResult e2e_wait_gone(Tmux& tmux, const std::string& text, int timeout_ms) {
    if (tmux.wait_gone(text, timeout_ms)) return ::testing::AssertionSuccess();
    return failed(tmux, "the screen still shows \"" + text + "\":");
}

::testing::AssertionResult e2e_wait_row(Tmux& tmux, int row, const std::string& text, int timeout_ms) {
    // Looks first and sleeps afterwards, so even a timeout of 0 gets one look. With 100 it looks
    // at 0, 40, 80 and 120.
    for (int waited = 0;; waited += POLL_MS) {
        std::vector<std::string> rows = e2e_rows(tmux);
        if (row >= 0 && row < static_cast<int>(rows.size()) && rows[row].find(text) != std::string::npos)
            return ::testing::AssertionSuccess();
        if (waited >= timeout_ms) break;
        sleep_ms(POLL_MS);
    }
    return failed(tmux, "row " + std::to_string(row) + " never showed \"" + text + "\":");
}

::testing::AssertionResult e2e_wait_cursor_row(Tmux& tmux, int row, int timeout_ms) {
    // Flag 1 is a visible cursor and rows count from 0. The whole string must match, so a hidden
    // cursor on the right row does not pass.
    const std::string want = "1 " + std::to_string(row);
    std::string seen;
    for (int waited = 0;; waited += POLL_MS) {
        seen = tmux.display("#{cursor_flag} #{cursor_y}");
        if (seen == want) return ::testing::AssertionSuccess();
        if (waited >= timeout_ms) break;
        sleep_ms(POLL_MS);
    }
    return failed(tmux, "the cursor never stood visible on row " + std::to_string(row) +
                            " (flag, row: " + seen + "):");
}

::testing::AssertionResult e2e_press(Tmux& tmux, const std::vector<std::string>& keys,
                                     const std::string& expect) {
    // expect must be text the old screen lacks; otherwise the wait succeeds before the keys have
    // had any effect.
    tmux.send_keys(keys);
    return e2e_wait(tmux, expect);
}

::testing::AssertionResult e2e_type(Tmux& tmux, const std::string& text, const std::vector<std::string>& keys,
                                    const std::string& expect) {
    tmux.send_text(text);
    if (!keys.empty()) tmux.send_keys(keys);
    return e2e_wait(tmux, expect);
}

::testing::AssertionResult e2e_create_pair(Tmux& tmux) {
    // A new name in a folder there is to write in: creating is asked first.
    ::testing::AssertionResult r = e2e_press(tmux, {"F2"}, "Should one be created?");
    // Each step runs only if the one before succeeded, so the first failure is returned with its
    // own screen.
    if (r) r = e2e_press(tmux, {"Y", "Enter"}, "File is Empty.");
    if (r) r = e2e_press(tmux, {"Space"}, "F3 - Create a new card");
    return r;
}

::testing::AssertionResult e2e_enter_date(Tmux& tmux, const std::string& date, const std::string& qualifier) {
    ::testing::AssertionResult r = e2e_type(tmux, date, {"Enter"}, "Date qualifier:");
    std::vector<std::string> keys;
    // Without a qualifier, Enter alone answers the prompt.
    if (!qualifier.empty()) keys.push_back(qualifier);
    keys.push_back("Enter");
    if (r) r = e2e_press(tmux, keys, "Julian calender?");
    if (r) {
        tmux.send_keys({"N", "Enter"});
        r = e2e_wait_gone(tmux, "Entering Date");
    }
    return r;
}

::testing::AssertionResult e2e_fill_new_card(Tmux& tmux, const E2eCard& card) {
    ::testing::AssertionResult r = e2e_wait(tmux, "Enter Surname");
    if (r) r = e2e_type(tmux, card.name, {"Enter"}, "Enter Middle Name");
    if (r) r = e2e_press(tmux, {"Enter"}, "Sex: ");
    if (r) r = e2e_type(tmux, card.sex, {"Enter"}, "Enter birth");
    if (r && !card.birth.empty()) r = e2e_enter_date(tmux, card.birth, card.qualifier);
    // With no birth date, a bare Enter passes the field and no date questions are awaited.
    if (r && card.birth.empty()) tmux.send_keys({"Enter"});
    if (r) r = e2e_wait(tmux, "Enter birth place");
    if (r) {
        if (!card.place.empty()) tmux.send_text(card.place);
        // Nothing is awaited after this Enter; the caller must wait for the screen that follows.
        tmux.send_keys({"Enter"});
    }
    return r;
}

::testing::AssertionResult e2e_peek(Tmux& tmux, const std::string& name, std::vector<std::string>* lines) {
    ::testing::AssertionResult r = e2e_press(tmux, {"F9"}, "PEEK at Card: " + name);
    if (!r) return r;
    // The peek fills the screen: its frame is rows 0 and 24, line 0 on row 1.
    std::vector<std::string> rows = e2e_rows(tmux);
    lines->clear();
    // Blank lines in between are kept, so line n is still screen row n + 1; just the trailing ones
    // are dropped below.
    for (int row = 1; row < 24; ++row) lines->push_back(e2e_inside_frame(rows[row]));
    while (!lines->empty() && lines->back().empty()) lines->pop_back();
    tmux.send_keys({"Space"});
    return e2e_wait_gone(tmux, "PEEK at Card");
}

::testing::AssertionResult e2e_down_to_field(Tmux& tmux, int row) {
    tmux.send_keys({"Down"});
    return e2e_wait_cursor_row(tmux, row);
}

::testing::AssertionResult e2e_walk_to_links(Tmux& tmux) {
    // Image line n of the unscrolled card window is screen row 3 + n; the
    // first link line follows the five event lines, on line 9.
    const int line0_row = 3, first_link_line = 9;
    ::testing::AssertionResult r = e2e_wait_row(tmux, line0_row - 1, "<- Is this entry OK? Yes");
    // Both questions have the same wording, so only the row tells the second from the first.
    if (r) tmux.send_keys({"Enter"});
    if (r) r = e2e_wait_row(tmux, line0_row, "<- Is this entry OK? Yes");
    if (r) tmux.send_keys({"Enter"});
    if (r) r = e2e_wait_cursor_row(tmux, line0_row + 1);
    for (int line = 2; r && line < first_link_line; ++line) r = e2e_down_to_field(tmux, line0_row + line);
    if (r) r = e2e_press(tmux, {"Down"}, "Enter data for a spouse? No");
    return r;
}

::testing::AssertionResult e2e_open_number_list(Tmux& tmux) {
    ::testing::AssertionResult r = e2e_press(tmux, {"F2"}, "F4 - Search for card by number");
    if (r) r = e2e_press(tmux, {"F4"}, "Select card number");
    if (r) r = e2e_press(tmux, {"Enter"}, "Cards by Number");
    return r;
}

::testing::AssertionResult e2e_leave_from_search_menu(Tmux& tmux) {
    ::testing::AssertionResult r = e2e_press(tmux, {"Escape"}, "ESC - Exit Program");
    if (!r) return r;
    tmux.send_keys({"Escape"});
    // Changed cards are filed on the way out, in a window that waits for a key.
    for (int waited = 0; waited < 5000; waited += POLL_MS) {
        // Two outcomes are possible, so each round checks for both: an exit code of 0 or more, or
        // the filing window.
        if (tmux.exit_code(0) >= 0) return ::testing::AssertionSuccess();
        std::string pane = tmux.capture();
        if (pane.find("Filing Cards") != std::string::npos &&
            pane.find("PRESS ANY KEY") != std::string::npos) {
            // Success here means that the key was sent, not that the program has ended; a caller
            // that needs the exit code must still wait for it.
            tmux.send_keys({"Space"});
            return ::testing::AssertionSuccess();
        }
        sleep_ms(POLL_MS);
    }
    return failed(tmux, "the program neither ended nor showed the filing window:");
}
