// The guarded file calls: every file access of the program above the machine
// goes through here, so that the right disk is in the drive and nothing is
// written once a disk has failed for good. Above platform/, below everything
// that reads or writes a file (storage/, files/ and the rest).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// guarded_files.cpp: every file access of the program, with the disk check.
//
// Each call tests disk_failed before and after the machine's call; when it is
// set the program ends through the fatal-error hook with the system's text for
// the last error. Handles are -1 on failure.
//
// A file opened through these calls is tracked: an empty marker file is made
// beside it ("%08d.tmp" from a counter that only grows) and its time stamp kept.
// Before each access the marker must still be there with the same time stamp;
// otherwise the user is asked for the right disk (the disk question) until it is. Closing deletes
// the marker. At most MAX_TRACKED_FILES are tracked; more files work untracked.

constexpr int MAX_TRACKED_FILES = 6;
constexpr uint32_t VERIFY_TICKS = 54; // about three seconds of PC timer ticks
constexpr int TRACKED_PATH_SIZE = 65; // a tracked path holds at most 64 characters
constexpr int MARKER_NAME_SIZE = 80;  // directory of the file + "%08d.tmp"

struct OpenFileEntry {
    char path[TRACKED_PATH_SIZE];  // the file's name as opened (directory included)
    int handle;                    // the handle, or -1 for a stream
    FsStream* stream;              // the stream, or nullptr for a handle
    int64_t marker_time;           // marker's time stamp when made: seconds since 1970
    int64_t marker_time_ns;        // ... and nanoseconds within that second
    char marker[MARKER_NAME_SIZE]; // the marker file's name, in the file's directory
    int16_t drive;                 // drive letter of the file ('A' + drive number)
    uint64_t file_device;          // the file itself when it was opened: file system ...
    uint64_t file_inode;           // ... and file number, to tell a lost marker from a swapped disk
    uint32_t verified_until;       // ticks until which its own last check still holds
};

// The tracked files, in no particular order: how many there are, and entry i
// (0 .. guarded_tracked_count() - 1).
int guarded_tracked_count();
const OpenFileEntry* guarded_tracked_file(int i);

// A program that never changes disks (kinged) opens its files untracked:
// no markers. On from the start.
void guarded_files_track(bool on);
int guarded_open(const char* path);           // existing file, read/write, binary
int guarded_open_read_only(const char* path); // existing file, reading only
// The permission of guarded_create: an ordinary file the user may read and write.
constexpr int FILE_READ_WRITE = 0x0180;
int guarded_create(const char* path, int permission); // create or truncate; registered
// Opens a file for writing it anew (created when missing, its old bytes kept
// until guarded_truncate cuts it to its new size); registered.
int guarded_create_keep(const char* path);
int guarded_truncate(int handle, long size); // 0 or -1
FsStream* guarded_stream_open(const char* path, const char* mode);
FsStream* guarded_stream_open_binary(const char* path, const char* mode); // mode + "b"
long guarded_read(int handle, void* buffer, size_t n);
long guarded_write(int handle, const void* buffer, size_t n);
long guarded_seek(int handle, long position, int whence);
// Reads or writes at a file offset, leaving the file position as it is.
long guarded_read_at(int handle, void* buffer, size_t n, long position);
long guarded_write_at(int handle, const void* buffer, size_t n, long position);
// Says that writes of `size` bytes each at `positions` (count of them) are
// to follow: what they will write over is made safe at once, in one step,
// rather than write by write. False when it could not be (the writes would
// then fail as on a full disk).
bool guarded_before_writes(int handle, const long* positions, size_t count, size_t size);
// Makes everything written to the handle durable: 0 or -1.
int guarded_sync(int handle);
size_t guarded_stream_write(const void* buffer, size_t size, size_t count, FsStream* stream);
long guarded_fill(FsStream* stream, int byte, long count);
int guarded_close(int handle);              // 0 or -1; the marker goes in any case
int guarded_stream_close(FsStream* stream); // 0 or -1; the marker goes in any case

// True when `name` is the marker of a file open now (letter case ignored). Only
// the name after the last directory separator is compared: marker names are
// unique for the whole run, whatever directory they are in.
bool is_marker_file(const char* name);

// Forgets every tracked file and the last verification, deleting their markers
// and the save journal of a watched pair (tests, between cases; the files
// themselves are not closed).
void guarded_files_reset();

// A disk call failed for good (the user chose to lose the changes, or a disk
// could not be verified): nothing more is written, and the next guarded call
// ends the program. Set and read through these two.
bool guarded_disk_failed();
void guarded_set_disk_failed(bool failed);

// A disk that is missing or changed is asked for through the asker in use
// (platform/asker.h, insert_disk); the call then looks again.

} // namespace kinfolio
