// Driving the real program in tmux the way a user does: start it, press keys,
// type text, and after every step wait for the screen that step should bring.
// Each helper returns an AssertionResult that carries the pane when the
// expected screen did not come, so a failing run shows where it stood.
//
// Typical use:
//     TempDir dir;
//     Tmux tmux;
//     ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
//     ASSERT_TRUE(e2e_press(tmux, {"F2"}, "Can't find FAM.CRD"));
//     ASSERT_TRUE(e2e_type(tmux, "Smith", {"Enter"}, "Card by full name"));
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/types.h>

#include "support/harness.h"

// ---------------------------------------------------------------------------
// e2e_keys.cpp: starting the program, keys, text, waiting for screens, and
// the common dialogues.

// Starts the program in dir (80 x 25, LANG=C.UTF-8) with args on its command
// line. Its process id goes into e2e_pid_file(tmux); the shell around it
// traps SIGHUP, so the program's exit code is still kept when the pane is
// killed.
bool e2e_start(Tmux& tmux, const TempDir& dir, const std::string& args);
std::string e2e_pid_file(const Tmux& tmux);
pid_t e2e_pid(const Tmux& tmux); // 0 when the file holds none

// The pane's 25 rows, trailing blanks removed.
std::vector<std::string> e2e_rows(Tmux& tmux);
// The text between the first and the last vertical frame line of a row,
// trailing blanks removed ("" when the row has no such frame).
std::string e2e_inside_frame(const std::string& row);
// A row of a card list as the lists show it: name, number, status.
std::string e2e_list_entry(const std::string& name, int number, const std::string& status);

// Waits until the pane shows text (anywhere) / no longer shows it / shows it
// on one row.
::testing::AssertionResult e2e_wait(Tmux& tmux, const std::string& text, int timeout_ms = 5000);
::testing::AssertionResult e2e_wait_gone(Tmux& tmux, const std::string& text, int timeout_ms = 5000);
::testing::AssertionResult e2e_wait_row(Tmux& tmux, int row, const std::string& text, int timeout_ms = 5000);
// Waits until the visible cursor stands on the row (an entry field there).
::testing::AssertionResult e2e_wait_cursor_row(Tmux& tmux, int row, int timeout_ms = 5000);

// Sends tmux key names, then waits for expect.
::testing::AssertionResult e2e_press(Tmux& tmux, const std::vector<std::string>& keys,
                                     const std::string& expect);
// Types text literally, sends the keys after it, then waits for expect.
::testing::AssertionResult e2e_type(Tmux& tmux, const std::string& text, const std::vector<std::string>& keys,
                                    const std::string& expect);

// The common dialogues, key by key.

// At the main menu, with a name on the command line whose pair does not
// exist: F2, decline the other path and the other disk, create the pair;
// ends at the search menu of the empty file.
::testing::AssertionResult e2e_create_pair(Tmux& tmux);

// A date typed into a date field, its qualifier (a digit key, "" keeps
// Exact) and No to the Julian calendar; ends when the date windows are gone.
::testing::AssertionResult e2e_enter_date(Tmux& tmux, const std::string& date, const std::string& qualifier);

// The new-card dialogue from its "Enter Surname" prompt: the whole name
// typed into the surname field, the sex, the birth date (empty: none) and
// place. Ends after the Enter on the place.
struct E2eCard {
    std::string name;      // «Surname,First Middle»
    std::string sex;       // "M", "F", "U"
    std::string birth;     // as typed, "" for none
    std::string qualifier; // "" Exact, else the digit of the qualifier
    std::string place;     // "" for none
};
::testing::AssertionResult e2e_fill_new_card(Tmux& tmux, const E2eCard& card);

// In a card list: F9 on the highlighted entry, whose peek window must be
// titled with name; lines receives the card image as shown (frame and
// trailing blanks removed, up to the last line that is not empty); any key
// closes the peek again.
::testing::AssertionResult e2e_peek(Tmux& tmux, const std::string& name, std::vector<std::string>* lines);

// On the card form: Down from an entry field, until the next line's field
// stands on screen row.
::testing::AssertionResult e2e_down_to_field(Tmux& tmux, int row);

// On the card form just opened (its tab asking "Is this entry OK?"): on
// through the aka line and down the fixed and event lines of the built-in
// event table, to the first offer to add a spouse.
::testing::AssertionResult e2e_walk_to_links(Tmux& tmux);

// From the main menu: the number list of the open (or named) pair from card 1,
// through F2 and the search menu's F4.
::testing::AssertionResult e2e_open_number_list(Tmux& tmux);

// From the search menu (card chosen or not): ESC to the main menu, ESC to end
// the program, and the filing window's key when cards are filed on the way.
// Does not wait for the exit code.
::testing::AssertionResult e2e_leave_from_search_menu(Tmux& tmux);
