// What the file layer's own source files share: the error number, the fault
// list, the critical-error question and the raw transfers over a descriptor.
// Nothing outside platform/files*.cpp includes this.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace kinfolio {

// A path without a drive prefix is on drive C.
constexpr int DEFAULT_DRIVE = 2;

// ---------------------------------------------------------------------------
// files.cpp

// Records the error number of a failing call for fs_last_error.
void fs_set_last_error(int error);

// Counts one call of kind op against the injected faults. True when a fault
// fires on this call: *error is its error number, *short_io whether the call
// moves only half its bytes instead.
bool fs_fault_take(FsOp op, int* error, bool* short_io);

// Asks the installed critical-error handler about a call of kind op that failed
// with `error` on drive `drive`. True when the call is to be repeated; false when
// the error is not a critical one, no handler is installed, or the user let it
// fail. Records the error number either way.
bool fs_critical_retry(int error, FsOp op, int drive, bool device);

// True for the errors of a full disk (or quota), which end a write short and
// are never critical errors.
bool fs_disk_full(int error);

// Remembers the drive (and whether it is a character device) of a descriptor
// just opened from `path`, so that failures on it later name the right drive.
void fs_note_handle(int fd, const char* path);
// Forgets a descriptor on close.
void fs_forget_handle(int fd);
int fs_handle_drive(int fd);
bool fs_handle_is_device(int fd);

// Opens the native file for the program's path with the open flags, asking the
// critical-error handler on I/O errors. Counts as a call of kind op for the
// injected faults. Returns the descriptor or -1.
int fs_open_native(const char* path, int flags, FsOp op);

// Moves up to n bytes between the descriptor and the buffer until all are moved,
// the end of the file is met (read) or the call fails. I/O errors go to the
// critical-error handler (retry carries on where the transfer stopped). A full
// disk ends a write short. Returns the bytes moved, or -1 when the call failed
// before any byte moved. No fault is counted here. With position >= 0 the bytes
// move at that offset of the file (pread, pwrite) and the file position stays.
long fs_transfer_read(int fd, void* buffer, size_t n, long position = -1);
long fs_transfer_write(int fd, const void* buffer, size_t n, long position = -1);

// The free space fs_set_free_space_override fixed, or -1 for the real one.
int64_t fs_free_space_override();

// Counts one write or sync call against the kill point of a crash trial and
// ends the program with SIGKILL when it is reached.
void fs_count_write();

// files_tear.cpp: the torn writes of a power-cut trial (fs_set_tear_point).
// Called before a write or sync call is counted (and after a sync is made);
// end the program at the tear point.
void fs_tear_before_write(int fd, const void* buffer, size_t n, long position);
void fs_tear_before_sync(int fd);
void fs_tear_after_sync(int fd);

} // namespace kinfolio
