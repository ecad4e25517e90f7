// The terminal backend: the console on the controlling terminal through the
// terminal library (ncursesw), opened and closed here, with every byte it sends
// counted on its way out.
//
// Invariants:
//  1. While terminal_state.open, the tty is in raw mode (no echo, no line
//     editing, no signals from keys, CR not turned into LF) and saved_tty holds
//     the modes it had before; every way out puts those back.
//  2. The library writes only into out_fd (an in-memory file opened for
//     appending); terminal_relay_output moves those bytes to standard output and
//     empties the file, so the terminal sees them in the order written.
//  3. The library's screen is the size of the terminal; the program's 80 x 25
//     screen is drawn at its top left.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console_backend.h"

namespace kinfolio {

TerminalState terminal_state = {};

static SCREEN* screen = nullptr; // the library's screen
static FILE* out_file = nullptr; // the library's output stream over out_fd
static int out_fd = -1;          // the in-memory file the library writes into
static termios saved_tty;        // the tty modes before the console opened
static bool tty_saved = false;
static struct sigaction saved_winch; // the SIGWINCH handling before
static volatile sig_atomic_t resize_flag = 0;
static bool exit_restore_registered = false;

// Fatal signals restore the terminal before the process dies.
static const int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int FATAL_SIGNAL_COUNT = sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0];
static struct sigaction saved_fatal[FATAL_SIGNAL_COUNT]; // their handling before
static char leave_bytes[128];                            // what puts the terminal's display back
static size_t leave_length = 0;

// How long a terminal that takes no output (a non-blocking descriptor that
// stays full) is waited for before the bytes are dropped.
constexpr int OUTPUT_STALL_MS = 1000;

