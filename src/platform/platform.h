// The machine as the rest of the program sees it: an 80 x 25 cell screen with a
// cursor and tones, a keyboard that gives PC key codes, files and directories with
// a critical-error hook and fault injection, free disk space, a memory budget, a
// clock in PC timer ticks, printer ports, and the process exit.
//
// Nothing here knows about cards, windows or menus. Every subsystem reaches the
// machine only through these calls; no other folder calls ncurses, POSIX or the
// <cstdio> file functions directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kinfolio {

// ---------------------------------------------------------------------------
// console.cpp: the video buffer of (character, attribute) cells, the cursor,
// tones and the keyboard, over one of two backends.

constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_ROWS = 25;

enum ConsoleBackend {
    CONSOLE_TERMINAL, // ncursesw on the controlling terminal
    CONSOLE_VIRTUAL   // in memory, driven by a key script (tests)
};

// Console cursor shapes (the same numbers as the keyboard layer's cursor shapes).
enum ConsoleCursor { CONSOLE_CURSOR_UNDERLINE = 0, CONSOLE_CURSOR_BLOCK = 1, CONSOLE_CURSOR_HIDDEN = 2 };

// Opens the console on the given backend and blanks the cell buffer (attribute
// 0x07). For the terminal backend, returns false with a one-line reason in
// `why` (standard input not a terminal, TERM unset or unknown) and leaves the
// terminal untouched. Installs the SIGHUP/SIGTERM handlers (see
// platform_quit_requested) and ignores SIGINT and SIGQUIT.
bool console_open(ConsoleBackend backend, std::string* why);

// Restores the terminal (cursor shown, normal mode, screen cleared). Safe to call
// more than once and from any way out of the program.
void console_close();

// Which backend is open, and whether the display is the "monochrome adapter"
// (a terminal without colours).
ConsoleBackend console_backend();
bool console_monochrome();

// Cell access: characters are code page 437 bytes. Positions outside the screen
// are ignored on write and read as (blank, 0x07).
void console_write_cell(int row, int col, uint8_t ch, uint8_t attr);
void console_read_cell(int row, int col, uint8_t* ch, uint8_t* attr);

// Scrolls the rectangle (inclusive corners) up or down by n rows, filling the
// rows that come free with blanks in `attr`; n = 0 or n beyond the height blanks
// the whole rectangle (as the PC's scroll service does).
void console_scroll_up(int left, int top, int right, int bottom, int n, uint8_t attr);
void console_scroll_down(int left, int top, int right, int bottom, int n, uint8_t attr);

// The hardware cursor.
void console_set_cursor(int row, int col);
void console_get_cursor(int* row, int* col);
void console_set_cursor_shape(ConsoleCursor shape);
ConsoleCursor console_cursor_shape();

// A tone of `hz` for about `ms` milliseconds; never blocks the program (the
// terminal rings its bell).
void console_tone(int hz, int ms);

// Returns the next key code, or 0 when none is waiting. An ordinary key is its
// character code (1..255); an extended key is 256 + its PC scan code (F1 315 ...
// F10 324, Up 328, Shift+Tab 271, Alt+P 281, Alt+M 306, Alt+D 288 ...). Enter is
// 13, the terminal's erase key is 8, Ctrl+Backspace is 127. When no key waits,
// the terminal backend first sends the changed cells to the terminal.
// F12 is not returned: it raises the print-screen request instead. A character
// typed at the terminal (UTF-8, or the locale's own encoding) is its code page
// 437 byte; one that code page lacks arrives as CONSOLE_KEY_NO_CHARACTER.
int console_poll_key();
// The code of a typed character that code page 437 cannot hold: 256, the code of
// a keystroke that carries neither a character nor a scan code, which no screen
// takes.
constexpr int CONSOLE_KEY_NO_CHARACTER = 256;

// Waits until a key may be waiting (or a resize or a signal arrived). The
// terminal backend blocks on its input; the virtual backend, whose key script
// has run out, calls the exhausted hook (tests fail there instead of hanging).
void console_wait_key();

// Sends the changed cells to the terminal now (the terminal backend does this by
// itself whenever console_poll_key finds no key).
void console_flush();

