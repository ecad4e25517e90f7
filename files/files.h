// Data files and configuration: the guarded file calls and the file picker, the
// configuration file, the data file pair and saving cards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guarded/guarded.h"
#include "platform/platform.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// free_memory.cpp

// The memory the program can still have, in bytes: what is left of the memory
// budget (the Alt+M figure, and the engine's pool sizing).
long free_memory();

// ---------------------------------------------------------------------------
// disk_space.cpp

// Free bytes on the drive of the open card file, or of the current directory when
// no card file is open. Returns 1, or 0 when the directory cannot be found out.
int disk_free_space(long* free_bytes);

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

constexpr int DIRECTORY_SIZE = 65; // the directory buffers edited here and in the setup

// Opens dir + name + ext (guarded); when that fails tries the current directory,
// the data directory and the index directory, then asks the user for another
// path or another disk. `dir` (DIRECTORY_SIZE bytes) becomes the directory where
// the file was found. Returns the handle, or -1 when the user gives up.
int locate_file(char* dir, const char* name, const char* ext);

// ---------------------------------------------------------------------------
// directory_names.cpp

// Ends a directory typed by the user with a separator: appends "/" unless the
// text is empty (after leading blanks) or already ends in "/", "\" or ":".
// `text` must have room for one more character (a DIRECTORY_SIZE buffer holding
// at most 63 characters, or any buffer with a byte to spare); when it has none
// the text is left as it is and false is returned.
bool normalize_directory(char* text, int size);

// ---------------------------------------------------------------------------
// tab_expand.cpp

// Copies src into dst of n bytes (at most n - 1 characters and the zero),
// replacing each tab by blanks up to the next column that is a multiple of 8.
// Returns the length written.
size_t tab_expand(char* dst, size_t n, const char* src);

// ---------------------------------------------------------------------------
// pick_file.cpp

constexpr int PICK_LIMIT = 40;      // names listed at most
constexpr int PICK_NAME_SIZE = 44;  // a chosen name holds at most 43 characters
constexpr int PICK_SHOWN_CHARS = 8; // characters of a name shown in the list

// Lets the user choose a file dir + "*" + ext in the current window: Up and Down
// move, Return chooses, F3 edits the directory (`dir`, DIRECTORY_SIZE bytes),
// F2 (only with allow_create) asks for a new file, ESC gives up. `name`
// (PICK_NAME_SIZE bytes) receives the chosen name without directory and
// extension ("" when none was listed). Returns KEY_ENTER, KEY_ESC or KEY_F2.
int pick_file(char* dir, char* name, const char* ext, const char* title, bool allow_create);

// ---------------------------------------------------------------------------
// config_file.cpp: kinfolio.cfg, the colours, directories, printer settings and
// worksheet counts kept for the whole installation.

constexpr int CONFIG_FILE_SIZE = 218;
constexpr const char* CONFIG_FILE_NAME = "kinfolio.cfg";

// Bytes 136 .. 214 of the configuration file.
struct PrinterSettings {
    uint8_t port;            // 0 "lpt1:", 1 "lpt2:", 2 "lpt3:"
    char setup_name[70];     // printer setup file name without ".set"; "" = none
    uint8_t cpi_index;       // normal characters per inch: 0 = 10, 1 = 12, 2 = 17
    uint8_t lpi_index;       // normal lines per inch: 0 = 6, 1 = 8
    int16_t printable_width; // tenths of an inch: paper width less half an inch
    int16_t paper_length;    // tenths of an inch
    uint8_t form_feed;       // 1 = send a form feed to start a new page
    uint8_t cr_with_lf;      // 1 = send CR with LF
};

// Bytes 215 .. 217: blank entries on printed worksheets.
struct WorksheetCounts {
    uint8_t spouses;
    uint8_t parents;
    uint8_t children;
};