// Writes all n bytes to standard output, retrying after signals; gives up when
// the terminal has gone, or has taken nothing for OUTPUT_STALL_MS.
static void write_terminal(const char* bytes, size_t n) {
    while (n > 0) {
        ssize_t done = write(STDOUT_FILENO, bytes, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Waits for room rather than trying again at once.
                pollfd output_fd = {STDOUT_FILENO, POLLOUT, 0};
                int ready = poll(&output_fd, 1, OUTPUT_STALL_MS);
                if (ready < 0 && errno == EINTR) continue;
                if (ready <= 0 || (output_fd.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
                continue;
            }
            return;
        }
        terminal_state.bytes_sent += static_cast<uint64_t>(done);
        bytes += done;
        n -= static_cast<size_t>(done);
    }
}

void terminal_relay_output() {
    if (out_fd < 0) return;
    if (out_file) fflush(out_file);
    char buffer[16384];
    off_t offset = 0;
    for (;;) {
        ssize_t got = pread(out_fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        write_terminal(buffer, static_cast<size_t>(got));
        offset += got;
    }
    // Emptied for the next relay; writes go on at its (new) end.
    if (offset > 0 && ftruncate(out_fd, 0) != 0) return;
}

void terminal_send(const char* bytes, size_t n) {
    terminal_relay_output();
    write_terminal(bytes, n);
}

static void on_window_change(int) {
    resize_flag = 1;
}

// The size of the terminal on standard output (or input); false when unknown.
static bool terminal_size(int* rows, int* cols) {
    winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
    }
    *rows = size.ws_row;
    *cols = size.ws_col;
    return true;
}

bool terminal_take_resize(int* rows, int* cols) {
    if (!resize_flag) return false;
    resize_flag = 0;
    return terminal_size(rows, cols);
}

// Raw mode: keys come one by one and unchanged (Ctrl+C and Ctrl+\ are keys, not
// signals; CR stays CR). Output processing stays as it was.
static void set_raw_mode() {
    termios raw = saved_tty;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
}

// Appends a terminfo string (if the terminal has it) to the leave sequence.
static void add_leave_string(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
    size_t n = strlen(value);
    if (leave_length + n < sizeof leave_bytes) {
        memcpy(leave_bytes + leave_length, value, n);
        leave_length += n;
    }
}

// A fatal signal: the tty modes and the display go back, then the signal takes
// its default course (only async-signal-safe calls here).
static void on_fatal_signal(int signal_number) {
    if (tty_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_tty);
    if (leave_length > 0) {
        ssize_t ignored = write(STDOUT_FILENO, leave_bytes, leave_length);
        (void)ignored;
    }
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

static void restore_at_exit() {
    terminal_console_close();
}

// A terminal that has hung up belongs to no session any more, and the shell
// that held it, dying of the hang-up, sends SIGCONT to the job that was in
// front (this process's group). A SIGCONT discards every stop still pending,
// and the leak checker of sanitizer builds stops the process at its exit (it
// attaches as a tracer and waits for the stop) to scan its memory: a SIGCONT in
// between leaves it waiting for ever while the process spins, waiting for it.
// So a process whose terminal has hung up leaves that group as it closes the
// console; what is sent to the terminal's old job can no longer reach it. A
// terminal that is still there (its modes can be read) keeps its job as it is.
static void leave_hung_up_job() {
    termios modes;
    if (tcgetattr(STDIN_FILENO, &modes) == 0 || errno != EIO) return;
    // Refused to a session leader, which had its SIGCONT with the hang-up itself.
    setpgid(0, 0);
}

// Checks everything that can be checked before the terminal is touched; false
// with the reason when the console cannot run here.
static bool check_terminal(std::string* why, const char** term) {
    if (!isatty(STDIN_FILENO)) {
        *why = "standard input is not a terminal";
        return false;
    }
    if (!isatty(STDOUT_FILENO)) {
        *why = "standard output is not a terminal";
        return false;
    }
    const char* name = getenv("TERM");
    if (name == nullptr || *name == '\0') {
        *why = "TERM is not set, so the type of terminal is unknown";
        return false;
    }
    int error = 0;
    if (setupterm(const_cast<char*>(name), STDOUT_FILENO, &error) != OK) {
        if (error == -1)
            *why = "the terminal database (terminfo) cannot be found";
        else
            *why = std::string("the terminal type \"") + name + "\" (TERM) is not known here";
        return false;
    }
    char* cup = tigetstr(const_cast<char*>("cup"));
    bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!addressable) {
        *why = std::string("the terminal type \"") + name + "\" (TERM) cannot place the cursor";
        return false;
    }
    *term = name;
    return true;
}

// Sets or (value nullptr) removes an environment variable.
static void put_env(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

// Starts the terminal library on the terminal type. The library asks its output
// for the size, which an in-memory file cannot tell, and then falls back to
// LINES and COLUMNS and last to the size terminfo states; starting with that
// size it sets a scroll region of that many lines, which the terminal keeps
// after the screen is resized (a line deleted near the bottom would then leave
// the last line behind). So the real size goes in through LINES and COLUMNS
// while the library starts, and their values are put back afterwards.
static SCREEN* start_library(const char* term) {
    int rows = 0, cols = 0;
    if (!terminal_size(&rows, &cols)) return newterm(const_cast<char*>(term), out_file, stdin);
    const char* kept_lines = getenv("LINES");
    const char* kept_columns = getenv("COLUMNS");
    std::string lines_value = kept_lines ? kept_lines : "";
    std::string columns_value = kept_columns ? kept_columns : "";
    setenv("LINES", std::to_string(rows).c_str(), 1);
    setenv("COLUMNS", std::to_string(cols).c_str(), 1);
    SCREEN* started = newterm(const_cast<char*>(term), out_file, stdin);
    put_env("LINES", kept_lines ? lines_value.c_str() : nullptr);
    put_env("COLUMNS", kept_columns ? columns_value.c_str() : nullptr);
    return started;
}

bool terminal_console_open(std::string* why, bool* monochrome) {
    const char* term = nullptr;
    if (!check_terminal(why, &term)) return false;
    // Only the character set comes from the environment: numbers and letter case
    // keep the behaviour the program and its files were made with.
    setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    bool utf8 = codeset != nullptr && strcmp(codeset, "UTF-8") == 0;

    out_fd = memfd_create("terminal-output", MFD_CLOEXEC);
    if (out_fd < 0) {
        *why = std::string("the terminal output cannot be set up: ") + strerror(errno);
        return false;
    }
    fcntl(out_fd, F_SETFL, fcntl(out_fd, F_GETFL) | O_APPEND);
    out_file = fdopen(out_fd, "a");
    if (out_file == nullptr) {
        *why = std::string("the terminal output cannot be set up: ") + strerror(errno);
        close(out_fd);
        out_fd = -1;
        return false;
    }
    setvbuf(out_file, nullptr, _IONBF, 0);

    if (tcgetattr(STDIN_FILENO, &saved_tty) != 0) {
        *why = std::string("the terminal modes cannot be read: ") + strerror(errno);
        fclose(out_file);
        out_file = nullptr;
        out_fd = -1;
        return false;
    }
    tty_saved = true;
    terminal_state = TerminalState{};
    terminal_state.utf8 = utf8;
    // An ASCII-only locale has no encoding for letters beyond ASCII; what such a
    // terminal sends for them is nearly always UTF-8.
    bool ascii =
        codeset != nullptr && (strcmp(codeset, "ANSI_X3.4-1968") == 0 || strcmp(codeset, "ASCII") == 0);
    terminal_state.utf8_input = utf8 || ascii;
    terminal_state.erase_char = saved_tty.c_cc[VERASE] == _POSIX_VDISABLE ? -1 : saved_tty.c_cc[VERASE];

    // Our own SIGWINCH handler, installed first so that the library leaves the
    // signal to us (it would read the size through its output file and fail).
    struct sigaction winch = {};
    winch.sa_handler = on_window_change;
    sigemptyset(&winch.sa_mask);
    winch.sa_flags = 0;
    sigaction(SIGWINCH, &winch, &saved_winch);
    resize_flag = 0;

    // The library takes over signals left at their default; the program's own
    // handling (and Ctrl+Z's default) stays as it is.
    const int KEPT_SIGNALS[] = {SIGTSTP, SIGINT, SIGTERM};
    struct sigaction kept[3];
    for (int i = 0; i < 3; i++) sigaction(KEPT_SIGNALS[i], nullptr, &kept[i]);
    screen = start_library(term);
    for (int i = 0; i < 3; i++) sigaction(KEPT_SIGNALS[i], &kept[i], nullptr);
    if (screen == nullptr) {
        *why = std::string("the terminal type \"") + term + "\" (TERM) cannot be used";
        sigaction(SIGWINCH, &saved_winch, nullptr);
        fclose(out_file);
        out_file = nullptr;
        out_fd = -1;
        tty_saved = false;
        return false;
    }
    set_raw_mode();
    int rows = 0, cols = 0;
    if (terminal_size(&rows, &cols)) resizeterm(rows, cols);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    // Bytes above 127 (typed letters in UTF-8) must reach us whole, not with
    // their top bit taken off.
    meta(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(25);
    typeahead(-1); // draw the whole frame even when keys are waiting
    terminal_state.open = true;

    leave_length = 0;
    add_leave_string("sgr0");
    add_leave_string("cnorm");
    add_leave_string("rmkx");
    add_leave_string("rmcup");
    for (int i = 0; i < FATAL_SIGNAL_COUNT; i++) {
        struct sigaction fatal = {};
        fatal.sa_handler = on_fatal_signal;
        sigemptyset(&fatal.sa_mask);
        fatal.sa_flags = SA_RESETHAND;
        sigaction(FATAL_SIGNALS[i], &fatal, &saved_fatal[i]);
    }
    if (!exit_restore_registered) {
        atexit(restore_at_exit);
        exit_restore_registered = true;
    }

    terminal_keys_start();
    terminal_screen_start(LINES, COLS);
    terminal_relay_output();
    *monochrome = terminal_state.colours == 0;
    return true;
}

void terminal_console_close() {
    if (!terminal_state.open) return;
    terminal_state.open = false;
    terminal_screen_finish();
    curs_set(1);
    werase(stdscr);
    wrefresh(stdscr);
    endwin();
    terminal_relay_output();
    delscreen(screen);
    screen = nullptr;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_tty);
    tty_saved = false;
    for (int i = 0; i < FATAL_SIGNAL_COUNT; i++) sigaction(FATAL_SIGNALS[i], &saved_fatal[i], nullptr);
    sigaction(SIGWINCH, &saved_winch, nullptr);
    if (out_file) fclose(out_file);
    out_file = nullptr;
    out_fd = -1;
    leave_hung_up_job();
}

void terminal_console_bell() {
    if (!terminal_state.open) return;
    beep();
    terminal_relay_output();
}

uint64_t terminal_console_bytes_sent() {
    return terminal_state.bytes_sent;
}

} // namespace kinfolio
