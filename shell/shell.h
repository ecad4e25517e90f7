// The application shell: start-up, the run-time globals every subsystem reads,
// the main loop, the menus, the help viewer and the one exit path.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kinfolio {

// ---------------------------------------------------------------------------
// program.cpp: start-up, the run-time globals and the exit path.

constexpr int VERSION_MAJOR = 1;
constexpr int VERSION_MINOR = 7;
constexpr int DESK_TABLE_SIZE = 100;

// The longest data file stem the command line may give (data_file_name holds
// one more byte for the terminating zero).
constexpr int DATA_FILE_NAME_MAX = 43;

extern int16_t current_year;    // year from the clock at start-up (4 digits)
extern char today_text[22];     // "%d %s %d": day, "Jan".."Dec", year
extern char data_file_name[44]; // stem of the data file; "" = none chosen
extern bool quiet_filing;       // file cards without window (set by an abort with message)
extern const char* help_topic;  // topic F1 shows

// The program as build/kinfolio runs it: checks the command line, opens the
// terminal console and runs program_start. A console that cannot be opened (no
// terminal on standard input, TERM unset or unknown) or a data file name longer
// than DATA_FILE_NAME_MAX is reported on standard error and ends the process with
// exit code 1, the terminal untouched. Never returns.
[[noreturn]] void program_main(int argc, char** argv);

// Start-up on an open console, in the order the program needs: the hooks, break and
// critical-error handlers, disk_failed cleared, screen_init, init_run_state,
// config_read, the title screen, the command-line data file name, cursor
// hidden, then the main loop. Never returns (the loop ends through
// abort_program).
[[noreturn]] void program_start(int argc, char** argv);

// The run state at start-up: current_year and today_text from the clock, an
// empty desk and the desk's two tables. Ends the program with "insufficient
// memory for program" when the tables cannot be had.
void init_run_state();

// Step 2 of the exit path for an open data file pair: advance update_stamp,
// close the index with it and close the card file (filing every changed card).
// Does nothing while no pair is open. Called only while disk_failed is clear.
void close_open_pair_for_exit();

// Ends the program. With message == nullptr: the orderly exit (exit code 0).
// With a message: files changed cards quietly, shows "Program aborted   %s",
// waits for a key and ends with exit code 1. Never returns.
[[noreturn]] void abort_program(const char* message);

// True while the exit path is closing the data file pair: a quit request met
// then (the terminal closed at the filing window) must let that close finish
// rather than start the exit again.
bool program_exiting();

// ---------------------------------------------------------------------------
// program_hooks.cpp

// Installs what the lower layers hand up to the program: abort_program as the
// fatal-error hook, the message box as the notice hook, the disk question of the
// guarded file calls, and the card memory as the engine's allocator. The first
// step of program_start; tests call it when they reset the machine.
void install_program_hooks();

// ---------------------------------------------------------------------------
// title_screen.cpp

// Draws the screen frame and the title in the base window; the frame stays
// under the main menu and the base window's text area becomes (1,1)-(78,23).
void show_title_screen();

// ---------------------------------------------------------------------------
// main_loop.cpp

// The main menu's two prompt lines.
extern const char MAIN_MENU_LINE[]; // "F2 - Get Card   F3 - Reports   F4 - Files   F5 - Utilities"
extern const char MAIN_TOP_LINE[];  // " ESC - Exit Program "

// Runs the main menu until ESC, then ends the program through abort_program.
[[noreturn]] void main_loop();

// Runs the sub-menu of key (F2 Get Card, F3 Reports, F4 Files, F5 Utilities)
// and returns its result (Files' result replaced by 0); -1 for any other key
// and for a menu that is not in this program.
int main_menu_dispatch(int key);

// ---------------------------------------------------------------------------
// tab_expand.cpp

// Copies src into dst of n bytes (at most n - 1 characters and the zero),
// replacing each tab by blanks up to the next column that is a multiple of 8.
// Returns the length written.
size_t tab_expand(char* dst, size_t n, const char* src);

// ---------------------------------------------------------------------------
// help_viewer.cpp

constexpr int HELP_PAGE_LINES = 16; // text rows after the first of a page
constexpr int HELP_LINE_MAX = 79;   // longest piece of a help file line read at once

extern char help_file_name[65]; // the help file found along the PATH; "" = not yet found

// True when a header's text (what follows the ".") begins with topic, letters
// compared without regard to case.
bool help_header_matches(const char* header_text, const char* topic);

// Shows the help text of `topic` page by page in the help window. Returns 0.
int show_help(const char* topic);

// ---------------------------------------------------------------------------
// menu_frame.cpp: the frame of the Reports, Files and Utilities menus.

// MENU_WINDOW, the window of the three framed menus (corners inclusive).
constexpr int MENU_WINDOW_LEFT = 18;
constexpr int MENU_WINDOW_TOP = 4;
constexpr int MENU_WINDOW_RIGHT = 74;
constexpr int MENU_WINDOW_BOTTOM = 22;

extern const char MENU_TOP_LINE[]; // "ESC - Main Menu"

// One key of a framed menu and what it runs; action nullptr = not in this
// program yet (the key is refused with the attention tone).
struct MenuKey {
    int key;
    void (*action)();
};

// A framed menu: its help topic, title, key line, description and keys.
struct MenuFrame {
    const char* help_topic;         // set each time the menu is drawn
    const char* title;              // on the window's top border, in top_line_attr
    const char* bottom_line;        // the menu's key line
    const char* const* description; // lines written into the window; the list ends with ""
    const MenuKey* keys;
    int key_count;
};

// Opens the menu window and, until ESC, draws the menu (description, title,
// top line "ESC - Main Menu", key line), reads a key and runs its action; any
// other key sounds the attention tone. Closes the window and returns 0.
int run_menu_frame(const MenuFrame* menu);

// ---------------------------------------------------------------------------
// files_menu.cpp

// The Files menu: F2 Save Changes, F3 Put Away Cards, F4 Delete a Card, F5 Get
// New File. Returns 0.
int files_menu();

// ---------------------------------------------------------------------------
// reports_menu.cpp

// The Reports menu: F2 Print Cards, F3 Print Index, F4 Full Reports, F5
// Worksheets. Returns 0.
int reports_menu();

// ---------------------------------------------------------------------------
// utilities_menu.cpp

// The Utilities menu: F2 the system setup, F3 the file and card setup.
// Returns 0.
int utilities_menu();

// ---------------------------------------------------------------------------
// get_card_menu.cpp

// The Get Card menu: in the tab window "CARD", the search menu chooses a card
// (opening a data file pair if none is open), the card form edits it, and the
// search menu comes back with it preselected; leaving the search menu without
// a card closes the window. current_card is the card being edited. Returns 0.
int get_card_menu();

} // namespace kinfolio
