// The application shell: start-up, the hooks and hot keys it installs in the
// layers below, the main loop, the menus, the help viewer and the one exit path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/files.h"
#include "platform/platform.h"

namespace kinfolio {

struct Session; // the program's session (screen/screen.h)

// ---------------------------------------------------------------------------
// program.cpp: start-up, the run-time globals and the exit path.

constexpr int DESK_TABLE_SIZE = 100;

// The program as build/kinfolio runs it: answers --help and --version (exit
// code 0) and refuses an unknown option (exit code 2) without touching the
// terminal, checks the data file name, notes the program's directory for the
// help file, opens the terminal console and runs program_start. A console that cannot be opened (no
// terminal on standard input, TERM unset or unknown) or a data file name longer
// than DATA_FILE_NAME_MAX is reported on standard error and ends the process with
// exit code 1, the terminal untouched. Never returns.
[[noreturn]] void program_main(int argc, char** argv);

// Start-up on an open console, in the order the program needs: the hooks, break and
// critical-error handlers, disk_failed cleared, screen_init, init_run_state,
// config_read, the title screen, the command-line data file name, cursor
// hidden, then the main loop. Never returns (the loop ends through
// abort_program).
[[noreturn]] void program_start(Session& session, int argc, char** argv);

// Hands the exit path the session it closes (install_program_hooks does).
void program_keep_session_for_exit(Session& session);

// The run state at start-up: current_year and today_text from the clock, an
// empty desk and the desk's two tables. Ends the program with "insufficient
// memory for program" when the tables cannot be had.
void init_run_state(Session& session);

// Step 2 of the exit path for an open data file pair: advance update_stamp,
// close the index with it and close the card file (filing every changed card).
// Does nothing while no pair is open. Called only while disk_failed is clear.
void close_open_pair_for_exit(Session& session);

// Ends the program. With message == nullptr: the orderly exit (exit code 0).
// With a message: files changed cards quietly, shows "Program aborted   %s",
// waits for a key and ends with exit code 1. The pair closed on the way is
// that of the session install_program_hooks was given. Never returns.
[[noreturn]] void abort_program(const char* message);

// True while the exit path is closing the data file pair: a quit request met
// then (the terminal closed at the filing window) must let that close finish
// rather than start the exit again.
bool program_exiting();

// ---------------------------------------------------------------------------
// program_hooks.cpp

// Installs what the lower layers hand up to the program: abort_program as the
// fatal-error hook, the message box as the notice hook, the disk question of the
// guarded file calls, the card memory as the memory hook of the engine and the
// screen (the index pool, window storage, editor lines), and the quiet filing
// of the card file as what the card memory falls back on. The first step of
// program_start; tests call it when they reset the machine. The hooks serve
// `session`, and so does the exit path.
void install_program_hooks(Session& session);

// The critical-error handler the program installs: the question of the screen
// (ask_critical_error); giving the disk up sets disk_failed and fails the call.
int critical_error_handler(const CriticalErrorInfo* info);
// At start-up: the critical-error handler (Ctrl+C and Ctrl+Break are already
// ignored by the platform).
void install_break_handlers();

// ---------------------------------------------------------------------------
// hot_keys.cpp

// Registers the hot keys (Alt+P, Alt+M, Alt+D, F1) with the key reader and the
// screen print as its print-screen handler (install_program_hooks does).
void install_hot_keys(Session& session);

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
[[noreturn]] void main_loop(Session& session);

// Runs the sub-menu of key (F2 Get Card, F3 Reports, F4 Files, F5 Utilities)
// and returns its result (Files' result replaced by 0); -1 for any other key
// and for a menu that is not in this program.
int main_menu_dispatch(Session& session, int key);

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

// The directory of the running executable, set by program_main at start-up.
// While it is "" (as in the tests) the help file is looked for only in the
// current directory and along the PATH.
extern std::string help_program_dir;

// Looks for the help file that was installed with the program in `dir`: first
// in the data folder beside it (<dir>/../share/kinfolio/), then in the doc/
// folder a build tree keeps beside the program it built (<dir>/doc/). True
// with the name in out (n bytes); a name that does not fit is not tried.
bool find_help_beside_program(const std::string& dir, char* out, size_t n);

// ---------------------------------------------------------------------------
// files_menu.cpp

// The Files menu: F2 Save Changes, F3 Put Away Cards, F4 Delete a Card, F5 Get
// New File, F6 Merge, F7 Import GEDCOM, F8 Export GEDCOM. Returns 0.
int files_menu(Session& session);

// ---------------------------------------------------------------------------
// files_gedcom.cpp: the Files menu's GEDCOM entries.

// F7 Import GEDCOM: a GEDCOM file chosen with the file picker into a new
// family file, which is then opened; the report shown and kept beside the
// GEDCOM file as FILE.ged.txt.
void files_import_gedcom(Session& session);
// F8 Export GEDCOM: the open family file written as GEDCOM 5.5.1 or 7.0,
// the report shown and kept the same way.
void files_export_gedcom(Session& session);

// ---------------------------------------------------------------------------
// duplicates_menu.cpp

// F6 in the Files menu: the possible duplicates of the open pair, compared side
// by side, marked "not a duplicate" or merged; or two cards named through the
// search menu merged into the first.
void files_duplicates_and_merge(Session& session);

// ---------------------------------------------------------------------------
// reports_menu.cpp

// The Reports menu: F2 Print Cards, F3 Print Index, F4 Full Reports, F5
// Worksheets. Returns 0.
int reports_menu(Session& session);

// ---------------------------------------------------------------------------
// utilities_menu.cpp

// The Utilities menu: F2 the system setup, F3 the file and card setup.
// Returns 0.
int utilities_menu(Session& session);

// ---------------------------------------------------------------------------
// get_card_menu.cpp

// The Get Card menu: in the tab window "CARD", the search menu chooses a card
// (opening a data file pair if none is open), the card form edits it, and the
// search menu comes back with it preselected; leaving the search menu without
// a card closes the window. current_card is the card being edited. Returns 0.
int get_card_menu(Session& session);

// ---------------------------------------------------------------------------
// enlarge_command.cpp

// The usage of --enlarge, shown for a command line it cannot take.
extern const char ENLARGE_USAGE[];
// Runs `--enlarge NAME` (args[0] is "--enlarge"): enlarges the 1.1 family file
// NAME to 1.2 after keeping NAME.CR~ and NAME.KE~. Prints on standard output
// and returns the exit code: 0 the file is 1.2, 2 it could not be enlarged.
int enlarge_command(int count, char** args);

} // namespace kinfolio
