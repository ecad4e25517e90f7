// Data files and configuration: finding files, the configuration file,
// opening, creating and closing the data file pair, the index rebuild, filing,
// saving and deleting cards, and the command-line options every program
// answers. Nothing here draws: what the user is told or asked goes to the
// asker (platform/asker.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cards/cards.h"
#include "files/configuration.h"
#include "file_guard/file_guard.h"
#include "platform/platform.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// disk_space.cpp

// Free bytes on the drive of the open card file, or of the current directory when
// no card file is open. Ok, or NOT_DONE when the directory cannot be found out.
Status disk_free_space(FamilyFile& ff, long* free_bytes);

// ---------------------------------------------------------------------------
// find_on_path.cpp

// Looks for `name` in the current directory, then in each directory of the PATH
// environment variable (entries separated by ":", or by ";" when the variable
// holds any; empty entries are skipped). A "/" is put between directory and
// name unless the entry ends in "/", "\" or ":". On success `out` (n bytes)
// holds the name as found and the result is true.
bool find_on_path(const char* name, char* out, size_t n);

// ---------------------------------------------------------------------------
// locate_file.cpp

// Opens dir + name + ext (guarded); when that fails tries the current directory,
// the data and index directories of `ff`, then asks the user for another
// path or another disk. `dir` (DIRECTORY_SIZE bytes) becomes the directory where
// the file was found. Returns the handle, or -1 when the user gives up.
int locate_file(const FamilyFile& ff, char* dir, const char* name, const char* ext);

// ---------------------------------------------------------------------------
// read_only_pair.cpp: a pair that cannot be written is opened for reading alone.

// A pair is read-only (FamilyFile::pair_read_only) when locate_file found one
// of its files, or the folder holding it, not writable and opened it for
// reading alone.
// True when the file exists and it, or its folder, cannot be written.
bool file_is_read_only(const char* path);
// When the pair is read-only, tells the user that changes cannot be saved and
// returns true: the caller leaves the change undone.
bool refuse_read_only_change(const FamilyFile& ff);

// ---------------------------------------------------------------------------
// directory_names.cpp

// Ends a directory typed by the user with a separator: appends "/" unless the
// text is empty (after leading blanks) or already ends in "/", "\" or ":".
// `text` must have room for one more character (a DIRECTORY_SIZE buffer holding
// at most 63 characters, or any buffer with a byte to spare); when it has none
// the text is left as it is and false is returned.
bool normalize_directory(char* text, int size);

// ---------------------------------------------------------------------------
// config_file.cpp: kinfolio.cfg, the colours, directories, printer settings and
// worksheet counts kept for the whole installation.

constexpr int CONFIG_FILE_SIZE = 218;
inline constexpr char CONFIG_FILE_NAME[] = "kinfolio.cfg";

// Puts the built-in settings back into `config` and the built-in colours into
// the terminal's.
void config_set_defaults(Configuration& config);

// The 218-byte file image of `config` and the terminal's colours.
void config_build_image(const Configuration& config, uint8_t image[CONFIG_FILE_SIZE]);

// Takes the first n bytes of a file image (n <= 218) into `config` and the
// terminal's colours; the settings behind them stay as they are. Strings are
// kept terminated and index fields outside their range fall back to the
// default.
void config_apply_image(Configuration& config, const uint8_t* bytes, size_t n);

// Reads kinfolio.cfg from the current directory or along the PATH into
// `config` (once at start-up). A missing file leaves the settings; a short one
// is reported and the bytes present are used.
void config_read(Configuration& config);
// The same without a word, for the commands that run without a screen: 1 when
// the whole file was read, 0 when none was found, -1 when it was short (the
// bytes present are used).
int config_read_quiet(Configuration& config);

// Writes `config` to kinfolio.cfg in the current directory; failures are
// reported.
void config_write(const Configuration& config);

// ---------------------------------------------------------------------------
// data_file.cpp, data_file_create.cpp, index_rebuild.cpp: the data file pair.
// The card file's layout is drawn in cards.h.
// Opens an existing pair: ok, or FAILED_TOLD after telling the user why (not
// found, not compatible, damaged header). The key file is rebuilt when it is
// missing, damaged or stamped differently. `name` becomes data_file_name.
Status data_file_open(FamilyFile& ff, const char* name);
// Creates a new empty pair of version 1, version_minor (1 by default) in the
// data and index directories: ok, or FAILED_TOLD (a failed file call has been
// told by the guarded calls).
Status data_file_create(FamilyFile& ff, const char* name, int version_minor = FILE_VERSION_MINOR);
// Recreates the key file stamped `stamp` and inserts both keys of every name of
// every main card.
void index_rebuild(FamilyFile& ff, uint32_t stamp);
// Marks live[n] (highest_number + 1 bytes) for every live main card n of the open
// card file: written, neither deleted nor an expansion record. Ok, or
// DB_NO_SPACE ("card records unreadable") when the records could not be read.
Status index_live_cards(FamilyFile& ff, uint8_t* live);
// Tells whether the open index names only live main cards of the open card
// file (its tree checked on the way): ok; DB_KEY_FILE with the first lying
// entry as its message; DB_NOT_OPENED without an engine; DB_NO_SPACE when the
// card records could not be read. Changes nothing.
Status index_check_entries(FamilyFile& ff);
// index_check_entries as the opening asks it, just after db_open_for has
// checked the trees (when the engine checks them): only the cards the entries
// name are looked at then.
Status index_check_opened_entries(FamilyFile& ff);
// Makes the last filing durable: syncs the card file, then writes, syncs and
// stamps the key file to agree with it. Ok, or FAILED_TOLD after telling the
// user.
Status data_file_sync(FamilyFile& ff);
// Files New and Changed desk cards, writes highest_number and update_stamp into
// the header, closes the card file.
void data_file_close(FamilyFile& ff);
// Ends the program with `message` (abort_program). While a pair is still being
// opened or created its card file is closed first: the exit path closes only
// an open pair, and would leave the card file and its disk marker behind.
[[noreturn]] void data_file_abort(FamilyFile& ff, const char* message);

