// File handles over POSIX descriptors: opening, reading, writing, seeking and
// closing, the critical-error question and the faults a test injects.
//
// Invariants:
//   1. Every handle this layer opened has its drive noted in file_table.notes until
//      it is closed; a descriptor it did not open (standard error) counts as
//      drive C.
//   2. A fault fires on exactly one call and is then gone.
//   3. The critical-error handler is asked only for the I/O errors listed in
//      CRITICAL_ERRORS, never for a missing file, a refused permission or a
//      full disk.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files_internal.h"

namespace kinfolio {

// The injected faults: each counts down the calls of its kind.
struct FsFault {
    FsOp op;       // the kind of call it waits for
    int remaining; // calls of that kind still to pass before it fires (1 = the next)
    int error;     // error number it fails with
    bool short_io; // move half the bytes instead of failing
};
constexpr int MAX_FAULTS = 16;

// The disk faults a test injects: the faults due, the kill point of a crash
// trial, a disk that fills and a fixed free space. One per process: they
// stand for the machine's one disk, whichever file a call is made on.
struct DiskFaults {
    FsFault due[MAX_FAULTS]; // the faults not yet fired, 0..count-1
    int count = 0;
    long write_calls = 0;    // write and sync calls made so far
    long kill_at = 0;        // the write_calls figure that ends the program, 0 = none
    long space_left = -1;    // the bytes files may still grow by in all; -1 = no limit
    int64_t free_space = -1; // the free space fs_disk_space reports; -1 = the real one
};
static DiskFaults disk_faults;

// What is known of an open descriptor.
struct HandleNote {
    bool open;   // opened by this layer and not yet closed
    bool device; // a character device (a printer port), not a disk file
    int drive;   // 0 = A ... from the path's drive prefix
};
constexpr int MAX_NOTED_HANDLES = 1024;

// The file calls' own state: what is known of each descriptor, the error
// number of the last failing call, whether a sync waits for the disk, and the
// handler asked about critical errors. One per process: the descriptors and
// the error number, like errno, are the process's.
struct FileTable {
    HandleNote notes[MAX_NOTED_HANDLES]; // by descriptor
    int last_error = 0;
    bool sync_to_disk = true; // fs_sync waits for the disk
    int (*critical_handler)(const CriticalErrorInfo* info) = nullptr;
};
static FileTable file_table;

// The I/O errors that are put to the user as critical errors, with the error
// code the PC's handler gets for them (-1: read fault or write fault by the
// direction of the call).
struct CriticalError {
    int error;
    int code;
};
static const CriticalError CRITICAL_ERRORS[] = {
    {EIO, -1},        {EROFS, 0}, {ENXIO, 2}, {ENODEV, 2},
#ifdef ENOMEDIUM
    {ENOMEDIUM, 2},
#endif
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE, 7},
#endif
#ifdef EREMOTEIO
    {EREMOTEIO, 12},
#endif
};

void fs_set_last_error(int error) {
    file_table.last_error = error;
}

int fs_last_error() {
    return file_table.last_error;
}

const char* fs_error_text(int error) {
    return strerror(error);
}

void fs_set_critical_handler(int (*handler)(const CriticalErrorInfo* info)) {
    file_table.critical_handler = handler;
}

// ---------------------------------------------------------------------------
// Faults.

void fs_inject_fault(FsOp op, int nth, int error, bool short_io) {
    if (nth < 1 || disk_faults.count >= MAX_FAULTS) return;
    disk_faults.due[disk_faults.count++] = FsFault{op, nth, error, short_io};
}

void fs_clear_faults() {
    disk_faults.count = 0;
}

void fs_set_kill_point(long nth) {
    disk_faults.kill_at = nth > 0 ? disk_faults.write_calls + nth : 0;
}

long fs_write_count() {
    return disk_faults.write_calls;
}

void fs_count_write() {
    disk_faults.write_calls++;
    if (disk_faults.kill_at != 0 && disk_faults.write_calls >= disk_faults.kill_at) raise(SIGKILL);
}

