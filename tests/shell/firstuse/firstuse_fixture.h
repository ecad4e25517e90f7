// Helpers of the first-use tests: running a program as a shell command with
// its output kept, and reading files of the source and build trees.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/harness.h"

// What became of a command.
struct CommandResult {
    int exit_code = -1; // -1: it did not end normally
    std::string out;    // standard output
    std::string err;    // standard error
};

// Runs a /bin/sh command line with standard input from /dev/null, keeping
// what it wrote on standard output and standard error apart.
inline CommandResult run_command(const std::string& command) {
    TempDir dir;
    std::string line = "(" + command + ") </dev/null >" + shell_quote(dir.file("out")) + " 2>" +
                       shell_quote(dir.file("err"));
    int status = std::system(line.c_str());
    CommandResult result;
    if (status != -1 && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    result.out = dir.read("out");
    result.err = dir.read("err");
    return result;
}

// The whole file, "" when it cannot be read.
inline std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program of the build tree, quoted for the shell.
inline std::string built_program(const std::string& name) {
    return shell_quote(build_dir() + "/" + name);
}
