// The programs as a new user first meets them: --help and --version, unknown
// options, the programs unchanged without options, and the manual pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firstuse_fixture.h"
#include "shell/shell.h"

using namespace kinfolio;

namespace {

const char* const PROGRAMS[] = {"kinfolio", "kinsetup", "askchar"};

TEST(CommandLine, HelpAndVersionGoToStandardOutputWithExitCodeZero) {
    for (const char* program : PROGRAMS) {
        SCOPED_TRACE(program);
        for (const char* option : {"--help", "-h"}) {
            CommandResult r = run_command(built_program(program) + " " + option);
            EXPECT_EQ(r.exit_code, 0) << option;
            EXPECT_EQ(r.err, "") << option;
            EXPECT_EQ(r.out.rfind(std::string("usage: ") + program, 0), 0u) << r.out;
            EXPECT_NE(r.out.find("--version"), std::string::npos);
            EXPECT_EQ(r.out.back(), '\n');
        }
        for (const char* option : {"--version", "-V"}) {
            CommandResult r = run_command(built_program(program) + " " + option);
            EXPECT_EQ(r.exit_code, 0) << option;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, std::string(program) + " 1.07 (family file versions 1.1 and 1.2)\n");
        }
    }
    // The main program's usage names every manual page that ships with it.
    CommandResult usage = run_command(built_program("kinfolio") + " --help");
    for (const char* page : {"kinfolio(1)", "kinsetup(1)", "askchar(1)", "kinged(1)"})
        EXPECT_NE(usage.out.find(page), std::string::npos) << page;
    // The version comes from the program's own constants.
    EXPECT_EQ(version_line("x"), "x " + std::to_string(VERSION_MAJOR) + ".0" + std::to_string(VERSION_MINOR) +
                                     " (family file versions 1.1 and 1.2)\n");
}

TEST(CommandLine, AnUnknownOptionIsOneLineOnStandardErrorAndExitCodeTwo) {
    for (const char* program : {"kinfolio", "askchar"}) {
        for (const char* option : {"--bogus", "-x", "--HELP", "-y"}) {
            SCOPED_TRACE(std::string(program) + " " + option);
            CommandResult r = run_command(built_program(program) + " " + option + " more");
            EXPECT_EQ(r.exit_code, 2);
            EXPECT_EQ(r.out, "");
            ASSERT_FALSE(r.err.empty());
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err; // one line
            EXPECT_EQ(r.err.rfind(std::string(program) + ": unknown option \"" + option + "\"", 0), 0u)
                << r.err;
        }
    }
    // kinsetup ignores them: its exit code answers the disk question, and 2
    // would read as "two floppy drives".
    TempDir dir;
    for (const char* option : {"--bogus", "-x", "--HELP"}) {
        SCOPED_TRACE(std::string("kinsetup ") + option);
        CommandResult r = run_command("cd " + shell_quote(dir.path()) + " && echo N | " +
                                      built_program("kinsetup") + " " + option);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("proceed"), std::string::npos) << r.out;
    }
    // What is no option is what it always was.
    struct Case {
        const char* what;
        CommandLineOption option;
    } cases[] = {{"SMITH", OPTION_NONE},  {"-", OPTION_NONE},     {"", OPTION_NONE},
                 {"--help", OPTION_HELP}, {"-V", OPTION_VERSION}, {"--help=x", OPTION_UNKNOWN}};
    for (const Case& c : cases) EXPECT_EQ(command_line_option(c.what), c.option) << c.what;
    EXPECT_EQ(command_line_option(nullptr), OPTION_NONE);
}

TEST(CommandLine, WithoutOptionsTheProgramsBehaveAsBefore) {
    TempDir dir;
    struct Case {
        std::string command;
        int exit_code;
        std::string err_has; // "" = standard error stays empty
    } cases[] = {
        // No terminal on standard input: refused before the screen opens.
        {built_program("kinfolio"), 1, "kinfolio: standard input is not a terminal"},
        {built_program("kinfolio") + " SMITH", 1, "kinfolio: standard input is not a terminal"},
        {built_program("kinfolio") + " " + std::string(44, 'A'), 1, "longer than 43 characters"},
        // askchar without a kind answers 0 at once; a kind no key answers is refused.
        {built_program("askchar"), 0, ""},
        {built_program("askchar") + " '#' Prompt", 255, "asks for no key that can be typed"},
        // kinsetup declined from a pipe: exit code 0, nothing written.
        {"cd " + shell_quote(dir.path()) + " && echo N | " + built_program("kinsetup"), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CommandResult r = run_command(c.command);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        if (c.err_has.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
    }
    EXPECT_FALSE(dir.exists("kinfolio.cfg"));
}

// The manual pages render without a warning, with the sections a reader
// looks for.
TEST(ManualPages, RenderWithoutWarnings) {
    bool have_man = run_command("command -v man").exit_code == 0;
    for (const char* page : {"kinfolio", "kinsetup", "askchar", "kinged"}) {
        SCOPED_TRACE(page);
        std::string path = source_dir() + "/doc/" + page + ".1";
        std::string text = read_whole_file(path);
        ASSERT_FALSE(text.empty()) << path;
        for (const char* section :
             {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH EXIT STATUS", ".SH SEE ALSO"})
            EXPECT_NE(text.find(section), std::string::npos) << section;

        CommandResult groff = run_command("groff -ww -z -man " + shell_quote(path));
        EXPECT_EQ(groff.exit_code, 0) << groff.err;
        EXPECT_EQ(groff.err, "");

        CommandResult rendered =
            run_command("LC_ALL=C.UTF-8 MANWIDTH=80 groff -ww -man -Tutf8 " + shell_quote(path));
        EXPECT_EQ(rendered.err, "");
        EXPECT_NE(rendered.out.find(page), std::string::npos);

        if (!have_man) continue;
        CommandResult man = run_command("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + shell_quote(path));
        EXPECT_EQ(man.exit_code, 0) << man.err;
        EXPECT_EQ(man.err, "");
        EXPECT_NE(man.out.find("SYNOPSIS"), std::string::npos);
    }
}

} // namespace