extern char data_directory[65];  // where card files live; "" = current; ends in ":" "\" or "/"
extern char index_directory[65]; // where key files live; same rules
extern PrinterSettings printer_settings;
extern WorksheetCounts worksheet_counts;

// Puts the built-in defaults back into the colours, directories, printer
// settings and worksheet counts.
void config_set_defaults();

// The 218-byte file image of the settings now in memory.
void config_build_image(uint8_t image[CONFIG_FILE_SIZE]);

// Takes the first n bytes of a file image (n <= 218) into the settings; the
// settings behind them stay as they are. Strings are kept terminated and index
// fields outside their range fall back to the default.
void config_apply_image(const uint8_t* bytes, size_t n);

// Reads kinfolio.cfg from the current directory or along the PATH (once at
// start-up). A missing file leaves the settings; a short one is reported and the
// bytes present are used.
void config_read();

// Writes kinfolio.cfg in the current directory; failures are reported.
void config_write();

// ---------------------------------------------------------------------------
// data_file.cpp, data_file_create.cpp, index_rebuild.cpp: the data file pair.
// (Also create_file_dialog.cpp, and card_file_io.cpp: record and header-word access.)
//
// Card file layout (little-endian):
//   offset width  field
//   0      u32    count_offset: where the highest_number word lies (end of the dictionary)
//   4      u32    dictionary_offset: where the engine dictionary begins (518 in new files)
//   8      3      magic "CRD"
//   11     2 x i16 file version 1, 1
//   15     u32    update_stamp: raised by one each time the pair is closed
//   19     i16    record size 505 (written, not read back)
//   21     i16    free_chain: first card number free for re-use, 0 = none
//   23     6      event group counts
//   29     200    20 event definitions of 10 bytes
//   229    1+288  reserved, written as zero
//   518    90     dictionary of this system
//   count_offset  i16 highest_number (records 1..highest_number exist)
//   count_offset + 2 + 505 x N: record N; record 0 is the blank template (all zero)
// A new pair: count_offset 608, records_base 610, card file 1115 bytes.

struct DeskEntry;

constexpr int CRD_HEADER_SIZE = 518;    // bytes before the dictionary
constexpr int CRD_FREE_CHAIN_AT = 21;   // i16 first free card number, 0 = none
constexpr int CRD_UPDATE_STAMP_AT = 15; // u32
constexpr int CRD_MAGIC_AT = 8;         // "CRD"
constexpr int CRD_VERSION_AT = 11;      // 2 x i16
constexpr int CRD_RECORD_SIZE_AT = 19;  // i16 505
constexpr int CRD_EVENT_TABLE_AT = 23;  // the 206 bytes of the event table
constexpr int CRD_FIXED_PART = 15;      // offsets, magic and version: read before anything else
constexpr int FILE_VERSION_MAJOR = 1;
constexpr int FILE_VERSION_MINOR = 1;
constexpr int CRD_NEW_COUNT_OFFSET = 608; // count_offset of a new pair
constexpr long CRD_NEW_FILE_SIZE = 1115;  // a new card file: header, dictionary, count, record 0

// Opens the pair named `name` (data_file_name, 44 bytes), offering the picker and
// the create dialogue; 1 when a pair is open on return, 0 when the user gave up.
int data_file_ensure_open(char* name);
// Opens an existing pair: 1, or 0 after telling the user why (not found, not
// compatible, damaged header). The key file is rebuilt when it is missing,
// damaged or stamped differently. `name` becomes data_file_name.
int data_file_open(const char* name);
// Creates a new empty pair in the data and index directories: 1 / 0.
int data_file_create(const char* name);
// Asks for a new name in the current window and creates the pair: 1 / 0; name
// (44 bytes) receives the new stem.
int create_file_dialog(char* name);
// Recreates the key file stamped `stamp` and inserts both keys of every name of
// every main card.
void index_rebuild(uint32_t stamp);
// Reads record `number` (505 bytes) into buffer; nullptr when the seek or the
// read fails or comes back short.
uint8_t* card_record_read(int number, uint8_t* buffer);
// Files New and Changed desk cards, writes highest_number and update_stamp into
// the header, closes the card file.
void data_file_close();
// Ends the program with `message` (abort_program). While a pair is still being
// opened or created its card file is closed first: the exit path closes only
// an open pair, and would leave the card file and its disk marker behind.
[[noreturn]] void data_file_abort(const char* message);