bool fs_fault_take(FsOp op, int* error, bool* short_io) {
    bool fired = false;
    for (int i = 0; i < disk_faults.count;) {
        if (disk_faults.due[i].op != op) {
            i++;
            continue;
        }
        disk_faults.due[i].remaining--;
        if (disk_faults.due[i].remaining > 0 || fired) {
            // A second fault due on the same call waits for the next one.
            if (disk_faults.due[i].remaining < 1) disk_faults.due[i].remaining = 1;
            i++;
            continue;
        }
        fired = true;
        *error = disk_faults.due[i].error;
        *short_io = disk_faults.due[i].short_io;
        disk_faults.due[i] = disk_faults.due[--disk_faults.count];
        // The fault moved into slot i has not been counted yet: look at it.
    }
    return fired;
}

// ---------------------------------------------------------------------------
// The critical-error question.

bool fs_disk_full(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

bool fs_critical_retry(int error, FsOp op, int drive, bool device) {
    file_table.last_error = error;
    int code = -2;
    for (const CriticalError& c : CRITICAL_ERRORS)
        if (c.error == error) code = c.code;
    if (code == -2 || file_table.critical_handler == nullptr) return false;
    bool writing = op == FS_OP_WRITE || op == FS_OP_CREATE || op == FS_OP_SYNC || error == EROFS;
    if (code == -1) code = op == FS_OP_WRITE || op == FS_OP_SYNC ? 10 : op == FS_OP_READ ? 11 : 12;
    CriticalErrorInfo info = {device, writing, drive, code};
    int answer = file_table.critical_handler(&info);
    file_table.last_error = error;
    return answer == CRITICAL_RETRY;
}

// ---------------------------------------------------------------------------
// Handles.

void fs_note_handle(int fd, const char* path) {
    if (fd < 0 || fd >= MAX_NOTED_HANDLES) return;
    struct stat st;
    bool device = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
    file_table.notes[fd] = HandleNote{true, device, fs_path_drive(path)};
}

void fs_forget_handle(int fd) {
    if (fd >= 0 && fd < MAX_NOTED_HANDLES) file_table.notes[fd] = HandleNote{false, false, DEFAULT_DRIVE};
}

int fs_handle_drive(int fd) {
    if (fd >= 0 && fd < MAX_NOTED_HANDLES && file_table.notes[fd].open) return file_table.notes[fd].drive;
    return DEFAULT_DRIVE;
}

bool fs_handle_is_device(int fd) {
    return fd >= 0 && fd < MAX_NOTED_HANDLES && file_table.notes[fd].open && file_table.notes[fd].device;
}

int fs_open_native(const char* path, int flags, FsOp op) {
    char native[PATH_MAX];
    int drive = fs_path_drive(path);
    for (;;) {
        int error = 0;
        bool short_io = false;
        int fd = -1;
        if (fs_fault_take(op, &error, &short_io) && !short_io) {
            errno = error;
        } else if (!fs_native_path(path, native, sizeof native)) {
            return -1; // the drive names nothing, or the name is too long
        } else {
            do { fd = open(native, flags | O_CLOEXEC, 0666); } while (fd < 0 && errno == EINTR);
        }
        if (fd >= 0) {
            // A directory is not a file the program can open.
            struct stat st;
            if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                close(fd);
                file_table.last_error = EISDIR;
                return -1;
            }
            fs_note_handle(fd, path);
            return fd;
        }
        int failed = errno;
        if (!fs_critical_retry(failed, op, drive, false)) return -1;
    }
}

int fs_open(const char* path, int mode) {
    int flags;
    switch (mode) {
        case FS_READ_ONLY: flags = O_RDONLY; break;
        case 1: flags = O_WRONLY; break;
        case FS_READ_WRITE: flags = O_RDWR; break;
        default: file_table.last_error = EINVAL; return -1;
    }
    return fs_open_native(path, flags, FS_OP_OPEN);
}

int fs_create(const char* path) {
    return fs_open_native(path, O_RDWR | O_CREAT | O_TRUNC, FS_OP_CREATE);
}

int fs_create_keep(const char* path) {
    return fs_open_native(path, O_RDWR | O_CREAT, FS_OP_CREATE);
}