// The print-screen request (F12 on a terminal): returns true once per request.
bool console_take_print_request();

// Bytes written to the terminal since the console opened (for the benchmark).
uint64_t console_bytes_sent();

// ---------------------------------------------------------------------------
// virtual_console.cpp: what the tests see of the virtual backend.

// Appends key codes to the script; they are returned by console_poll_key in order.
void vconsole_push_keys(const std::vector<int>& keys);
void vconsole_clear_keys();
size_t vconsole_keys_left();

// The 80 character bytes of a screen row, and one cell's attribute.
std::string vconsole_row(int row);
uint8_t vconsole_attr(int row, int col);

// The whole screen as 25 lines of text (for failure messages).
std::string vconsole_dump();

// The frequencies of the tones sounded since the last clear.
std::vector<int> vconsole_tones();
void vconsole_clear_tones();

// Raises the print-screen request as F12 does on a terminal.
void vconsole_request_print();

// Called with each key of the script just before the program receives it, so
// that a test can see the screen the user would have seen when pressing it
// (nullptr removes the observer).
void vconsole_set_key_observer(void (*observer)(int key));

// Called when the program waits for a key after the script has run out. The hook
// either pushes more keys and returns (the program reads them) or does not
// return (a test ends the flow there); without a hook, or when it returns
// without keys, the process prints the screen to stderr and exits with code 99.
void vconsole_set_exhausted_hook(void (*hook)());

// ---------------------------------------------------------------------------
// cp437.cpp: the code page of the program's characters.

// The byte whose glyph is the Unicode character, or -1 when none is.
int cp437_from_unicode(uint32_t wc);
// The byte's glyph as UTF-8 (1 to 3 bytes) appended to out.
void cp437_append_utf8(uint8_t ch, std::string* out);

// The code page's accented letters (128..165), each as its letter without the
// accent: the one table of base letters, capital and small. A blank stands for
// a character there that is no accented letter (the ligatures, the signs).
constexpr char CP437_BASE_LETTERS[] = "CueaaaaceeeiiiAAE  ooouuyOU     aiounN";
constexpr int CP437_FIRST_ACCENTED = 128;
constexpr int CP437_LAST_ACCENTED = 165;
static_assert(sizeof CP437_BASE_LETTERS - 1 == CP437_LAST_ACCENTED - CP437_FIRST_ACCENTED + 1,
              "one base letter for each code");
// The base letter of an accented letter (Ç C, ü u, Å A, ñ n); 0 for every
// other character.
constexpr uint8_t cp437_base_letter(uint8_t ch) {
    if (ch < CP437_FIRST_ACCENTED || ch > CP437_LAST_ACCENTED) return 0;
    char base = CP437_BASE_LETTERS[ch - CP437_FIRST_ACCENTED];
    return base == ' ' ? 0 : static_cast<uint8_t>(base);
}

// ---------------------------------------------------------------------------
// process.cpp: process exit, signals and the environment.

// Ends the process with the exit code (after console_close). A test may install
// a hook that is called instead; the hook must not return.
[[noreturn]] void platform_exit(int code);
void platform_set_exit_hook(void (*hook)(int code));

// True once SIGHUP or SIGTERM has arrived; the keyboard layer then leaves
// through the orderly exit path. Tests may raise it with platform_request_quit.
bool platform_quit_requested();
void platform_request_quit(bool on);

// The environment variable's value, or nullptr.
const char* platform_getenv(const char* name);

// The directory that holds the running program's executable, without a
// trailing "/"; "" when the system cannot say. Files installed with the
// program (the help file, the sample family) are found from it.
std::string platform_program_dir();

// ---------------------------------------------------------------------------
// clock.cpp: PC timer ticks, time stamps and the date. Tests may set all three.

constexpr double TICKS_PER_SECOND = 18.2;

// Ticks of 1/18.2 s of a monotonic clock since the program started (wraps at
// 2^32).
uint32_t clock_ticks();
// Seconds since 1 January 1970.
int64_t clock_seconds();
// The local date: year (4 digits), month 1..12, day 1..31.
void clock_local_date(int* year, int* month, int* day);

