// The check command: `kinfolio --check [--repair] NAME` reads a family file pair
// without changing it and reports every problem it finds, one line each, then
// a summary line; with --repair it first keeps a backup of both files and then
// fixes what the program's own rules fix without a person's judgement.
//
// The check runs without a terminal. It reads the card file through a handle
// opened for reading only (under a shared lock: a pair open in the program is
// not checked), and the key file through an engine of its own opened for
// reading alone, which writes nothing (no page zero, no mark, no disk marker):
// the check makes no file and changes none. Cards are read record by record into buffers of
// its own; the program's card code (card_get, the link checker) is used only on
// cards already found sound, so that it has nothing to tell the user. A notice
// or a question met all the same ends the check with exit code 2 and its text
// on standard error.
//
// Exit codes: 0 the pair is sound, 1 problems were found (after --repair: some
// remain), 2 the pair could not be read (missing, not a family file, header
// offsets damaged, in use by another program).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cards/cards.h"

namespace kinfolio {

constexpr int CHECK_SOUND = 0;
constexpr int CHECK_PROBLEMS = 1;
constexpr int CHECK_UNREADABLE = 2;

// ---------------------------------------------------------------------------
// check_command.cpp: the command line, where the pair lies, the run.

// The command's usage text (shown for a command line it cannot take).
extern const char CHECK_USAGE[];

// Runs `--check [--repair] NAME` (args[0] is "--check"); prints on standard
// output and returns the exit code. NAME is a stem looked up in the data and
// index directories of kinfolio.cfg, or a path to the card file (anything with
// a "/" or ending in ".CRD"), whose key file is then looked for beside it.
int check_command(int count, char** args);

// Where the two files of a pair lie.
struct PairPaths {
    std::string stem;      // the name without directory and extension
    std::string card_dir;  // directory of the card file ("" or ending in "/")
    std::string index_dir; // directory of the key file (same rules)
    std::string card_path; // card_dir + stem + ".CRD"
    std::string key_path;  // index_dir + stem + ".KEY"
};

// Works out the paths of NAME as the command line gives it (see
// check_command). NOT_DONE with why when NAME cannot name a pair.
Status check_pair_paths(const char* name, PairPaths* paths);

struct PairCheck;
// Runs every check of the pair (check->paths set). The card file is left
// closed, or with check->writing open and locked for check_repair.
void check_pair(FamilyFile& ff, PairCheck* check);
// Prints the problems and the summary line; the exit code they call for.
int check_print(const PairCheck* check);

// ---------------------------------------------------------------------------
// check_report.cpp: the lines the check prints.

struct CheckReport {
    std::vector<std::string> problems; // one line each, in the order found
    std::vector<std::string> changes;  // what --repair changed
    std::string stopped;               // why the pair could not be read ("" = it could)
};

void check_problem(CheckReport* report, const char* format, ...) __attribute__((format(printf, 2, 3)));
void check_change(CheckReport* report, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes one line on standard output.
void check_print_line(const std::string& line);
// The closing line: "NAME: sound (...)" or "NAME: N problems found (...)".
std::string check_summary_line(const std::string& stem, const CheckReport* report, int cards, int entries);

// ---------------------------------------------------------------------------
// The state of one check (check_header.cpp fills the header part, the others
// the rest).

// What one record of the card file holds.
enum CheckedKind : uint8_t {
    CHECKED_UNREAD,    // beyond the records the file holds
    CHECKED_BLANK,     // never written (all zero): a number given up before its card was filed
    CHECKED_MAIN,      // a main card
    CHECKED_EXPANSION, // an expansion record
    CHECKED_DELETED,   // a deleted record
};

// One main card as the check read it.
struct CheckedCard {
    std::vector<uint8_t> bytes;  // the main record, then 498 bytes of each expansion
    std::vector<uint16_t> chain; // the expansion record numbers, in chain order
    CardRecord view{};           // over bytes
    bool loads = false;          // the main record and its whole chain were read
    bool renumbered = false;     // a record of its chain holds another number
    bool sound = false;          // loads, and its layout and own number are sound
};

struct PairCheck {
    PairPaths paths;
    CheckReport report;
    bool writing = false;      // for a repair: opened read-write and locked, and kept open after the check
    int handle = -1;           // the card file (read only, or read-write for a repair)
    uint32_t count_offset = 0; // from the header
    uint32_t dictionary_offset = 0;
    int stored_count = 0;           // highest_number as the header holds it
    int count = 0;                  // the card count the check works with (kept inside the file)
    bool count_damaged = false;     // the stored count differs from `count`
    bool dictionary_read = false;   // the engine dictionary could be read
    std::vector<uint8_t> kinds;     // CheckedKind of records 0..count
    std::vector<CheckedCard> cards; // records 0..count; only main cards are filled
    std::vector<uint16_t> owner;    // the main card whose chain holds an expansion record, 0 = none
    bool free_list_damaged = false;
    bool index_damaged = false; // the key file must be rebuilt
    int index_entries = 0;      // entries of both keys, when the tree was walked

    // A link that --repair removes from the card holding it.
    struct LinkRemoval {
        int card;  // the card holding the link
        int list;  // 0 spouses, 1 parents, 2 children
        int index; // its index in the list
    };
    std::vector<LinkRemoval> removals;
};

// ---------------------------------------------------------------------------
// check_header.cpp: opening the card file and reading its header.

// Opens the card file (read-write when `writing`) and checks its header, event
// table, card count and dictionary. The program's state (card_file_handle,
// records_base, highest_number, update_stamp, the event table, the dictionary)
// is set from it. False when the pair cannot be read at all (report.stopped).
bool check_open_card_file(FamilyFile& ff, PairCheck* check, bool writing);
// Reads the engine dictionary of the open card file, naming its key file in
// key_dir ("" or ending in "/"). 0, or the engine's status when it cannot be
// read (-4 as well for a directory too long or a seek that fails).
int check_read_dictionary(FamilyFile& ff, PairCheck* check, const std::string& key_dir);
// Closes the card file and forgets it.
void check_close_card_file(FamilyFile& ff, PairCheck* check);

// ---------------------------------------------------------------------------
// check_cards.cpp: the records, expansion chains, card layouts and free list.

void check_records(FamilyFile& ff, PairCheck* check);

// ---------------------------------------------------------------------------
// check_links.cpp: both halves of every link, and loops of descent.

void check_links(FamilyFile& ff, PairCheck* check);

// ---------------------------------------------------------------------------
// check_index.cpp: the key file's tree, stamp and entries against the cards.

void check_index(FamilyFile& ff, PairCheck* check);

// ---------------------------------------------------------------------------
// check_repair.cpp: backups, then the fixes.

// Keeps NAME.CR~ and NAME.KE~ (or the next free numbered set, NAME.CR~2 and
// NAME.KE~2 ..., when an earlier repair's backup is there) and applies the fixes the check found, on the
// card file check_pair left open (check->writing); closes it. False with
// report.stopped when the backup could not be made (nothing changed then).
bool check_repair(FamilyFile& ff, PairCheck* check);
// Copies file `from` to `to` (created or truncated); false when either cannot
// be opened or a transfer comes back short.
bool check_copy_file(const std::string& from, const std::string& to);
// Keeps both files of the pair in the first free backup set (NAME.CR~ and
// NAME.KE~, else NAME.CR~2 and NAME.KE~2 ...) and says so in report.changes.
// False (with report.stopped) when a copy fails.
bool check_make_backups(PairCheck* check);

// ---------------------------------------------------------------------------
// check_journal.cpp: the save journal found beside the card file.

// Before the check: a journal found is reported as a problem (without
// repair), or (with repair) the pair is backed up and the journal rolled back,
// each step printed. False (with report.stopped) when that cannot be done.
bool check_journal(PairCheck* check, bool repair);

} // namespace kinfolio