int fs_truncate(int handle, long size) {
    fs_count_write();
    for (;;) {
        int error = 0;
        bool short_io = false;
        if (fs_fault_take(FS_OP_WRITE, &error, &short_io) && !short_io) {
            errno = error;
        } else {
            if (size >= 0 && ftruncate(handle, static_cast<off_t>(size)) == 0) return 0;
            if (size < 0) errno = EINVAL;
            if (errno == EINTR) continue;
        }
        int failed = errno;
        if (!fs_critical_retry(failed, FS_OP_WRITE, fs_handle_drive(handle), fs_handle_is_device(handle))) {
            file_table.last_error = failed;
            return -1;
        }
    }
}

long fs_transfer_read(int fd, void* buffer, size_t n, long position) {
    if (n > static_cast<size_t>(LONG_MAX)) n = static_cast<size_t>(LONG_MAX);
    char* at = static_cast<char*>(buffer);
    size_t moved = 0;
    while (moved < n) {
        ssize_t got = position < 0 ? read(fd, at + moved, n - moved)
                                   : pread(fd, at + moved, n - moved, static_cast<off_t>(position + moved));
        if (got > 0) {
            moved += static_cast<size_t>(got);
            continue;
        }
        if (got == 0) break; // the end of the file
        if (errno == EINTR) continue;
        if (!fs_critical_retry(errno, FS_OP_READ, fs_handle_drive(fd), fs_handle_is_device(fd)))
            return moved > 0 ? static_cast<long>(moved) : -1;
    }
    return static_cast<long>(moved);
}

long fs_transfer_write(int fd, const void* buffer, size_t n, long position) {
    if (n > static_cast<size_t>(LONG_MAX)) n = static_cast<size_t>(LONG_MAX);
    const char* at = static_cast<const char*>(buffer);
    size_t moved = 0;
    while (moved < n) {
        ssize_t put = position < 0 ? write(fd, at + moved, n - moved)
                                   : pwrite(fd, at + moved, n - moved, static_cast<off_t>(position + moved));
        if (put > 0) {
            moved += static_cast<size_t>(put);
            continue;
        }
        int error = put == 0 ? ENOSPC : errno;
        if (error == EINTR) continue;
        if (fs_disk_full(error)) {
            // A full disk: the write comes back short, as the PC reports it.
            file_table.last_error = error;
            break;
        }
        if (!fs_critical_retry(error, FS_OP_WRITE, fs_handle_drive(fd), fs_handle_is_device(fd)))
            return moved > 0 ? static_cast<long>(moved) : -1;
    }
    return static_cast<long>(moved);
}

// fs_read and fs_read_at: the injected faults, then the transfer.
static long read_counted(int handle, void* buffer, size_t n, long position) {
    for (;;) {
        int error = 0;
        bool short_io = false;
        if (!fs_fault_take(FS_OP_READ, &error, &short_io))
            return fs_transfer_read(handle, buffer, n, position);
        if (short_io) return fs_transfer_read(handle, buffer, n / 2, position);
        if (!fs_critical_retry(error, FS_OP_READ, fs_handle_drive(handle), fs_handle_is_device(handle)))
            return -1;
    }
}

void fs_set_free_space_override(int64_t free_bytes) {
    disk_faults.free_space = free_bytes < 0 ? -1 : free_bytes;
}

int64_t fs_free_space_override() {
    return disk_faults.free_space;
}

void fs_set_space_limit(long bytes) {
    disk_faults.space_left = bytes;
}

// With a space limit: the bytes of a write of n at `position` that fit, as on
// a disk that is full once the limit is spent (overwriting needs no room).
static size_t bytes_that_fit(int handle, size_t n, long position) {
    if (disk_faults.space_left < 0) return n;
    struct stat st;
    if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return n;
    long at = position >= 0 ? position : long(lseek(handle, 0, SEEK_CUR));
    if (at < 0) return n;
    long end = at + long(n);
    long growth = end > long(st.st_size) ? end - std::max(long(st.st_size), at) : 0;
    if (growth <= disk_faults.space_left) {
        disk_faults.space_left -= growth;
        return n;
    }
    long fits = std::max(long(st.st_size) - at, 0L) + disk_faults.space_left;
    disk_faults.space_left = 0;
    return size_t(std::max(fits, 0L));
}