// The card file's own name as opened (directory, stem, ".CRD"); "" while none is
// open. The disk-space dialogue never offers the open pair's files for deletion.
extern char card_file_path[128];

// 16-bit header words of the open card file (highest_number, free_chain). Reads
// give 1 / 0 (seek or read failed or short); writes 1 / 0.
int card_file_read_word(long at, int* value);
int card_file_write_word(long at, int value);

// ---------------------------------------------------------------------------
// file_cards.cpp, card_numbers.cpp, card_delete.cpp: saving cards.
// (Also card_write.cpp.)

constexpr int CARD_WARNING = 2000;

// File cards without the filing window (set by the exit path after a fatal
// error, by a quit request and by filing under memory pressure).
extern bool quiet_filing;

// Writes every New or Changed desk card (desk order) and marks it Saved. Checks
// first that the disk has room for the file's growth, offering to delete files.
// 1 when every such card was written, 0 otherwise (no file open, a write failed,
// the user gave up for lack of space, a damaged card was held back).
int file_cards();
// file_cards with quiet_filing set for its time: the filing the desk's memory
// policy falls back on when memory runs short.
int file_cards_quietly();
// Writes the main record and every expansion record of one card: 1 / 0. A card
// that is not deleted must pass check_card_layout, or nothing is written.
int card_write(DeskEntry* entry);
// True when card_write would write the card: its record numbers lie in
// 1..CARD_LIMIT, none twice, its nodes match its capacity, and (unless it is
// being freed) check_card_layout passes.
bool card_write_allowed(const DeskEntry* entry);
// A number for a new card or expansion record: the head of the free chain, else
// highest_number + 1 (raising highest_number); 0 when the file is full or the
// free chain is damaged (the user is told; a damaged chain is dropped from the
// header, so that later numbers come after the highest).
int card_number_new();
// The debug checker of the free chain: walks it from the header, never looping.
// 1 when every number on it lies in 1..highest_number, names a deleted record
// and comes only once; else 0 with the fault in why (n bytes, may be nullptr).
// *length (may be nullptr) receives the numbers walked.
int check_free_chain(char* why, size_t n, int* length);
// The head of a free chain walked and found sound since the pair was opened,
// 0 = none known. card_delete keeps it when it puts a card on a sound chain;
// opening or creating a pair clears it.
extern int free_chain_sound_head;
// Asks before deleting a card; refuses a card that is still linked. 1 when deleted.
int card_delete_confirm(DeskEntry* entry);
// Frees the card's records onto the free chain, removes its name keys and
// releases it from the desk. 1; 0 when its records could not be written (the
// card is then left as it was, marked changed so that the next filing
// rewrites its records).
int card_delete(DeskEntry* entry);

// ---------------------------------------------------------------------------
// data_file_state.cpp: the open data file pair, as every subsystem sees it.

extern bool pair_is_open;     // a card file and its key file are open
extern long records_base;     // file offset of record 0 (count_offset + 2; 610 in new files)
extern int highest_number;    // highest card number in use (records 1..highest_number exist)
extern uint32_t update_stamp; // raised by one each time the pair is closed
extern int card_file_handle;  // guarded handle of the card file; -1 = none

// The longest data file stem (data_file_name holds one more byte for the zero).
constexpr int DATA_FILE_NAME_MAX = 43;
extern char data_file_name[DATA_FILE_NAME_MAX + 1]; // stem of the data file; "" = none chosen

} // namespace kinfolio