// Test settings: a fixed tick count (advanced only by clock_advance_ticks), fixed
// seconds, a fixed date; clock_use_real puts the real clock back.
void clock_set_ticks(uint32_t ticks);
void clock_advance_ticks(uint32_t ticks);
void clock_set_seconds(int64_t seconds);
void clock_set_date(int year, int month, int day);
void clock_use_real();

// ---------------------------------------------------------------------------
// memory.cpp: the memory budget that every card and table allocation draws on.

// Allocates n bytes from the budget (zero-filled), or returns nullptr when the
// budget has less than n bytes left.
void* mem_alloc(size_t n);
// Gives a block of mem_alloc back to the budget; nullptr is ignored.
void mem_free(void* p);
// Bytes left in the budget.
size_t mem_available();
// The same as a long: the Alt+M figure, and the engine's pool sizing.
long free_memory();
// Sets the whole budget (tests); the default is KINFOLIO_MEMORY bytes, or a
// budget large enough that a full file never meets memory pressure.
void mem_set_budget(size_t bytes);

// ---------------------------------------------------------------------------
// files.cpp: file handles, streams, directories and disk space.
//
// Paths are the program's paths: "/" or "\" separate directories, and a leading
// drive prefix "X:" stands for the directory named by KINFOLIO_DRIVE_X (unset:
// the open fails like a missing file). Every call that fails leaves the system's
// error number for fs_last_error.

// What the critical-error hook is told about a failing call.
struct CriticalErrorInfo {
    bool device_error; // the failing device is not a disk (a printer port)
    bool writing;      // the failing operation was a write
    int drive;         // 0 = A, 1 = B, 2 = C ...
    int error_code;    // 0..12 as the PC reports them (0 write protected, 2 drive not ready,
                       // 10 write fault, 11 read fault, 12 general failure)
};
constexpr int CRITICAL_RETRY = 1;
constexpr int CRITICAL_FAIL = 3;

// Installed by the operating-system services: called when a file call fails with
// an I/O error (EIO, EROFS, ENXIO, ENODEV ...); CRITICAL_RETRY repeats the call,
// CRITICAL_FAIL lets it fail. A full disk is not a critical error: the write
// comes back short.
void fs_set_critical_handler(int (*handler)(const CriticalErrorInfo* info));

constexpr int FS_READ_ONLY = 0;
constexpr int FS_READ_WRITE = 2;

// Handles: >= 0, or -1 on failure.
int fs_open(const char* path, int mode);
// Creates or truncates a file for reading and writing.
int fs_create(const char* path);
// Opens a file for reading and writing, creating it when it is missing, and
// leaves what it holds: a file about to be written anew is cut to its new
// size afterwards with fs_truncate, never to zero first (a file system may
// write a file cut to nothing out to the disk at once when it is closed).
int fs_create_keep(const char* path);
// Sets the size of an open file (a write call for faults and kill points).
// 0, or -1.
int fs_truncate(int handle, long size);
long fs_read(int handle, void* buffer, size_t n);
long fs_write(int handle, const void* buffer, size_t n);
// whence: 0 from the start, 1 from the current position, 2 from the end.
long fs_seek(int handle, long position, int whence);
int fs_close(int handle); // 0 or -1

// Reads or writes n bytes at `position` without moving the file position (one
// system call where a seek and a transfer took two). Errors, critical errors,
// a full disk and injected faults as fs_read and fs_write (a fault of kind
// FS_OP_READ or FS_OP_WRITE).
long fs_read_at(int handle, void* buffer, size_t n, long position);
long fs_write_at(int handle, const void* buffer, size_t n, long position);

// Makes what was written to the file durable (its data and the size that
// reaches it) before it returns. 0, or -1 with the error for fs_last_error; an
// I/O error goes to the critical-error handler first. A fault of kind FS_OP_SYNC.
int fs_sync(int handle);
// Makes the entries of the directory holding `file_path` durable (a file made
// or removed there); counts as a sync call (faults of kind FS_OP_SYNC, kill
// points). 0, or -1 with the error for fs_last_error.
int fs_sync_directory(const char* file_path);
// Fuzz targets, which try the logic and not the disk: with false, fs_sync still
// counts its call (faults, kill points) but does not wait for the disk.
void fs_set_sync_to_disk(bool on);