// fs_write and fs_write_at: the kill point, the injected faults, the transfer.
static long write_counted(int handle, const void* buffer, size_t n, long position) {
    fs_tear_before_write(handle, buffer, n, position);
    fs_count_write();
    for (;;) {
        int error = 0;
        bool short_io = false;
        if (!fs_fault_take(FS_OP_WRITE, &error, &short_io)) {
            size_t fit = bytes_that_fit(handle, n, position);
            if (fit < n) {
                file_table.last_error = ENOSPC;
                return fit == 0 ? 0 : fs_transfer_write(handle, buffer, fit, position);
            }
            return fs_transfer_write(handle, buffer, n, position);
        }
        if (short_io) return fs_transfer_write(handle, buffer, n / 2, position);
        if (fs_disk_full(error)) {
            file_table.last_error = error;
            return 0;
        }
        if (!fs_critical_retry(error, FS_OP_WRITE, fs_handle_drive(handle), fs_handle_is_device(handle)))
            return -1;
    }
}

long fs_read(int handle, void* buffer, size_t n) {
    return read_counted(handle, buffer, n, -1);
}

long fs_write(int handle, const void* buffer, size_t n) {
    return write_counted(handle, buffer, n, -1);
}

long fs_read_at(int handle, void* buffer, size_t n, long position) {
    if (position < 0) {
        file_table.last_error = EINVAL;
        return -1;
    }
    return read_counted(handle, buffer, n, position);
}

long fs_write_at(int handle, const void* buffer, size_t n, long position) {
    if (position < 0) {
        file_table.last_error = EINVAL;
        return -1;
    }
    return write_counted(handle, buffer, n, position);
}

void fs_set_sync_to_disk(bool on) {
    file_table.sync_to_disk = on;
}

// fdatasync: the data and the file size, not the times of the file.
int fs_sync(int handle) {
    fs_tear_before_sync(handle);
    fs_count_write();
    for (;;) {
        int error = 0;
        bool short_io = false;
        if (fs_fault_take(FS_OP_SYNC, &error, &short_io) && !short_io) {
            errno = error;
        } else if (!file_table.sync_to_disk) {
            fs_tear_after_sync(handle);
            return 0;
        } else {
            int done;
            do { done = fdatasync(handle); } while (done != 0 && errno == EINTR);
            if (done == 0) {
                fs_tear_after_sync(handle);
                return 0;
            }
            // A descriptor that cannot be synced (a pipe, a terminal, a printer
            // port) has nothing that could be lost.
            if (errno == EINVAL) return 0;
        }
        int failed = errno;
        if (!fs_critical_retry(failed, FS_OP_SYNC, fs_handle_drive(handle), fs_handle_is_device(handle))) {
            file_table.last_error = failed;
            return -1;
        }
    }
}

long fs_seek(int handle, long position, int whence) {
    int how;
    switch (whence) {
        case 0: how = SEEK_SET; break;
        case 1: how = SEEK_CUR; break;
        case 2: how = SEEK_END; break;
        default: file_table.last_error = EINVAL; return -1;
    }
    for (;;) {
        int error = 0;
        bool short_io = false;
        off_t at = -1;
        if (fs_fault_take(FS_OP_SEEK, &error, &short_io) && !short_io) {
            errno = error;
        } else {
            at = lseek(handle, static_cast<off_t>(position), how);
            if (at >= 0) return static_cast<long>(at);
        }
        int failed = errno;
        if (!fs_critical_retry(failed, FS_OP_SEEK, fs_handle_drive(handle), fs_handle_is_device(handle)))
            return -1;
    }
}

int fs_close(int handle) {
    int drive = fs_handle_drive(handle);
    bool device = fs_handle_is_device(handle);
    for (;;) {
        int error = 0;
        bool short_io = false;
        if (fs_fault_take(FS_OP_CLOSE, &error, &short_io) && !short_io) {
            if (fs_critical_retry(error, FS_OP_CLOSE, drive, device)) continue;
            // Given up: the handle is released all the same, so none leaks.
            fs_forget_handle(handle);
            close(handle);
            file_table.last_error = error;
            return -1;
        }
        fs_forget_handle(handle);
        if (close(handle) == 0 || errno == EINTR) return 0;
        // The descriptor is gone whatever close reports, so there is nothing
        // to repeat; the user is still told of an I/O error.
        int failed = errno;
        fs_critical_retry(failed, FS_OP_CLOSE, drive, device);
        file_table.last_error = failed;
        return -1;
    }
}

} // namespace kinfolio
