// The README's first command as a new user types it on a fresh clone: it
// builds the programs alone with a bounded number of jobs and starts the
// program on the sample family the build prepared, whose first screen holds
// that family and whose F1 finds the help file. (Its peak memory is measured
// by scripts/first_build_memory.sh, which runs the build itself.)

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "firstuse_fixture.h"
#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

// The command the README gives first: the indented line after the sentence
// that introduces it.
std::string first_command() {
    std::string readme = read_whole_file(source_dir() + "/README.md");
    size_t intro = readme.find("Build the programs and start one on the sample family:");
    if (intro == std::string::npos) return "";
    size_t line = readme.find("\n    ", intro);
    if (line == std::string::npos) return "";
    line += 5;
    return readme.substr(line, readme.find('\n', line) - line);
}

TEST(FirstCommand, BuildsTheProgramsAloneAndStartsOnTheSampleFamily) {
    const std::string command = first_command();
    const std::string build = "cmake -S . -B build && cmake --build build -j4 && ";
    ASSERT_EQ(command.rfind(build, 0), 0u) << command; // no tests, four jobs
    const std::string start = command.substr(build.size());
    EXPECT_EQ(start, "cd build/sample && ../kinfolio SAMPLE");

    // The start as typed, in a build tree like this one: the program with its
    // help file beside it, and a copy of the sample family (so that this run
    // never holds the build's own sample while other tests read it).
    TempDir root;
    root.mkdir("build");
    root.mkdir("build/sample");
    std::filesystem::create_symlink(build_dir() + "/kinfolio", root.file("build/kinfolio"));
    std::filesystem::create_symlink(build_dir() + "/doc", root.file("build/doc"));
    for (const char* name : {"SAMPLE.CRD", "SAMPLE.KEY", "SAMPLE.RPD"})
        root.write(std::string("build/sample/") + name, read_whole_file(build_dir() + "/sample/" + name));

    Tmux tmux;
    TmuxOptions options;
    options.cwd = root.path();
    options.env.push_back({"LANG", "C.UTF-8"});
    ASSERT_TRUE(tmux.start("sh -c " + shell_quote(start), options));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    EXPECT_EQ(tmux.capture().find("Can't Find Files"), std::string::npos) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_press(tmux, {"F5"}, "Name to look for:"));
    ASSERT_TRUE(e2e_type(tmux, "Hollenbeck,Susan", {"Enter"}, "Hollenbeck,Susan Karin"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F1"}, "THE MAIN MENU"));
    EXPECT_EQ(tmux.capture().find("Help file not available"), std::string::npos);
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));
    ASSERT_TRUE(e2e_wait_gone(tmux, "THE MAIN MENU"));
    tmux.send_keys({"Escape"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
}

} // namespace
