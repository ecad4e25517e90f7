// Programs in a real terminal for end-to-end tests: a detached tmux session on a
// server socket of its own, at a fixed size, without a status line.
//
// start() writes a wrapper script into the private directory: it enters the
// working directory, sets up the environment, runs the command line, writes the
// command's exit code into "rc" and then keeps the pane open (sleeping) so that
// what the program left on the screen can still be captured.
//
// The server is killed when the Tmux goes away, which hangs up the pane's
// terminal: whatever still runs there leaves through its own exit path. Every
// process of the pane's session is waited for; what is still there after
// leave_deadline_ms is killed, so that no test leaves a process behind, and
// fails the test when the command itself had not ended.

#include "support/harness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr const char* SESSION = "kf";
constexpr int POLL_MS = 40;

int next_socket_number = 0;

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace

std::vector<std::pair<int, std::string>> session_processes(int session) {
    std::vector<std::pair<int, std::string>> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        long pid = strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
        std::string stat;
        std::getline(in, stat);
        // pid (command) state ppid pgrp session ...
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        long ppid = 0, pgrp = 0, sid = 0;
        if (!(fields >> state >> ppid >> pgrp >> sid) || sid != session || state == 'Z') continue;
        std::ifstream cmdline_in(std::string("/proc/") + entry->d_name + "/cmdline");
        std::string cmdline;
        std::getline(cmdline_in, cmdline);
        for (char& c : cmdline)
            if (c == '\0') c = ' ';
        found.emplace_back(static_cast<int>(pid), cmdline);
    }
    closedir(proc);
    return found;
}

std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

Tmux::Tmux() {
    socket = "kinfolio-test-" + std::to_string(getpid()) + "-" + std::to_string(next_socket_number++);
    work = harness_make_temp_dir("kinfolio-tmux-");
    // No status line (it would take a row of the 25), no delay on ESC.
    write_file(work + "/tmux.conf", "set -g status off\nset -g escape-time 0\n");
}

Tmux::~Tmux() {
    if (started) {
        // The server leaves its socket file behind; it is ours alone.
        std::string socket_path = display("#{socket_path}");
        run("kill-server");
        if (!socket_path.empty()) unlink(socket_path.c_str());
        if (pane_session > 0) {
            // Once the command has ended (its exit code written) what is left
            // is the sleep that kept the pane open, which a hang-up after the
            // command ended does not reach.
            std::string rc = work + "/rc";
            std::vector<std::pair<int, std::string>> left = session_processes(pane_session);
            for (int waited = 0; !left.empty() && !std::filesystem::exists(rc) && waited < leave_deadline_ms;
                 waited += 10) {
                sleep_ms(10);
                left = session_processes(pane_session);
            }
            std::string killed;
            for (const auto& [pid, command] : left) {
                kill(pid, SIGKILL);
                killed += "\n  " + std::to_string(pid) + " " + command;
            }
            if (!killed.empty() && !std::filesystem::exists(rc))
                ADD_FAILURE() << "still running " << leave_deadline_ms
                              << " ms after its terminal closed, killed:" << killed;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
}

std::string Tmux::run(const std::string& args) {
    std::string command = "env -u TMUX LANG=C.UTF-8 tmux -u -f " + shell_quote(work + "/tmux.conf") + " -L " +
                          shell_quote(socket) + " " + args + " 2>/dev/null";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

bool Tmux::start(const std::string& command, const TmuxOptions& options) {
    std::ostringstream script;
    if (!options.cwd.empty()) script << "cd " << shell_quote(options.cwd) << " || exit 97\n";
    if (options.unset_term)
        script << "unset TERM\n";
    else
        script << "TERM=" << shell_quote(options.term) << "; export TERM\n";
    for (const auto& [name, value] : options.env)
        script << name << "=" << shell_quote(value) << "; export " << name << "\n";
    if (!options.stty.empty()) script << "stty " << options.stty << "\n";
    script << command << "\n";
    script << "echo $? > " << shell_quote(work + "/rc.part") << " && mv " << shell_quote(work + "/rc.part")
           << " " << shell_quote(work + "/rc") << "\n";
    script << "exec sleep 100000\n";
    write_file(work + "/run.sh", script.str());

    std::string args = std::string("new-session -d -s ") + SESSION + " -x " + std::to_string(options.cols) +
                       " -y " + std::to_string(options.rows) + " " +
                       shell_quote("sh " + shell_quote(work + "/run.sh"));
    run(args);
    started = true;
    // The session is there once its pane can be captured.
    for (int waited = 0; waited < 5000; waited += POLL_MS) {
        if (run(std::string("has-session -t ") + SESSION + " && echo up").find("up") != std::string::npos) {
            // The pane's first process leads the session its processes run in.
            pane_session = atoi(display("#{pane_pid}").c_str());
            return true;
        }
        sleep_ms(POLL_MS);
    }
    return false;
}

void Tmux::send_keys(const std::vector<std::string>& keys) {
    std::string args = std::string("send-keys -t ") + SESSION;
    for (const std::string& key : keys) args += " " + shell_quote(key);
    run(args);
}

void Tmux::send_text(const std::string& text) {
    run(std::string("send-keys -t ") + SESSION + " -l -- " + shell_quote(text));
}

std::string Tmux::capture() {
    return run(std::string("capture-pane -p -t ") + SESSION);
}

bool Tmux::wait_for(const std::string& text, int timeout_ms) {
    for (int waited = 0;; waited += POLL_MS) {
        if (capture().find(text) != std::string::npos) return true;
        if (waited >= timeout_ms) return false;
        sleep_ms(POLL_MS);
    }
}

bool Tmux::wait_gone(const std::string& text, int timeout_ms) {
    for (int waited = 0;; waited += POLL_MS) {
        if (capture().find(text) == std::string::npos) return true;
        if (waited >= timeout_ms) return false;
        sleep_ms(POLL_MS);
    }
}

int Tmux::exit_code(int timeout_ms) {
    const std::string rc = work + "/rc";
    for (int waited = 0;; waited += POLL_MS) {
        std::ifstream in(rc);
        int code = -1;
        if (in >> code) return code;
        if (waited >= timeout_ms) return -1;
        sleep_ms(POLL_MS);
    }
}

void Tmux::resize(int cols, int rows) {
    run(std::string("resize-window -t ") + SESSION + " -x " + std::to_string(cols) + " -y " +
        std::to_string(rows));
}

std::string Tmux::display(const std::string& format) {
    std::string out = run(std::string("display-message -p -t ") + SESSION + " " + shell_quote(format));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}
