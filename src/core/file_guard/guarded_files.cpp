// The guarded file calls: every file access of the program goes through here, so
// that the right disk is in the drive and nothing is written after a disk has
// failed for good.
//
// Invariants:
//   1. guard.tracked_files[0 .. tracked_count - 1] are the tracked open files; each has
//      exactly one marker file on disk, created when it was opened.
//   2. An entry is keyed by its handle (stream == nullptr) or its stream
//      (handle == -1), never both.
//   3. last_handle / last_stream name the entry verified last, or nothing; they
//      are cleared when that entry goes, so a reused handle number is verified
//      afresh.
//   4. marker_counter only grows: a marker name is never handed out twice in a
//      run, whatever directory it is in.

#include "file_guard/file_guard.h"
#include "file_guard/save_journal.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "platform/asker.h"
#include "platform/hooks.h"

namespace kinfolio {

// The guard's state is one per process, as the open files and the disks it
// watches are: every family file and every other file the process opens goes
// through this one table, and a disk that failed for good stops every write.
struct FileGuard {
    OpenFileEntry tracked_files[MAX_TRACKED_FILES];
    int tracked_count = 0;
    bool tracking = true;     // files are tracked with markers
    bool disk_failed = false; // a disk failed for good: nothing more is written

    int marker_counter = 0;          // next number tried for a marker name
    int last_handle = -1;            // the entry verified last: its handle ...
    FsStream* last_stream = nullptr; // ... or its stream
    uint32_t verify_deadline = 0;    // ticks until which it is not verified again
};
static FileGuard guard;

int guarded_tracked_count() {
    return guard.tracked_count;
}

const OpenFileEntry* guarded_tracked_file(int i) {
    return i >= 0 && i < guard.tracked_count ? &guard.tracked_files[i] : nullptr;
}

bool guarded_disk_failed() {
    return guard.disk_failed;
}

void guarded_set_disk_failed(bool failed) {
    guard.disk_failed = failed;
}

// Asks for the disk of a tracked file.
static void ask_for_disk(const char* path, char drive, bool missing) {
    asker().insert_disk(path, drive, missing);
}

// Ends the program when a disk has failed for good.
static void check_disk_failed() {
    if (guard.disk_failed) { fatal_error(fs_error_text(fs_last_error())); }
}

// True when the path fits an OpenFileEntry; otherwise tells the user and the
// file is not opened at all (a cut path would name another file).
static bool path_fits(const char* path) {
    if (strlen(path) < sizeof(guard.tracked_files[0].path)) { return true; }
    notice("File name too long (over %d characters)", TRACKED_PATH_SIZE - 1);
    return false;
}

// The entry of a handle or a stream, or nullptr when it is not tracked.
static OpenFileEntry* find_entry(int handle, FsStream* stream) {
    for (int i = 0; i < guard.tracked_count; i++) {
        OpenFileEntry* e = &guard.tracked_files[i];
        if (stream != nullptr ? e->stream == stream : (e->stream == nullptr && e->handle == handle)) {
            return e;
        }
    }
    return nullptr;
}

// Length of the directory part of a path: up to its last "/", "\" or drive ":".
static size_t directory_length(const char* path) {
    size_t len = 0;
    for (size_t i = 0; path[i] != '\0'; i++) {
        if (path[i] == '/' || path[i] == '\\' || path[i] == ':') { len = i + 1; }
    }
    return len;
}

// The marker's time stamp as the file system reports it.
static bool marker_stamp(const char* marker, int64_t* seconds, int64_t* nanoseconds) {
    FsStat st;
    if (!fs_stat(marker, &st)) { return false; }
    *seconds = st.mtime;
    *nanoseconds = st.mtime_ns;
    return true;
}

void guarded_files_track(bool on) {
    guard.tracking = on;
}

// Starts tracking a file just opened: makes its marker and fills an entry. A
// file whose status or marker cannot be had stays open untracked (asking for a
// disk whose marker could never be made would never end).
static void register_file(const char* path, int handle, FsStream* stream) {
    if (!guard.tracking) { return; }
    FsStat st;
    bool have_status = stream != nullptr ? fs_stat(path, &st) : fs_handle_stat(handle, &st);
    if (!have_status) { return; }

    // Markers live in the file's own directory, so they are on the same disk.
    char marker[MARKER_NAME_SIZE];
    size_t dir_len = directory_length(path);
    assert(dir_len < TRACKED_PATH_SIZE);
    // A folder that cannot be written gets no marker: making one would only
    // put the write-protect question to the user. Its files stay untracked.
    char directory[TRACKED_PATH_SIZE];
    snprintf(directory, sizeof directory, "%.*s", (int)dir_len, path);
    if (!fs_directory_writable(directory)) { return; }
    do {
        snprintf(marker, sizeof marker, "%.*s%08d.tmp", (int)dir_len, path, guard.marker_counter);
        guard.marker_counter++;
    } while (fs_exists(marker));

    if (guard.tracked_count >= MAX_TRACKED_FILES) {
        notice("Internal Error - too many files open");
        return;
    }

    int marker_handle = fs_create(marker);
    if (marker_handle < 0) { return; }
    fs_close(marker_handle);

    OpenFileEntry* e = &guard.tracked_files[guard.tracked_count];
    if (!marker_stamp(marker, &e->marker_time, &e->marker_time_ns)) {
        fs_remove(marker);
        return;
    }
    snprintf(e->path, sizeof e->path, "%s", path);
    snprintf(e->marker, sizeof e->marker, "%s", marker);
    e->handle = stream != nullptr ? -1 : handle;
    e->stream = stream;
    e->drive = (int16_t)('A' + st.drive);
    e->file_device = st.device;
    e->file_inode = st.inode;
    e->verified_until = clock_ticks(); // not checked yet: due at the first access
    guard.tracked_count++;
}

// Stops tracking a file being closed: deletes its marker and fills the gap with
// the last entry.
static void unregister_file(int handle, FsStream* stream) {
    OpenFileEntry* e = find_entry(handle, stream);
    if (e == nullptr) { return; }
    fs_remove(e->marker);
    if (guard.last_stream == e->stream && guard.last_handle == e->handle) {
        guard.last_handle = -1;
        guard.last_stream = nullptr;
    }
    *e = guard.tracked_files[guard.tracked_count - 1];
    guard.tracked_count--;
}

// True when the entry's marker is there with the time stamp it was made with.
static bool marker_matches(const OpenFileEntry* e) {
    int64_t seconds;
    int64_t nanoseconds;
    return marker_stamp(e->marker, &seconds, &nanoseconds) && seconds == e->marker_time &&
           nanoseconds == e->marker_time_ns;
}

// A marker that is gone while its file is still the very file that was opened
// (same file system, same file number) was deleted from under the program, not
// taken away with its disk: no disk the user could insert would bring it back,
// and asking for one forever would lose every unsaved card. The marker is made
// again instead. True when that worked.
static bool remake_lost_marker(OpenFileEntry* e) {
    FsStat st;
    if (fs_exists(e->marker) || !fs_stat(e->path, &st) || st.device != e->file_device ||
        st.inode != e->file_inode) {
        return false;
    }
    int marker_handle = fs_create(e->marker);
    if (marker_handle < 0) { return false; }
    fs_close(marker_handle);
    return marker_stamp(e->marker, &e->marker_time, &e->marker_time_ns);
}

// Makes sure the disk of a tracked file is in the drive before it is used: asks
// for it until its marker is back. The file used last is not checked again
// within VERIFY_TICKS of its last access.
static void verify_disk(int handle, FsStream* stream) {
    uint32_t now = clock_ticks();
    bool same = stream != nullptr ? stream == guard.last_stream
                                  : (guard.last_stream == nullptr && handle == guard.last_handle);
    if (same && (int32_t)(guard.verify_deadline - now) > 0) {
        guard.verify_deadline = now + VERIFY_TICKS;
        return;
    }
    OpenFileEntry* e = find_entry(handle, stream);
    if (e == nullptr) { return; }
    // Switching between two files on one disk (the card file and its index)
    // changes nothing that a check could find: the disk in the drive was seen
    // just now with the other file's marker, and this file was seen on it a
    // moment ago. Its marker is not looked at again.
    OpenFileEntry* last = find_entry(guard.last_handle, guard.last_stream);
    if (last != nullptr && last != e && (int32_t)(guard.verify_deadline - now) > 0 &&
        (int32_t)(e->verified_until - now) > 0 && last->drive == e->drive &&
        last->file_device == e->file_device) {
        e->verified_until = now + VERIFY_TICKS;
        guard.verify_deadline = now + VERIFY_TICKS;
        return;
    }
    while (!marker_matches(e) && !remake_lost_marker(e)) {
        // After the terminal has gone (the window closed, a shutdown) nobody can
        // put the disk back, and every prompt would come back unanswered at
        // once: asking again would never end. Nothing more is written to a
        // disk that cannot be verified; the program ends.
        if (platform_quit_requested()) {
            guard.disk_failed = true;
            fatal_error("Disk changed - changes not saved");
        }
        ask_for_disk(e->path, static_cast<char>(e->drive), !fs_exists(e->path));
    }
    guard.verify_deadline = clock_ticks() + VERIFY_TICKS;
    e->verified_until = guard.verify_deadline;
    guard.last_handle = e->handle;
    guard.last_stream = e->stream;
}

// Opens an existing file with the given mode and tracks it.
static int open_tracked(const char* path, int mode) {
    assert(path != nullptr);
    check_disk_failed();
    if (!path_fits(path)) { return -1; }
    int handle = fs_open(path, mode);
    check_disk_failed();
    if (handle >= 0) { register_file(path, handle, nullptr); }
    if (handle >= 0 && mode != FS_READ_ONLY) journal_opened(path, handle);
    return handle;
}

// Opens an existing file for reading and writing, without text translation.
int guarded_open(const char* path) {
    return open_tracked(path, FS_READ_WRITE);
}

// Opens an existing file for reading only (a file the program never writes,
// which may lie in a directory the user cannot write to).
int guarded_open_read_only(const char* path) {
    return open_tracked(path, FS_READ_ONLY);
}

// Creates or truncates a file and tracks it. The permission is that of an
// ordinary file the user may read and write; the machine gives it by itself.
int guarded_create(const char* path, int permission) {
    assert(path != nullptr);
    (void)permission;
    check_disk_failed();
    if (!path_fits(path)) { return -1; }
    int handle = fs_create(path);
    check_disk_failed();
    if (handle >= 0) { register_file(path, handle, nullptr); }
    return handle;
}

// Opens a file for writing anew without cutting it to nothing, and tracks it.
int guarded_create_keep(const char* path) {
    assert(path != nullptr);
    check_disk_failed();
    if (!path_fits(path)) { return -1; }
    int handle = fs_create_keep(path);
    check_disk_failed();
    if (handle >= 0) { register_file(path, handle, nullptr); }
    if (handle >= 0) journal_opened(path, handle);
    return handle;
}

// Sets the size of a file; 0 or -1.
int guarded_truncate(int handle, long size) {
    check_disk_failed();
    verify_disk(handle, nullptr);
    if (!journal_before_truncate(handle, size)) return -1;
    int result = fs_truncate(handle, size);
    if (result != 0) journal_write_failed(handle);
    check_disk_failed();
    return result;
}

// Opens a stream (text translation unless the mode holds "b") and tracks it.
FsStream* guarded_stream_open(const char* path, const char* mode) {
    assert(path != nullptr && mode != nullptr);
    check_disk_failed();
    if (!path_fits(path)) { return nullptr; }
    FsStream* stream = fs_stream_open(path, mode);
    check_disk_failed();
    if (stream != nullptr) { register_file(path, -1, stream); }
    return stream;
}

// Opens a stream without text translation: the mode with "b" appended.
FsStream* guarded_stream_open_binary(const char* path, const char* mode) {
    assert(mode != nullptr);
    char binary_mode[8];
    snprintf(binary_mode, sizeof binary_mode, "%.6sb", mode);
    return guarded_stream_open(path, binary_mode);
}

// Reads up to n bytes; returns the bytes read, or -1.
long guarded_read(int handle, void* buffer, size_t n) {
    check_disk_failed();
    verify_disk(handle, nullptr);
    long got = fs_read(handle, buffer, n);
    check_disk_failed();
    return got;
}

// Writes n bytes; returns the bytes written (short when the disk is full), or -1.
long guarded_write(int handle, const void* buffer, size_t n) {
    check_disk_failed();
    verify_disk(handle, nullptr);
    // A write the journal could not guard is not made: it fails as on a full disk.
    if (!journal_before_write(handle, -1, n)) return 0;
    long put = fs_write(handle, buffer, n);
    if (put != long(n)) journal_write_failed(handle);
    check_disk_failed();
    return put;
}

// Moves the file position; returns the new position, or -1.
long guarded_seek(int handle, long position, int whence) {
    check_disk_failed();
    verify_disk(handle, nullptr);
    long at = fs_seek(handle, position, whence);
    check_disk_failed();
    return at;
}

// Reads up to n bytes at `position`; returns the bytes read, or -1.
long guarded_read_at(int handle, void* buffer, size_t n, long position) {
    check_disk_failed();
    verify_disk(handle, nullptr);
    long got = fs_read_at(handle, buffer, n, position);
    check_disk_failed();
    return got;
}

// Writes n bytes at `position`; returns the bytes written (short when the disk
// is full), or -1.
long guarded_write_at(int handle, const void* buffer, size_t n, long position) {
    check_disk_failed();
    verify_disk(handle, nullptr);
    if (!journal_before_write(handle, position, n)) return 0;
    long put = fs_write_at(handle, buffer, n, position);
    if (put != long(n)) journal_write_failed(handle);
    check_disk_failed();
    return put;
}

bool guarded_before_writes(int handle, const long* positions, size_t count, size_t size) {
    return journal_before_writes(handle, positions, count, size);
}

// Syncs the file to its disk; 0 or -1.
int guarded_sync(int handle) {
    check_disk_failed();
    verify_disk(handle, nullptr);
    int result = fs_sync(handle);
    check_disk_failed();
    return result;
}

// Writes count items of size bytes to a stream; returns the items written.
size_t guarded_stream_write(const void* buffer, size_t size, size_t count, FsStream* stream) {
    assert(stream != nullptr);
    check_disk_failed();
    verify_disk(-1, stream);
    size_t put = fs_stream_write(buffer, size, count, stream);
    check_disk_failed();
    return put;
}

// Writes `count` copies of a byte to a stream one by one; returns the bytes
// written (fewer when a write fails).
long guarded_fill(FsStream* stream, int byte, long count) {
    assert(stream != nullptr);
    check_disk_failed();
    verify_disk(-1, stream);
    long put = 0;
    while (put < count && fs_stream_putc(byte, stream) >= 0) { put++; }
    check_disk_failed();
    return put;
}

// Closes a handle and stops tracking it.
int guarded_close(int handle) {
    check_disk_failed();
    // The last file of a watched pair to close settles its journal: the
    // save completed, or the pair goes back to its last save.
    SaveJournal* settles = journal_closing(handle);
    int result = fs_close(handle);
    unregister_file(handle, nullptr);
    if (settles != nullptr) journal_settle(*settles);
    check_disk_failed();
    return result;
}

// Closes a stream and stops tracking it.
int guarded_stream_close(FsStream* stream) {
    assert(stream != nullptr);
    check_disk_failed();
    int result = fs_stream_close(stream);
    unregister_file(-1, stream);
    check_disk_failed();
    return result;
}

// The letters a to z as upper case, everything else as it is.
static int upper_letter(char ch) {
    return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : (unsigned char)ch;
}

// The name after the last directory separator or drive prefix.
static const char* base_name(const char* path) {
    return path + directory_length(path);
}

// True when the name is the marker of a tracked file, letter case ignored.
bool is_marker_file(const char* name) {
    assert(name != nullptr);
    const char* wanted = base_name(name);
    for (int i = 0; i < guard.tracked_count; i++) {
        const char* have = base_name(guard.tracked_files[i].marker);
        size_t k = 0;
        while (wanted[k] != '\0' && have[k] != '\0' && upper_letter(wanted[k]) == upper_letter(have[k])) {
            k++;
        }
        if (wanted[k] == '\0' && have[k] == '\0') { return true; }
    }
    return false;
}

// Forgets every tracked file (tests).
void guarded_files_reset() {
    for (int i = 0; i < guard.tracked_count; i++) { fs_remove(guard.tracked_files[i].marker); }
    guard.tracked_count = 0;
    guard.last_handle = -1;
    guard.last_stream = nullptr;
    guard.verify_deadline = 0;
    journal_forget();
}

} // namespace kinfolio
