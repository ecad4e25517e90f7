// Every way a terminal can end under a program that waits for a key: the
// terminal closed (with keys just typed, or after the session's leader went
// first), and a program in a background process group, whose reads fail with
// EIO or stop it (SIGTTIN, SIGTTOU with TOSTOP) until the terminal closes. Each
// time the program must leave through its exit path (the quit request), never
// spin on a wait that comes back at once, never hang.
//
// The program runs on a pseudo-terminal of the test's own, under a session
// leader that behaves like a shell: it holds the terminal and dies of the
// hang-up. The test process is a child subreaper, so it can collect the
// program's exit code after that leader has gone.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/harness.h"

namespace {

// How long the program may take to end after its terminal ended; it is meant to
// leave within a second, the rest is room for a loaded machine.
constexpr int END_DEADLINE_MS = 8000;

enum class Ending {
    CLOSE,             // the terminal closes
    TYPE_THEN_CLOSE,   // a key, and at once the terminal closes
    TYPE,              // a key typed; the terminal stays
    TYPE_WAIT_CLOSE,   // a key typed; once the program stops, the terminal closes
    LEADER_GOES_CLOSE, // the session leader exits, then the terminal closes
};

struct Case {
    const char* name;
    bool background;  // the program in a process group of its own
    bool ignore_ttin; // SIGTTIN ignored: a background read fails with EIO
    bool ignore_ttou; // SIGTTOU ignored: a background tcsetattr/write goes through
    bool tostop;      // the terminal stops background writers
    Ending ending;
    bool stops_at_first; // the program is stopped before it can draw
    bool continued;      // its process group is sent SIGCONT again and again while it leaves
};

struct Running {
    int master = -1;
    pid_t leader = 0;
    pid_t program = 0;
};

std::string read_path(const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

// The process state letter from /proc (R, S, T, Z ...), '?' when gone.
char process_state(pid_t pid) {
    std::string stat = read_path("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return '?';
    return stat[close + 2];
}

// A line of /proc/PID/status ("TracerPid:\t123"), without its line end; "" when absent.
std::string status_line(pid_t pid, const std::string& name) {
    std::string status = read_path("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("\n" + name + ":");
    if (at == std::string::npos) return "";
    size_t end = status.find('\n', at + 1);
    return status.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// Reads whatever the program wrote, for up to ms; appends it to *seen.
void drain(int master, int ms, std::string* seen) {
    pollfd fd = {master, POLLIN, 0};
    while (poll(&fd, 1, ms) > 0 && (fd.revents & POLLIN)) {
        char buffer[4096];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return;
        seen->append(buffer, size_t(n));
        ms = 20;
    }
}

// Starts `program` on a new terminal under a session leader, as the case says.
bool start(const std::string& program, const Case& c, Running* run) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    std::string slave_name = ptsname(master);
    int ids[2];
    if (pipe(ids) != 0) return false;
    pid_t leader = fork();
    if (leader < 0) return false;
    if (leader == 0) {
        close(master);
        close(ids[0]);
        setsid();
        int slave = open(slave_name.c_str(), O_RDWR);
        if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(90);
        winsize size = {25, 80, 0, 0};
        ioctl(slave, TIOCSWINSZ, &size);
        if (c.tostop) {
            termios modes;
            tcgetattr(slave, &modes);
            modes.c_lflag |= TOSTOP;
            tcsetattr(slave, TCSANOW, &modes);
        }
        signal(SIGHUP, SIG_DFL);
        pid_t child = fork();
        if (child == 0) {
            if (c.background) setpgid(0, 0);
            signal(SIGTTIN, c.ignore_ttin ? SIG_IGN : SIG_DFL);
            signal(SIGTTOU, c.ignore_ttou ? SIG_IGN : SIG_DFL);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            if (slave > 2) close(slave);
            setenv("TERM", "xterm", 1);
            setenv("LANG", "C.UTF-8", 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(91);
        }
        if (c.background) setpgid(child, child);
        ssize_t ignored = write(ids[1], &child, sizeof child);
        (void)ignored;
        // Like a shell: holds the terminal and dies of the hang-up with it.
        // It never collects the program (the test does, once the program has
        // become this process's orphan), leaves when the test sends it away
        // (SIGUSR1), and after a while on its own.
        signal(SIGUSR1, [](int) { _exit(0); });
        alarm(60);
        for (;;) pause();
    }
    close(ids[1]);
    pid_t child = 0;
    ssize_t got = read(ids[0], &child, sizeof child);
    close(ids[0]);
    if (got != sizeof child) return false;
    run->master = master;
    run->leader = leader;
    run->program = child;
    return true;
}

// Waits for the program to end; true with its wait status in *status. The
// program is the leader's child: once it has ended (a zombie), the leader is
// sent away, and the program, orphaned, is collected here. With continued_group
// (a process group, 0 = none) that group is sent SIGCONT without pause
// meanwhile, as a shell that dies of the hang-up sends it once to the job that
// held the terminal: whenever the program is stopped on its way out, by
// whatever stops it, one arrives.
bool wait_end(Running* run, int deadline_ms, pid_t continued_group, int* status) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(run->program, status, WNOHANG) == run->program) return true;
        if (run->leader > 0 && process_state(run->program) == 'Z') {
            kill(run->leader, SIGUSR1);
            waitpid(run->leader, nullptr, 0);
            run->leader = 0;
            continue;
        }
        if (continued_group > 0) {
            auto pause_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
            while (std::chrono::steady_clock::now() < pause_end) kill(-continued_group, SIGCONT);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return false;
}

// Runs one case with `program`; the program's wait status, or -1 when it never ended.
int run_case(const std::string& program, const Case& c, std::string* seen) {
    Running run;
    if (!start(program, c, &run)) return -2;
    // Ready once it has drawn its screen, or once it has been stopped.
    for (int waited = 0; waited < 5000; waited += 20) {
        drain(run.master, 20, seen);
        bool ready = c.stops_at_first ? process_state(run.program) == 'T' : seen->size() > 200;
        if (ready) break;
    }
    drain(run.master, 100, seen);
    pid_t group = getpgid(run.program); // the process group it was started in
    switch (c.ending) {
        case Ending::CLOSE: close(run.master); break;
        case Ending::TYPE_THEN_CLOSE:
            if (write(run.master, "ab", 2) != 2) ADD_FAILURE() << "the key was not typed";
            close(run.master);
            break;
        case Ending::TYPE:
            if (write(run.master, "a", 1) != 1) ADD_FAILURE() << "the key was not typed";
            break;
        case Ending::TYPE_WAIT_CLOSE:
            if (write(run.master, "a", 1) != 1) ADD_FAILURE() << "the key was not typed";
            for (int waited = 0; waited < 5000 && process_state(run.program) != 'T'; waited += 20)
                drain(run.master, 20, seen);
            EXPECT_EQ(process_state(run.program), 'T') << "the read did not stop the program";
            close(run.master);
            break;
        case Ending::LEADER_GOES_CLOSE:
            kill(run.leader, SIGUSR1);
            waitpid(run.leader, nullptr, 0);
            run.leader = 0;
            drain(run.master, 200, seen);
            close(run.master);
            break;
    }
    int status = 0;
    bool ended = wait_end(&run, END_DEADLINE_MS, c.continued ? group : 0, &status);
    if (!ended) {
        *seen += "\n[state " + std::string(1, process_state(run.program)) + ", " +
                 status_line(run.program, "TracerPid") + "]";
        kill(run.program, SIGKILL);
    }
    if (c.ending == Ending::TYPE) close(run.master);
    if (run.leader > 0) {
        kill(run.leader, SIGUSR1);
        waitpid(run.leader, nullptr, 0);
    }
    if (!ended) waitpid(run.program, nullptr, 0); // orphaned to this process by now
    return ended ? status : -1;
}

const Case CASES[] = {
    {"the terminal closes", false, false, false, false, Ending::CLOSE, false, false},
    {"keys typed and the terminal closes at once", false, false, false, false, Ending::TYPE_THEN_CLOSE, false,
     false},
    {"the session leader goes first, then the terminal closes", false, false, false, false,
     Ending::LEADER_GOES_CLOSE, false, false},
    {"background, its reads fail with EIO (SIGTTIN ignored)", true, true, true, false, Ending::TYPE, false,
     false},
    {"background with TOSTOP, its reads fail (SIGTTIN and SIGTTOU ignored)", true, true, true, true,
     Ending::TYPE, false, false},
    {"background, a read stops it (SIGTTIN), then the terminal closes", true, false, true, false,
     Ending::TYPE_WAIT_CLOSE, false, false},
    {"background, setting the terminal up stops it (SIGTTOU), then the terminal closes", true, false, false,
     false, Ending::CLOSE, true, false},
    // A dying shell sends SIGCONT to the job that held the terminal. SIGCONT
    // discards any stop still pending, so a stop on the way out (the leak
    // checker of sanitizer builds stops the process to scan it) must not be
    // taken in that job's group.
    {"the terminal closes, and the job it held is continued while it leaves", false, false, false, false,
     Ending::CLOSE, false, true},
};

class TerminalEnd : public ::testing::Test {
protected:
    void SetUp() override { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// The key-code helper leaves with 2, its quit path, every time.
TEST_F(TerminalEnd, EveryWayATerminalEndsReachesTheExitPath) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        std::string seen;
        int status = run_case(build_dir() + "/keycodes", c, &seen);
        ASSERT_NE(status, -2) << "the terminal could not be set up";
        ASSERT_NE(status, -1) << "the program never ended; it wrote:\n" << seen;
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (WIFEXITED(status)) { EXPECT_EQ(WEXITSTATUS(status), 2) << "not through the quit path"; }
    }
}

// The program itself, at its main menu: when its reads fail (the case that
// used to spin), and when its terminal closes while the job is continued, it
// leaves through its exit path (code 0).
TEST_F(TerminalEnd, TheProgramLeavesThroughItsExitPath) {
    for (const Case& c : {CASES[3], CASES[7]}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string cwd = std::filesystem::current_path().string();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        std::string seen;
        int status = run_case(kinfolio_binary(), c, &seen);
        ASSERT_EQ(chdir(cwd.c_str()), 0);
        EXPECT_NE(seen.find("Utilities"), std::string::npos) << "the main menu was never drawn";
        ASSERT_NE(status, -1) << "the program never ended; it wrote:\n" << seen;
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

} // namespace
