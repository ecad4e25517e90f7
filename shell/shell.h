// The application shell: start-up, the run-time globals every subsystem reads,
// the main loop, the menus, the help viewer and the one exit path.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// program.cpp: start-up, the run-time globals and the exit path.

constexpr int VERSION_MAJOR = 1;
constexpr int VERSION_MINOR = 7;
constexpr int DESK_TABLE_SIZE = 100;

extern int16_t current_year;        // year from the clock at start-up (4 digits)
extern char today_text[22];         // "%d %s %d": day, "Jan".."Dec", year
extern char data_file_name[44];     // stem of the data file; "" = none chosen
extern bool disk_failed;            // a disk call failed for good: write nothing more
extern bool quiet_filing;           // file cards without window (set by an abort with message)
extern const char* help_topic;      // topic F1 shows

// Ends the program. With message == nullptr: the orderly exit (exit code 0).
// With a message: files changed cards quietly, shows "Program aborted   %s",
// waits for a key and ends with exit code 1. Never returns.
[[noreturn]] void abort_program(const char* message);

// ---------------------------------------------------------------------------
// help_viewer.cpp

// Shows the help text of `topic` page by page in the help window. Returns 0.
int show_help(const char* topic);