// files_lock.cpp: advisory locks on whole files, one writer per file.
//
// The lock belongs to the open handle and goes with it when the handle is
// closed or the program ends in any way (a killed program leaves no stale
// lock). Two handles of one file conflict even within one program.

// Takes the exclusive lock of an open file without waiting: 0, or -1 when
// another handle holds a lock on it (fs_last_error EWOULDBLOCK) or the file
// system refused.
int fs_lock_exclusive(int handle);
// Takes a shared lock (readers that must not see a writer) without waiting.
int fs_lock_shared(int handle);
// Gives the handle's lock up.
void fs_unlock(int handle);
// True when fs_lock_exclusive failed because another holder has the file.
bool fs_lock_conflict(int error);

// Streams. Text mode (no "b" in the mode) writes "\n" as CR LF and reads CR LF
// and LF alike as "\n".
struct FsStream;
FsStream* fs_stream_open(const char* path, const char* mode);
int fs_stream_close(FsStream* stream);
size_t fs_stream_read(void* buffer, size_t size, size_t count, FsStream* stream);
size_t fs_stream_write(const void* buffer, size_t size, size_t count, FsStream* stream);
// One byte, or -1 at the end of the file or on an error.
int fs_stream_getc(FsStream* stream);
int fs_stream_putc(int ch, FsStream* stream);
// Reads a line of at most n - 1 bytes (the "\n" included when it fits), like
// fgets; returns false at the end of the file. NUL bytes in the file are read as
// blanks so that a line is always a C string.
bool fs_stream_gets(char* buffer, int n, FsStream* stream);
bool fs_stream_eof(FsStream* stream);
int fs_stream_flush(FsStream* stream);
// Writes out what the stream holds and makes the file durable (fs_sync): 0 or -1.
int fs_stream_sync(FsStream* stream);

struct FsStat {
    int64_t size;     // bytes
    int64_t mtime;    // seconds since 1970
    int64_t mtime_ns; // nanoseconds within that second
    uint64_t device;  // the file system that holds it
    uint64_t inode;   // the file within that file system
    int drive;        // 0 = A ... from the path's drive prefix, 2 (C) without one
};
bool fs_stat(const char* path, FsStat* out);
bool fs_handle_stat(int handle, FsStat* out);
bool fs_exists(const char* path);
// True when the directory ("" = the current one; a drive prefix resolved)
// exists and new files can be made in it.
bool fs_directory_writable(const char* directory);
// True when the file exists and this process may write it (a read-only file,
// or one on a read-only mount, is not).
bool fs_file_writable(const char* path);
int fs_remove(const char* path); // 0 or -1
int fs_rename(const char* from, const char* to);

int fs_last_error();                  // errno of the last failing call
const char* fs_error_text(int error); // the system's text for it

// The path as the machine names it (drive prefix and "\" resolved). False when the
// drive prefix names nothing or the result does not fit in n bytes.
bool fs_native_path(const char* path, char* out, size_t n);

// The drive number a path names (0 = A ...): its drive prefix, else 2 (C).
int fs_path_drive(const char* path);

// Directory search: every ordinary file in `directory` (empty = current) whose
// name ends in `extension` (".CRD"; letter case ignored; "" = every file), in name
// order. fs_search_next gives the names one by one (without directory).
bool fs_search_begin(const char* directory, const char* extension);
bool fs_search_next(char* name, size_t n);

// Free and total bytes of the file system holding `directory` (empty = current).
bool fs_disk_space(const char* directory, uint64_t* free_bytes, uint64_t* total_bytes,
                   uint32_t* cluster_bytes);
// Tests: a fixed free-space figure for fs_disk_space (negative: the real one).
void fs_set_free_space_override(int64_t free_bytes);

bool fs_current_dir(char* out, size_t n);
bool fs_change_dir(const char* path);
// Makes a new, empty directory of the program's own under the machine's
// temporary directory (TMPDIR, else /tmp); its path (without a trailing "/")
// in out. False when none can be made.
bool fs_make_temp_dir(char* out, size_t n);
// Removes an empty directory: 0 or -1.
int fs_remove_dir(const char* path);

