// Data files and configuration: the guarded file calls and the file picker, the
// configuration file, the data file pair and saving cards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// ---------------------------------------------------------------------------
// guarded_files.cpp: every file access of the program, with the disk check.
//
// Each call tests disk_failed before and after the machine's call; when it is
// set the program ends through abort_program with the system's text for the
// last error. Handles are -1 on failure.
//
// A file opened through these calls is tracked: an empty marker file is made
// beside it ("%08d.tmp" from a counter that only grows) and its time stamp kept.
// Before each access the marker must still be there with the same time stamp;
// otherwise the user is asked for the right disk until it is. Closing deletes
// the marker. At most MAX_TRACKED_FILES are tracked; more files work untracked.

constexpr int MAX_TRACKED_FILES = 6;
constexpr uint32_t VERIFY_TICKS = 54;   // about three seconds of PC timer ticks
constexpr int TRACKED_PATH_SIZE = 65;   // a tracked path holds at most 64 characters
constexpr int MARKER_NAME_SIZE = 80;    // directory of the file + "%08d.tmp"

struct OpenFileEntry {
    char path[TRACKED_PATH_SIZE];  // the file's name as opened (directory included)
    int handle;                    // the handle, or -1 for a stream
    FsStream* stream;              // the stream, or nullptr for a handle
    int64_t marker_time;           // marker's time stamp when made: seconds since 1970
    int64_t marker_time_ns;        // ... and nanoseconds within that second
    char marker[MARKER_NAME_SIZE]; // the marker file's name, in the file's directory
    int16_t drive;                 // drive letter of the file ('A' + drive number)
};

// The tracked files, in no particular order (entries 0 .. tracked_count - 1).
extern OpenFileEntry tracked_files[MAX_TRACKED_FILES];
extern int tracked_count;

int guarded_open(const char* path);                     // existing file, read/write, binary
int guarded_open_read_only(const char* path);           // existing file, reading only
// The permission of guarded_create: an ordinary file the user may read and write.
constexpr int FILE_READ_WRITE = 0x0180;
int guarded_create(const char* path, int permission);   // create or truncate; registered
FsStream* guarded_stream_open(const char* path, const char* mode);
FsStream* guarded_stream_open_binary(const char* path, const char* mode); // mode + "b"
long guarded_read(int handle, void* buffer, size_t n);
long guarded_write(int handle, const void* buffer, size_t n);
long guarded_seek(int handle, long position, int whence);
size_t guarded_stream_write(const void* buffer, size_t size, size_t count, FsStream* stream);
long guarded_fill(FsStream* stream, int byte, long count);
int guarded_close(int handle);              // 0 or -1; the marker goes in any case
int guarded_stream_close(FsStream* stream); // 0 or -1; the marker goes in any case

// True when `name` is the marker of a file open now (letter case ignored). Only
// the name after the last directory separator is compared: marker names are
// unique for the whole run, whatever directory they are in.
bool is_marker_file(const char* name);

// Forgets every tracked file and the last verification, deleting their markers
// (tests, between cases; the files themselves are not closed).
void guarded_files_reset();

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
// pick_file.cpp

constexpr int PICK_LIMIT = 40;        // names listed at most
constexpr int PICK_NAME_SIZE = 44;    // a chosen name holds at most 43 characters
constexpr int PICK_SHOWN_CHARS = 8;   // characters of a name shown in the list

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
    uint8_t port;              // 0 "lpt1:", 1 "lpt2:", 2 "lpt3:"
    char setup_name[70];       // printer setup file name without ".set"; "" = none
    uint8_t cpi_index;         // normal characters per inch: 0 = 10, 1 = 12, 2 = 17
    uint8_t lpi_index;         // normal lines per inch: 0 = 6, 1 = 8
    int16_t printable_width;   // tenths of an inch: paper width less half an inch
    int16_t paper_length;      // tenths of an inch
    uint8_t form_feed;         // 1 = send a form feed to start a new page
    uint8_t cr_with_lf;        // 1 = send CR with LF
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
//
// Card file layout (little-endian): 0 u32 count_offset, 4 u32 dictionary_offset,
// 8 "CRD", 11 2 x i16 version 1,1, 15 u32 update_stamp, 19 i16 record size 505,
// 21 i16 free_chain, 23 6 event counts, 29 200 event table, 229 1 + 288 reserved,
// 518 dictionary, count_offset i16 highest_number, then 505-byte records.

struct DeskEntry;

constexpr int CRD_HEADER_SIZE = 518;       // bytes before the dictionary
constexpr int CRD_FREE_CHAIN_AT = 21;      // i16 first free card number, 0 = none
constexpr int CRD_UPDATE_STAMP_AT = 15;    // u32

// Opens the pair named `name` (data_file_name, 44 bytes), offering the picker and
// the create dialogue; 1 when a pair is open on return, 0 when the user gave up.
int data_file_ensure_open(char* name);
int data_file_open(const char* name);      // 1 / 0
int data_file_create(const char* name);    // 1 / 0
int create_file_dialog(char* name);        // 1 / 0; name receives the new stem
// Recreates the key file stamped `stamp` and inserts both keys of every name of
// every main card.
void index_rebuild(uint32_t stamp);
// Reads record `number` (505 bytes) into buffer; nullptr when the seek or the
// read fails or comes back short.
uint8_t* card_record_read(int number, uint8_t* buffer);
// Files New and Changed desk cards, writes highest_number and update_stamp into
// the header, closes the card file.
void data_file_close();

// ---------------------------------------------------------------------------
// file_cards.cpp, card_numbers.cpp, card_delete.cpp: saving cards.

constexpr int CARD_WARNING = 2000;

int file_cards();                          // 1 when every New/Changed desk card was written
int card_write(DeskEntry* entry);          // 1 / 0: main record and every expansion
int card_number_new();                     // a free number, or 0 when none is left
int card_delete_confirm(DeskEntry* entry); // 1 when deleted
int card_delete(DeskEntry* entry);         // 1

// ---------------------------------------------------------------------------
// data_file_state.cpp: the open data file pair, as every subsystem sees it.

extern bool pair_is_open;        // a card file and its key file are open
extern long records_base;        // file offset of record 0 (count_offset + 2; 610 in new files)
extern int highest_number;       // highest card number in use (records 1..highest_number exist)
extern uint32_t update_stamp;    // raised by one each time the pair is closed
extern int card_file_handle;     // guarded handle of the card file; -1 = none
