// Streams: buffered files over a descriptor. A text stream writes "\n" as CR LF
// and reads CR LF and LF alike as "\n"; a binary stream ("b" in the mode) passes
// every byte as it is.
//
// Invariants:
//   1. The buffer holds either bytes read ahead (buffer[start .. end) not yet
//      given out, holds_writes false) or bytes still to be written
//      (buffer[0 .. end), holds_writes true, start 0), never both.
//   2. Once a write has failed (write_failed) nothing more is written: a file
//      with a hole in the middle would be worse than one cut short, and the
//      close reports the failure.
//   3. Each fs_stream_* read or write call counts as one call for the injected
//      faults, however many transfers it makes; the open counts as an open and
//      the close as a close.
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files_internal.h"

namespace kinfolio {

constexpr size_t STREAM_BUFFER_SIZE = 4096;

struct FsStream {
    int fd;    // the descriptor under the stream
    bool text; // CR LF translation
    bool can_read;
    bool can_write;
    bool at_end;       // a read met the end of the file
    bool write_failed; // a write failed: the file is incomplete
    bool holds_writes; // the buffer holds bytes to write, not bytes read ahead
    size_t start;      // first unread byte (reading)
    size_t end;        // end of the bytes in the buffer
    unsigned char buffer[STREAM_BUFFER_SIZE];
};

// Writes the pending bytes. False (and the stream failed) when not all of them
// reached the file.
static bool flush_writes(FsStream* s) {
    if (!s->holds_writes || s->end == 0) return !s->write_failed;
    long put = fs_transfer_write(s->fd, s->buffer, s->end);
    bool whole = put == static_cast<long>(s->end);
    s->end = 0;
    if (!whole) s->write_failed = true;
    return whole && !s->write_failed;
}

// Turns the buffer to reading: pending writes go out first.
static void begin_reading(FsStream* s) {
    if (s->holds_writes) {
        flush_writes(s);
        s->holds_writes = false;
        s->start = s->end = 0;
    }
}

// Turns the buffer to writing: bytes read ahead are given back to the file
// position, so that the write lands after what the caller has read.
static void begin_writing(FsStream* s) {
    if (s->holds_writes) return;
    if (s->start < s->end) lseek(s->fd, -static_cast<off_t>(s->end - s->start), SEEK_CUR);
    s->start = s->end = 0;
    s->holds_writes = true;
}

// Reads the next buffer full: the bytes read, 0 at the end of the file, -1 on a
// failure.
static long fill(FsStream* s) {
    s->start = s->end = 0;
    long got = fs_transfer_read(s->fd, s->buffer, STREAM_BUFFER_SIZE);
    if (got > 0) s->end = static_cast<size_t>(got);
    return got;
}

// The next byte as the caller sees it (CR LF as "\n" in a text stream), or -1
// at the end of the file (at_end set) or on a failure.
static int next_byte(FsStream* s) {
    if (s->start == s->end) {
        long got = fill(s);
        if (got <= 0) {
            if (got == 0) s->at_end = true;
            return -1;
        }
    }
    int b = s->buffer[s->start++];
    if (s->text && b == '\r') {
        if (s->start == s->end) {
            // The CR ends the buffer: read on to see whether LF follows. The
            // CR is kept in front of the new bytes when it does not.
            s->start = s->end = 0;
            long got = fs_transfer_read(s->fd, s->buffer + 1, STREAM_BUFFER_SIZE - 1);
            if (got <= 0) return '\r';
            s->buffer[0] = '\r';
            s->start = 1;
            s->end = 1 + static_cast<size_t>(got);
        }
        if (s->buffer[s->start] == '\n') {
            s->start++;
            return '\n';
        }
    }
    return b;
}

// Puts one byte into the write buffer, writing it out when full.
static bool put_raw(FsStream* s, unsigned char b) {
    if (s->end == STREAM_BUFFER_SIZE && !flush_writes(s)) return false;
    s->buffer[s->end++] = b;
    return true;
}

// Puts one byte as the caller means it ("\n" as CR LF in a text stream).
static bool put_byte(FsStream* s, unsigned char b) {
    if (s->text && b == '\n' && !put_raw(s, '\r')) return false;
    return put_raw(s, b);
}

// Counts a stream call of kind op against the injected faults. Returns the
// bytes the call may move (all of `bytes`, or half for a short fault), or -1
// when the call is to fail (the user gave up on a critical error, or the
// error was not a critical one).
static long take_stream_fault(FsStream* s, FsOp op, size_t bytes) {
    for (;;) {
        int error = 0;
        bool short_io = false;
        if (!fs_fault_take(op, &error, &short_io)) return static_cast<long>(bytes);
        if (short_io) return static_cast<long>(bytes / 2);
        if (!fs_critical_retry(error, op, fs_handle_drive(s->fd), fs_handle_is_device(s->fd))) return -1;
    }
}

FsStream* fs_stream_open(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) {
        fs_set_last_error(EINVAL);
        return nullptr;
    }
    bool plus = std::strchr(mode, '+') != nullptr;
    int flags;
    switch (mode[0]) {
        case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
        case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
        case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
        default: fs_set_last_error(EINVAL); return nullptr;
    }
    FsStream* s = new (std::nothrow) FsStream();
    if (s == nullptr) {
        fs_set_last_error(ENOMEM);
        return nullptr;
    }
    int fd = fs_open_native(path, flags, FS_OP_OPEN);
    if (fd < 0) {
        delete s;
        return nullptr;
    }
    s->fd = fd;
    s->text = std::strchr(mode, 'b') == nullptr;
    s->can_read = mode[0] == 'r' || plus;
    s->can_write = mode[0] != 'r' || plus;
    return s;
}