// Fault injection (tests). The nth call from now (1 = the next) of the kind given
// fails with error number `error`; with short_io a read or write instead moves
// only half the bytes asked (and no error). Faults fire once.
enum FsOp { FS_OP_OPEN, FS_OP_CREATE, FS_OP_READ, FS_OP_WRITE, FS_OP_SEEK, FS_OP_CLOSE, FS_OP_SYNC };
void fs_inject_fault(FsOp op, int nth, int error, bool short_io);
// A disk that fills (tests): files may grow by `bytes` more in all, after which
// a write that would grow one comes back short with ENOSPC, as on a full disk
// (writing over bytes a file holds still works); -1 lifts the limit.
void fs_set_space_limit(long bytes);
void fs_clear_faults();

// Crash trials: the nth write or sync call from now (1 = the next; 0 = never)
// ends the program at once with SIGKILL, before the call reaches the file, as a
// power cut or a kill would. fs_write_count gives the write and sync calls
// made so far, so that a trial can choose its kill points.
void fs_set_kill_point(long nth);
// Power-cut trials: the nth write or sync call from now ends the program with
// SIGKILL as a power cut would, the disk torn as `how` says: the write only
// begun (FS_TEAR_PREFIX: its first half), whole but for one sector in its
// middle (FS_TEAR_SECTOR), or every write to a file since that file's last
// sync lost (FS_TEAR_UNSYNCED). A tear at a sync call is a plain kill, or for
// FS_TEAR_UNSYNCED the loss of the unsynced writes.
enum FsTear { FS_TEAR_NONE, FS_TEAR_PREFIX, FS_TEAR_SECTOR, FS_TEAR_UNSYNCED };
void fs_set_tear_point(long nth, FsTear how);
long fs_write_count();

// ---------------------------------------------------------------------------
// printer.cpp: the parallel printer ports lpt1: to lpt3: (port 0 to 2).
//
// A port is /dev/lp0 .. /dev/lp2, or the device or file named by KINFOLIO_LPT1 ..
// KINFOLIO_LPT3, or the command such a variable names after a "|" (the job's
// bytes go to its standard input). Results are the PC printer status byte: 0x01 time-out, 0x08 I/O
// error, 0x10 selected, 0x20 out of paper, 0x40 acknowledge, 0x80 not busy.
int lpt_init(int port);
int lpt_status(int port);
int lpt_write(int port, uint8_t byte);
// The end of a job on the port: a port that names a command ("|lp") has its
// bytes written, its input closed and the command waited for (0x08 when it
// failed); the status of any other port as lpt_status gives it.
int lpt_finish(int port);
// Closes every port the program opened (commands are waited for).
void lpt_close_all();
// The printer status byte after initialising, asking, or writing a byte, for
// port 0..2 (lpt1: .. lpt3:).
int printer_init(int port);
int printer_status(int port);
int printer_write(int byte, int port);
// The end of a print job on the port (a print-queue command gets its input
// closed and is waited for); the status byte of how it ended.
int printer_finish(int port);

// ---------------------------------------------------------------------------
// disk_space.cpp: the free space of a drive.

// The free-space query's result, in bytes (free and total over 32 bits are held
// at the 32-bit maximum; used is always total - free).
struct DiskSpace {
    uint32_t free_bytes;
    uint32_t used_bytes;
    uint32_t cluster_bytes; // allocation unit
    uint32_t total_bytes;
};

// Free space of drive (0 = A ...). A drive that cannot be asked ends the
// program with "dos error on get free space".
void disk_space(int drive, DiskSpace* space);

// ---------------------------------------------------------------------------
// file_patterns.cpp: the directory search over a wildcard pattern.

// Directory search over a pattern with wildcards ("C:\DATA\*.CRD"). `out`
// (out_size bytes) receives the pattern's directory part and the name found.
// Only one search runs at a time; names that do not fit in out are skipped.
bool find_first(const char* pattern, char* out, size_t out_size);
bool find_next(const char* pattern, char* out, size_t out_size);

} // namespace kinfolio