// ---------------------------------------------------------------------------
// file_cards.cpp, card_numbers.cpp, card_delete.cpp: saving cards.
// (Also card_write.cpp.)

// Writes every New or Changed desk card (desk order) and marks it Saved, with
// the filing window unless the file's filing_quietly is set. Checks
// first that the disk has room for the file's growth, offering to delete files.
// Ok when every such card was written, FAILED_TOLD otherwise (no file open, a
// write failed, the user gave up for lack of space, a damaged card was held
// back), the user having been told.
Status file_cards(FamilyFile& ff);
// file_cards with the file's filing_quietly set for its time: the filing the
// desk's memory policy falls back on when memory runs short.
Status file_cards_quietly(FamilyFile& ff);
// Writes the main record and every expansion record of one card: ok, or
// FAILED_TOLD. A card that is not deleted must pass check_card_layout, or
// nothing is written.
Status card_write(FamilyFile& ff, DeskEntry* entry);
// True when card_write would write the card: its record numbers lie in
// 1..card_limit, none twice, its nodes match its capacity, and (unless it is
// being freed) check_card_layout passes.
bool card_write_allowed(const FamilyFile& ff, const DeskEntry* entry);
// Frees the card's records onto the free chain, removes its name keys and
// releases it from the desk. Ok; FAILED_TOLD when its records could not be
// written (the card is then left as it was, marked changed so that the next
// filing rewrites its records).
Status card_delete(FamilyFile& ff, DeskEntry* entry);

// ---------------------------------------------------------------------------
// pair_journal.cpp: the open pair's save journal.

// Rolls back the journal of the pair being opened (card_file_path, locked),
// telling the user when it did. Ok, or FAILED_TOLD when a journal is there and
// cannot be rolled back: the pair must not be opened then.
Status pair_journal_recover(FamilyFile& ff);
// Watches the pair just opened (or made, with fresh: a journal found beside
// it is an older pair's and goes). Always ok.
Status pair_journal_watch(FamilyFile& ff, bool fresh);
// The save reached the disk: the journal goes. Ok, or FAILED_TOLD when it
// cannot.
Status pair_journal_saved(FamilyFile& ff);

// ---------------------------------------------------------------------------
// desk_file.cpp: the desk and the open data file pair.

// Releases card `number` from memory. A New or Changed card is filed first
// (file_cards); when that fails the card stays on the desk. The last desk entry
// moves into the freed slot.
void desk_put_away(FamilyFile& ff, int number);

// Closes the open data file pair: every change is filed (when that fails the
// pair stays open with its cards), update_stamp is raised, the card file and
// the index are closed, the desk and cache cleared and the pair marked closed.
// Does nothing when no pair is open.
void close_data_file_pair(FamilyFile& ff);
// When the open file has no cards: "File is Empty." in the current window, the
// attention tone, a key, and true. Otherwise false.
bool file_is_empty_notice(FamilyFile& ff);

// ---------------------------------------------------------------------------
// file_copy.cpp: whole-file copies for backups.

// Copies the file `from` to `to` (created or truncated); durable: the copy is
// synced to its disk. False when either file fails.
bool file_copy(const char* from, const char* to, bool durable);

// ---------------------------------------------------------------------------
// file_enlarge.cpp: enlarging a 1.1 family file to 1.2.

// The backup name of a family file: its path with the last character of the
// extension replaced by "~" (SMITH.CRD -> SMITH.CR~, SMITH.KEY -> SMITH.KE~).
std::string backup_path_of(const std::string& path);
// Keeps the backups of card_path and key_path (when that file exists), then
// writes version 1.2 into the card file open on `handle` (through the guarded
// calls when guarded) and syncs it. Ok, or NOT_DONE with why; nothing of the
// original changes when a backup fails.
Status file_enlarge_pair(int handle, const std::string& card_path, const std::string& key_path, bool guarded);
// Enlarges the open pair, which must be 1.1: ok, or FAILED_TOLD after telling
// the user. The open file's version and card limit become 1.2's.
Status file_enlarge_open(FamilyFile& ff);
// Asks the asker whether the full 1.1 file that is open may be enlarged and
// enlarges it on Yes. True when the file is now 1.2. The enlargement hook of
// the cards layer.
bool file_enlarge_offer(FamilyFile& ff);

// ---------------------------------------------------------------------------
// command_line.cpp: --help, --version and unknown options, for every program.

constexpr int VERSION_MAJOR = 1; // the version of the programs
constexpr int VERSION_MINOR = 7;

enum CommandLineOption {
    OPTION_NONE,    // no option: an ordinary argument, or none at all
    OPTION_HELP,    // --help, -h
    OPTION_VERSION, // --version, -V
    OPTION_UNKNOWN  // any other argument that begins with "-" (a lone "-" is none)
};

// What the argument (nullptr = none) asks for.
CommandLineOption command_line_option(const char* arg);

// "<program> 1.07 (family file version 1.1)" and a line end.
std::string version_line(const char* program);

// Answers the option in arg: the usage text or the version line on standard
// output (result 0), or for an unknown option one line on standard error
// (result 2, the exit code for a usage error). -1 when arg is no option.
int answer_command_line_option(const char* program, const char* arg, const char* usage);

} // namespace kinfolio