int fs_stream_close(FsStream* stream) {
    if (stream == nullptr) {
        fs_set_last_error(EINVAL);
        return -1;
    }
    int drive = fs_handle_drive(stream->fd);
    bool device = fs_handle_is_device(stream->fd);
    bool ok = true;
    for (;;) {
        int error = 0;
        bool short_io = false;
        if (!fs_fault_take(FS_OP_CLOSE, &error, &short_io) || short_io) break;
        if (!fs_critical_retry(error, FS_OP_CLOSE, drive, device)) {
            ok = false;
            break;
        }
    }
    if (!flush_writes(stream)) ok = false;
    int error = fs_last_error();
    fs_forget_handle(stream->fd);
    if (close(stream->fd) != 0 && errno != EINTR) {
        error = errno;
        fs_critical_retry(error, FS_OP_CLOSE, drive, device);
        ok = false;
    }
    delete stream;
    if (!ok) fs_set_last_error(error);
    return ok ? 0 : -1;
}

size_t fs_stream_read(void* buffer, size_t size, size_t count, FsStream* stream) {
    if (stream == nullptr || buffer == nullptr || size == 0 || count == 0) return 0;
    if (!stream->can_read) {
        fs_set_last_error(EBADF);
        return 0;
    }
    if (count > static_cast<size_t>(LONG_MAX) / size) count = static_cast<size_t>(LONG_MAX) / size;
    long allowed = take_stream_fault(stream, FS_OP_READ, size * count);
    if (allowed < 0) return 0;
    size_t want = static_cast<size_t>(allowed);
    begin_reading(stream);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t moved = 0;
    if (stream->text) {
        for (; moved < want; moved++) {
            int b = next_byte(stream);
            if (b < 0) break;
            out[moved] = static_cast<unsigned char>(b);
        }
        return moved / size;
    }
    while (moved < want) {
        if (stream->start == stream->end) {
            long got;
            if (want - moved >= STREAM_BUFFER_SIZE) {
                // A large read goes straight into the caller's buffer.
                got = fs_transfer_read(stream->fd, out + moved, want - moved);
                if (got > 0) moved += static_cast<size_t>(got);
                if (got >= 0 && moved < want) stream->at_end = true;
                break;
            }
            got = fill(stream);
            if (got <= 0) {
                if (got == 0) stream->at_end = true;
                break;
            }
        }
        size_t piece = stream->end - stream->start;
        if (piece > want - moved) piece = want - moved;
        std::memcpy(out + moved, stream->buffer + stream->start, piece);
        stream->start += piece;
        moved += piece;
    }
    return moved / size;
}

