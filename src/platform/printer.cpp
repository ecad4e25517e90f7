// The parallel printer ports lpt1: to lpt3: (port 0 to 2). Each is /dev/lp0 ..
// /dev/lp2, or the device or file named by KINFOLIO_LPT1 .. KINFOLIO_LPT3, which
// is appended to (created when missing: a spool file). A variable that begins
// with "|" names a command instead (the system's print queue: "|lp -d office"):
// the rest is run with /bin/sh -c when the port is first written, the job's
// bytes go to its standard input, and the end of the job (lpt_finish) closes
// that and waits for the command, whose exit code tells whether the job went
// out. Its own output goes nowhere, so that it never writes over the screen.
//
// The PC's printer status byte is derived from what the port does:
//   the port cannot be opened     0x01 | 0x08  time-out, I/O error
//   the last write to it failed   0x08         I/O error
//   a byte not taken in time      0x01 | 0x08  time-out (the printer stays busy)
//   the command failed            0x08         I/O error (from lpt_finish)
//   otherwise                     0x10 | 0x80  selected, not busy
//
// Invariants:
//   1. ports[p].fd is -1 or a descriptor this file opened for port p.
//   2. ports[p].command is 0, or the process running the port's command while
//      fd is the write end of the pipe to it; buffered bytes wait for it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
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

constexpr size_t COMMAND_BUFFER = 4096; // bytes kept back for a command, written at once

struct PrinterPort {
    int fd;            // -1: not open
    bool write_failed; // the last write did not go out
    pid_t command;     // the port's command, or 0
    size_t buffered;   // bytes in buffer not yet written to the command
    uint8_t buffer[COMMAND_BUFFER];
};
static PrinterPort ports[LPT_PORTS] = {};
static bool ports_initialised = false;

static void initialise_ports() {
    if (ports_initialised) return;
    for (PrinterPort& p : ports) p.fd = -1;
    ports_initialised = true;
}

// Starts the command with a pipe to its standard input; false when it cannot
// be started.
static bool start_command(PrinterPort* p, const char* command) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return false;
    }
    if (child == 0) {
        // The command starts as from a shell: default signals, none blocked,
        // the job on its standard input, its output nowhere.
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH}) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int nowhere = open("/dev/null", O_WRONLY);
        dup2(pipe_fds[0], STDIN_FILENO);
        if (nowhere >= 0) {
            dup2(nowhere, STDOUT_FILENO);
            dup2(nowhere, STDERR_FILENO);
        }
        execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[0]);
    fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
    p->fd = pipe_fds[1];
    p->command = child;
    p->buffered = 0;
    p->write_failed = false;
    return true;
}

// Writes n bytes to the descriptor, waiting for a busy device or command, but
// never forever. A command that has ended makes the write fail (EPIPE): the
// signal that comes with it is caught here, never delivered.
static int write_out(int fd, const uint8_t* bytes, size_t n) {
    sigset_t pipe_signal, old;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &old);
    int status = LPT_READY;
    while (n > 0) {
        ssize_t put = write(fd, bytes, n);
        if (put > 0) {
            bytes += put;
            n -= static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Busy: wait for the device to take the bytes, but not forever.
            struct pollfd waiting = {fd, POLLOUT, 0};
            int ready;
            do { ready = poll(&waiting, 1, LPT_WAIT_MS); } while (ready < 0 && errno == EINTR);
            if (ready > 0 && (waiting.revents & POLLOUT) != 0) continue;
            if (ready > 0) {
                status = LPT_IO_ERROR; // the reader has gone
                break;
            }
            status = LPT_TIME_OUT | LPT_IO_ERROR;
            break;
        }
        status = LPT_IO_ERROR;
        break;
    }
    if (status != LPT_READY) {
        // Take away a SIGPIPE this write raised before the old mask comes back.
        timespec now = {0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &now) == SIGPIPE) {}
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return status;
}

// Writes the bytes kept back for the port's command.
static int flush_command(PrinterPort* p) {
    if (p->buffered == 0 || p->write_failed) return p->write_failed ? LPT_IO_ERROR : LPT_READY;
    int status = write_out(p->fd, p->buffer, p->buffered);
    p->buffered = 0;
    if (status != LPT_READY) p->write_failed = true;
    return status;
}

// Closes the pipe of the port's command and waits for the command to end;
// LPT_READY when it ended with exit code 0.
static int end_command(PrinterPort* p) {
    int status = flush_command(p);
    close(p->fd);
    p->fd = -1;
    int how = 0;
    pid_t ended;
    do { ended = waitpid(p->command, &how, 0); } while (ended < 0 && errno == EINTR);
    p->command = 0;
    p->buffered = 0;
    p->write_failed = false;
    if (ended < 0 || !WIFEXITED(how) || WEXITSTATUS(how) != 0) return LPT_IO_ERROR;
    return status;
}

// Opens the port's device or file when it is not open yet. False when it cannot.
// A command port is only started by the first byte written to it (writing
// true): asking its status or setting the printer up runs no job.
static bool open_port(int port, bool writing = false) {
    initialise_ports();
    PrinterPort* p = &ports[port];
    if (p->fd >= 0) return true;
    char variable[] = "KINFOLIO_LPTn";
    variable[sizeof variable - 2] = static_cast<char>('1' + port);
    const char* named = getenv(variable);
    if (named != nullptr && named[0] == '|') return !writing || start_command(p, named + 1);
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

// Closes one port (a command's job ends with it). The status of that end.
static int close_port(int port) {
    initialise_ports();
    PrinterPort* p = &ports[port];
    int status = LPT_READY;
    if (p->command != 0) {
        status = end_command(p);
    } else if (p->fd >= 0) {
        close(p->fd);
    }
    p->fd = -1;
    p->write_failed = false;
    return status;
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
    PrinterPort* p = &ports[port];
    if (p->write_failed && p->command != 0) {
        // The command took no more: it is ended, and trying again starts it anew.
        close_port(port);
        return LPT_IO_ERROR;
    }
    return p->write_failed ? LPT_IO_ERROR : LPT_READY;
}

int lpt_write(int port, uint8_t byte) {
    if (!valid_port(port) || !open_port(port, true)) return LPT_CANNOT_OPEN;
    PrinterPort* p = &ports[port];
    if (p->command != 0) {
        if (p->write_failed) return LPT_IO_ERROR;
        p->buffer[p->buffered++] = byte;
        return p->buffered == COMMAND_BUFFER ? flush_command(p) : LPT_READY;
    }
    int status = write_out(p->fd, &byte, 1);
    p->write_failed = status != LPT_READY;
    return status;
}

int lpt_finish(int port) {
    if (!valid_port(port)) return LPT_CANNOT_OPEN;
    initialise_ports();
    if (ports[port].command == 0) return ports[port].write_failed ? LPT_IO_ERROR : LPT_READY;
    return close_port(port);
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

int printer_finish(int port) {
    return lpt_finish(port);
}

} // namespace kinfolio
