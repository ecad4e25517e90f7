// The parallel printer ports lpt1: to lpt3: (port 0 to 2). Each is /dev/lp0 ..
// /dev/lp2, or the device or file named by KINFOLIO_LPT1 .. KINFOLIO_LPT3, which
// is appended to (created when missing: a spool file).
//
// The PC's printer status byte is derived from what the port does:
//   the port cannot be opened     0x01 | 0x08  time-out, I/O error
//   the last write to it failed   0x08         I/O error
//   a byte not taken in time      0x01 | 0x08  time-out (the printer stays busy)
//   otherwise                     0x10 | 0x80  selected, not busy
//
// Invariant: ports[p].fd is -1 or a descriptor this file opened for port p.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/platform.h"

namespace kinfolio {

constexpr int LPT_PORTS = 3;
constexpr int LPT_TIME_OUT = 0x01;
constexpr int LPT_IO_ERROR = 0x08;
constexpr int LPT_SELECTED = 0x10;
constexpr int LPT_NOT_BUSY = 0x80;
constexpr int LPT_CANNOT_OPEN = LPT_TIME_OUT | LPT_IO_ERROR;
constexpr int LPT_READY = LPT_SELECTED | LPT_NOT_BUSY;
// How long a busy device may keep a byte waiting before the write times out.
// Devices are opened without blocking so that a printer that is off can never
// stop the program.
constexpr int LPT_WAIT_MS = 5000;

struct PrinterPort {
    int fd;            // -1: not open
    bool write_failed; // the last write did not go out
};
static PrinterPort ports[LPT_PORTS] = {{-1, false}, {-1, false}, {-1, false}};

// Opens the port's device or file when it is not open yet. False when it cannot.
static bool open_port(int port) {
    PrinterPort* p = &ports[port];
    if (p->fd >= 0) return true;
    char variable[] = "KINFOLIO_LPTn";
    variable[sizeof variable - 2] = static_cast<char>('1' + port);
    const char* named = getenv(variable);
    int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    char device[16];
    const char* path = named;
    if (named != nullptr && named[0] != '\0') {
        flags |= O_CREAT; // a spool file may not exist yet
    } else {
        // Never O_CREAT here: that would make a plain file in /dev.
        std::snprintf(device, sizeof device, "/dev/lp%d", port);
        path = device;
    }
    int fd;
    do { fd = open(path, flags, 0666); } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    p->fd = fd;
    p->write_failed = false;
    return true;
}

// Closes one port.
static void close_port(int port) {
    if (ports[port].fd >= 0) close(ports[port].fd);
    ports[port].fd = -1;
    ports[port].write_failed = false;
}

static bool valid_port(int port) {
    return port >= 0 && port < LPT_PORTS;
}

int lpt_init(int port) {
    if (!valid_port(port)) return LPT_CANNOT_OPEN;
    close_port(port);
    return open_port(port) ? LPT_READY : LPT_CANNOT_OPEN;
}

int lpt_status(int port) {
    if (!valid_port(port) || !open_port(port)) return LPT_CANNOT_OPEN;
    return ports[port].write_failed ? LPT_IO_ERROR : LPT_READY;
}

int lpt_write(int port, uint8_t byte) {
    if (!valid_port(port) || !open_port(port)) return LPT_CANNOT_OPEN;
    PrinterPort* p = &ports[port];
    for (;;) {
        ssize_t put = write(p->fd, &byte, 1);
        if (put == 1) {
            p->write_failed = false;
            return LPT_READY;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Busy: wait for the device to take the byte, but not forever.
            struct pollfd waiting = {p->fd, POLLOUT, 0};
            int ready;
            do { ready = poll(&waiting, 1, LPT_WAIT_MS); } while (ready < 0 && errno == EINTR);
            if (ready > 0 && (waiting.revents & POLLOUT) != 0) continue;
            p->write_failed = true;
            return LPT_TIME_OUT | LPT_IO_ERROR;
        }
        p->write_failed = true;
        return LPT_IO_ERROR;
    }
}

void lpt_close_all() {
    for (int port = 0; port < LPT_PORTS; port++) close_port(port);
}

// The printer ports as the print channel asks for them: the status byte of the
// PC printer service.
int printer_init(int port) {
    return lpt_init(port);
}

int printer_status(int port) {
    return lpt_status(port);
}

int printer_write(int byte, int port) {
    return lpt_write(port, static_cast<uint8_t>(byte));
}

} // namespace kinfolio
