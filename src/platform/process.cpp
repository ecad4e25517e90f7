// The process: its exit, the quit request raised by SIGHUP and SIGTERM, and the
// environment.
//
// Ctrl+C and Ctrl+\ never end the program (their signals are ignored); a closed
// terminal window or a shutdown raises the quit flag, and the keyboard layer then
// leaves through the orderly exit path so that changed cards are filed. Ctrl+Z
// keeps its default (the shell's job control).
#include <climits>
#include <csignal>
#include <cstdlib>

#include <unistd.h>

#include "platform/console_backend.h"

namespace kinfolio {

// SIGHUP/SIGTERM arrived, or a test asked. One per process, as the signals
// are; a flag of its own, the one thing the signal handler may write.
static volatile sig_atomic_t quit_flag = 0;

// The way out of the process. One per process: it has one exit.
struct ExitPath {
    void (*hook)(int code) = nullptr;   // a test's stand-in for the exit
    void (*console_closer)() = nullptr; // console_close once a console was opened
};
static ExitPath exit_path;

void process_set_console_closer(void (*closer)()) {
    exit_path.console_closer = closer;
}

[[noreturn]] void platform_exit(int code) {
    if (exit_path.hook) {
        exit_path.hook(code);
        // The hook must not come back; carrying on would run the program past its end.
        abort();
    }
    if (exit_path.console_closer != nullptr) exit_path.console_closer();
    exit(code);
}

void platform_set_exit_hook(void (*hook)(int code)) {
    exit_path.hook = hook;
}

bool platform_quit_requested() {
    return quit_flag != 0;
}

void platform_request_quit(bool on) {
    quit_flag = on ? 1 : 0;
}

const char* platform_getenv(const char* name) {
    if (!name) return nullptr;
    return getenv(name);
}

static void on_quit_signal(int) {
    quit_flag = 1;
}

// Installed without SA_RESTART, so that a blocking wait for a key wakes with
// EINTR and the keyboard layer sees the flag at once.
void process_install_signal_handlers() {
    struct sigaction quit_action = {};
    quit_action.sa_handler = on_quit_signal;
    sigemptyset(&quit_action.sa_mask);
    quit_action.sa_flags = 0;
    sigaction(SIGHUP, &quit_action, nullptr);
    sigaction(SIGTERM, &quit_action, nullptr);

    struct sigaction ignore_action = {};
    ignore_action.sa_handler = SIG_IGN;
    sigemptyset(&ignore_action.sa_mask);
    sigaction(SIGINT, &ignore_action, nullptr);
    sigaction(SIGQUIT, &ignore_action, nullptr);
}

std::string platform_program_dir() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    std::string exe(path, size_t(length));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "";
    return exe.substr(0, slash);
}

} // namespace kinfolio