size_t fs_stream_write(const void* buffer, size_t size, size_t count, FsStream* stream) {
    if (stream == nullptr || buffer == nullptr || size == 0 || count == 0) return 0;
    if (!stream->can_write) {
        fs_set_last_error(EBADF);
        return 0;
    }
    if (count > static_cast<size_t>(LONG_MAX) / size) count = static_cast<size_t>(LONG_MAX) / size;
    long allowed = take_stream_fault(stream, FS_OP_WRITE, size * count);
    if (allowed < 0 || stream->write_failed) {
        stream->write_failed = true;
        return 0;
    }
    size_t want = static_cast<size_t>(allowed);
    begin_writing(stream);
    const unsigned char* in = static_cast<const unsigned char*>(buffer);
    size_t moved = 0;
    if (stream->text) {
        for (; moved < want; moved++)
            if (!put_byte(stream, in[moved])) break;
        return moved / size;
    }
    while (moved < want) {
        if (stream->end == STREAM_BUFFER_SIZE && !flush_writes(stream)) break;
        if (stream->end == 0 && want - moved >= STREAM_BUFFER_SIZE) {
            // A large write goes straight from the caller's buffer.
            long put = fs_transfer_write(stream->fd, in + moved, want - moved);
            if (put > 0) moved += static_cast<size_t>(put);
            if (moved < want) stream->write_failed = true;
            break;
        }
        size_t piece = STREAM_BUFFER_SIZE - stream->end;
        if (piece > want - moved) piece = want - moved;
        std::memcpy(stream->buffer + stream->end, in + moved, piece);
        stream->end += piece;
        moved += piece;
    }
    return moved / size;
}

int fs_stream_getc(FsStream* stream) {
    if (stream == nullptr || !stream->can_read) return -1;
    if (take_stream_fault(stream, FS_OP_READ, 1) < 1) return -1;
    begin_reading(stream);
    return next_byte(stream);
}

int fs_stream_putc(int ch, FsStream* stream) {
    if (stream == nullptr || !stream->can_write) return -1;
    long allowed = take_stream_fault(stream, FS_OP_WRITE, 1);
    if (allowed < 0) stream->write_failed = true;
    if (allowed < 1 || stream->write_failed) return -1;
    begin_writing(stream);
    unsigned char b = static_cast<unsigned char>(ch);
    return put_byte(stream, b) ? b : -1;
}

bool fs_stream_gets(char* buffer, int n, FsStream* stream) {
    if (buffer == nullptr || n < 1) return false;
    buffer[0] = '\0';
    if (stream == nullptr || !stream->can_read || n == 1) return false;
    long allowed = take_stream_fault(stream, FS_OP_READ, static_cast<size_t>(n - 1));
    if (allowed < 1) return false;
    begin_reading(stream);
    long used = 0;
    while (used < allowed) {
        int b = next_byte(stream);
        if (b < 0) break;
        buffer[used++] = b == '\0' ? ' ' : static_cast<char>(b);
        if (b == '\n') break;
    }
    buffer[used] = '\0';
    return used > 0;
}

bool fs_stream_eof(FsStream* stream) {
    return stream == nullptr || stream->at_end;
}

int fs_stream_flush(FsStream* stream) {
    if (stream == nullptr) return -1;
    if (!stream->holds_writes) return stream->write_failed ? -1 : 0;
    return flush_writes(stream) ? 0 : -1;
}

int fs_stream_sync(FsStream* stream) {
    if (fs_stream_flush(stream) != 0) return -1;
    return fs_sync(stream->fd);
}

} // namespace kinfolio
