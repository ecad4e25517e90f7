// kinsetup as a user runs it: the three questions answered in a real terminal,
// the exit code for the installation batch file, and the kinfolio.cfg it
// leaves, byte for byte, as the main program writes and reads it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/files.h"
#include "screen/screen.h"
#include "support/e2e_keys.h"
#include "support/harness.h"
#include "tools/tool_run.h"

using namespace kinfolio;

namespace {

// Both colour strings must stay six bytes long: expected_file swaps them for exactly six zero
// bytes, so another length would shift every later field, and the memcpy into colours takes six.
const std::string COLOUR_BYTES = "\x4F\x1F\x1F\x74\x0E\x0E";
const std::string MONO_BYTES = "\x70\x07\x0F\x70\x70\x0F";
const std::string TAB1(8, ' ');
const std::string TAB2(16, ' ');

// The 218 bytes kinsetup should write, laid out field by field here rather
// than through the program's own image builder.
std::string expected_file(const std::string& colour_bytes, const std::string& directory,
                          const std::string& setup_name) {
    // Starting from zeros means that every byte not set below is also checked to be zero. Each
    // replace swaps equal lengths, so the offsets hold: "B:\" fills bytes 6 to 8 and leaves byte 9
    // as its terminating zero.
    std::string image(CONFIG_FILE_SIZE, '\0');
    image.replace(0, 6, colour_bytes);
    image.replace(6, directory.size(), directory);
    // The data and index directories are expected to be the same, so one text appears at both
    // offsets.
    image.replace(71, directory.size(), directory);
    image.replace(137, setup_name.size(), setup_name);
    // Only the low byte needs setting; the high byte at 210 is already zero. The paper length at
    // 211 works the same way.
    image[209] = 80;  // printable width 80, little-endian
    image[211] = 110; // paper length 110
    image[215] = 1;
    image[216] = 2;
    image[217] = 4;
    return image;
}

// Runs fn with dir as the current directory.
template <typename Fn>
void in_directory(const std::string& dir, Fn fn) {
    // config_write and config_read are given no path, so the current directory decides which file
    // they use. It belongs to the whole process and must be put back before the temporary
    // directory is removed.
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    fn();
    std::filesystem::current_path(before);
}

// Starts kinsetup in dir and waits for its first question.
::testing::AssertionResult start_kinsetup(Tmux& tmux, const TempDir& dir) {
    // A failed start is reported apart from a question that does not appear. Callers send keys
    // only after this succeeds, so the program is already asking.
    if (!tool_start(tmux, dir, tool_command("kinsetup")))
        return ::testing::AssertionFailure() << "tmux did not start";
    return e2e_wait(tmux, "Do you wish to proceed? Y/N");
}

// The drive answers decide the exit code: 3 for a hard disk, 2 for two floppies, 1 for one. Only
// the two-floppy cases expect a directory, "B:\"; the "other printer" case expects an empty setup
// name.
struct AnswerCase {
    const char* name;
    std::vector<std::string> keys; // typed one after the other
    bool piped;                    // fed on standard input instead of typed
    int exit_code;
    std::string colour_bytes;
    std::string directory;
    std::string setup_name;
    std::vector<std::string> echoes; // on the screen after the run
};

TEST(KinsetupTest, AnswersChooseColoursPrinterAndDrivesAndTheMainProgramReadsThem) {
    // Keys answer in order: proceed, colour, printer, hard disk, and the floppy question only
    // after "n" to the hard disk. In the piped case "x" is refused, then "y", "n", "2", "n", "y"
    // give mono, Okidata and two floppies, hence exit code 2.
    const AnswerCase cases[] = {
        {"colour, IBM, hard disk",
         {"y", "y", "1", "y"},
         false,
         3,
         COLOUR_BYTES,
         "",
         "IBMCOMP",
         {"Are you using a color monitor? Y/N COLOR", "Do you have a hard disk? Y/N HARD DISK"}},
        {"upper case: mono, Okidata, two floppies",
         {"Y", "N", "2", "N", "Y"},
         false,
         2,
         MONO_BYTES,
         "B:\\",
         "OKI192",
         {"color monitor? Y/N MONO", "more than one floppy drive? Y/N MORE THAN ONE"}},
        {"mono, C. Itoh, one floppy",
         {"y", "n", "3", "n", "n"},
         false,
         1,
         MONO_BYTES,
         "",
         "ITOH8510",
         {"more than one floppy drive? Y/N ONE FLOPPY DRIVE"}},
        {"other printer",
         {"y", "y", "4", "y"},
         false,
         3,
         COLOUR_BYTES,
         "",
         "",
         {"Use KINFOLIO UTILITIES menu to choose your printer"}},
        {"answers from a pipe",
         {"x", "y", "n", "2", "n", "y"},
         true,
         2,
         MONO_BYTES,
         "B:\\",
         "OKI192",
         {" MONO", " MORE THAN ONE"}},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The Tmux is declared after the directory and so destroyed first: the program is gone
        // before the directory it ran in is removed.
        TempDir dir;
        Tmux tmux;
        if (c.piped) {
            std::string answers;
            // The answers become one string, "xyn2ny", with no line end. A shell pipeline returns
            // the status of its last command, so the exit code is still that of kinsetup.
            for (const std::string& key : c.keys) answers += key;
            ASSERT_TRUE(tool_start(tmux, dir,
                                   "printf %s " + shell_quote(answers) + " | " + tool_command("kinsetup")));
        } else {
            ASSERT_TRUE(start_kinsetup(tmux, dir));
            for (const std::string& key : c.keys) tmux.send_text(key);
        }
        // Waiting for the exit code first means the file and screen are final when read. The
        // wrapper script keeps the pane open, so the capture still works after the program has
        // ended.
        ASSERT_EQ(tmux.exit_code(), c.exit_code) << tmux.capture();
        std::string shown = tmux.capture();
        for (const std::string& echo : c.echoes) EXPECT_NE(shown.find(echo), std::string::npos) << shown;
        EXPECT_NE(shown.find("KINFOLIO is now ready to use"), std::string::npos) << shown;

        std::string written = dir.read(CONFIG_FILE_NAME);
        ASSERT_EQ(written, expected_file(c.colour_bytes, c.directory, c.setup_name));

        // The main program, set up the same way, writes the same bytes ...
        harness_reset();
        config_set_defaults(session().configuration);
        // The colours live outside the configuration, so they are set separately. Everything else
        // not copied here stays at its default, so equal files also show that kinsetup writes the
        // program's defaults.
        memcpy(&colours, c.colour_bytes.data(), 6);
        strcpy(session().configuration.data_directory, c.directory.c_str());
        strcpy(session().configuration.index_directory, c.directory.c_str());
        strcpy(session().configuration.printer.setup_name, c.setup_name.c_str());
        // A second directory keeps this file from replacing the one kinsetup wrote, which is read
        // back below.
        TempDir main_dir;
        in_directory(main_dir.path(), [] { config_write(session().configuration); });
        EXPECT_EQ(main_dir.read(CONFIG_FILE_NAME), written);

        // ... and reads kinsetup's file into those settings, without complaint.
        config_set_defaults(session().configuration);
        in_directory(dir.path(), [] { config_read(session().configuration); });
        // This looks at the virtual console, not the tmux pane. "Configure" begins the file error
        // messages, so -1 means none was shown.
        EXPECT_EQ(screen_find_row("Configure"), -1) << screen_trimmed();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&colours), 6), c.colour_bytes);
        EXPECT_STREQ(session().configuration.data_directory, c.directory.c_str());
        EXPECT_STREQ(session().configuration.index_directory, c.directory.c_str());
        EXPECT_STREQ(session().configuration.printer.setup_name, c.setup_name.c_str());
        EXPECT_EQ(session().configuration.printer.printable_width, 80);
        EXPECT_EQ(session().configuration.printer.paper_length, 110);
        EXPECT_EQ(session().configuration.worksheet.children, 4);
    }
}

TEST(KinsetupTest, DialogueStaysOnTheTerminalAfterTheProgramEnds) {
    TempDir dir;
    Tmux tmux;
    ASSERT_TRUE(start_kinsetup(tmux, dir));
    // Choosing printer 4 brings up the extra line about the UTILITIES menu; "n" then "y" leads to
    // the two-floppy exit code, 2.
    for (const char* key : {"y", "y", "4", "n", "y"}) tmux.send_text(key);
    ASSERT_EQ(tmux.exit_code(), 2) << tmux.capture();
    const std::string line = "═══════";
    // One entry for each of the 25 rows, blank ones included, so stray or shifted output fails
    // too. The answers to "proceed" and a "no" to the hard disk leave no echo.
    std::vector<std::string> expected = {
        "",
        TAB2 + "KINFOLIO Configuration Setup Utility",
        "",
        TAB1 + "You will now answer three simple questions to get",
        TAB1 + "KINFOLIO started correctly.  This program will build",
        TAB1 + "a configuration file (called KINFOLIO.CFG) which may",
        TAB1 + "be all you ever need to do to configure your system.",
        TAB1 + "Nothing will be done here that cannot be replaced or",
        TAB1 + "changed from KINFOLIO under the UTILITY selection.",
        "",
        TAB2 + "Do you wish to proceed? Y/N",
        TAB2 + "Are you using a color monitor? Y/N COLOR",
        TAB2 + "What type of printer do you use?",
        "",
        TAB2 + "  1 - IBM Compatible (including graphics text characters)",
        TAB2 + "  2 - Okidata 192",
        TAB2 + "  3 - C. Itoh 8510A",
        TAB2 + "  4 - Other",
        TAB2 + "Use KINFOLIO UTILITIES menu to choose your printer",
        TAB2 + "Do you have a hard disk? Y/N",
        TAB2 + "Do you have more than one floppy drive? Y/N MORE THAN ONE",
        "",
        TAB1 + line + "  KINFOLIO is now ready to use  " + line,
        "",
        "",
    };
    EXPECT_EQ(e2e_rows(tmux), expected);
}

TEST(KinsetupTest, PrinterQuestionTakesOnlyItsDigits) {
    TempDir dir;
    Tmux tmux;
    ASSERT_TRUE(start_kinsetup(tmux, dir));
    tmux.send_text("y");
    tmux.send_text("y");
    ASSERT_TRUE(e2e_wait(tmux, "4 - Other"));
    std::vector<std::string> before = e2e_rows(tmux);
    std::string cursor = tool_cursor(tmux);
    // The bell must still be silent here, so that a ring seen later can only come from the refused
    // keys.
    EXPECT_FALSE(tool_rang_bell(tmux));
    tmux.send_text("5");
    tmux.send_text("0");
    tmux.send_text("y");
    tmux.send_keys({"Enter", "F1"});
    // The bell shows that at least one refused key has been handled before the screen and cursor
    // are compared with the earlier ones.
    EXPECT_TRUE(tool_wait_bell(tmux));
    EXPECT_EQ(e2e_rows(tmux), before);
    EXPECT_EQ(tool_cursor(tmux), cursor);
    // Here -1 is the wanted result: after 200 ms the program is still running, waiting for a valid
    // digit.
    EXPECT_EQ(tmux.exit_code(200), -1);

    tmux.send_text("2");
    ASSERT_TRUE(e2e_wait(tmux, "Do you have a hard disk? Y/N"));
    tmux.send_text("y");
    ASSERT_EQ(tmux.exit_code(), 3) << tmux.capture();
    EXPECT_EQ(dir.read(CONFIG_FILE_NAME), expected_file(COLOUR_BYTES, "", "OKI192"));
}

TEST(KinsetupTest, DecliningOrInterruptingLeavesTheFileAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> keys; // tmux key names
        bool bell;
    };
    // The last case stops at the final question with all earlier answers given, which shows that
    // nothing is written before the dialogue is complete.
    const Case cases[] = {
        {"n at once", {"n"}, false},
        {"a refused key, then N", {"q", "N"}, true},
        {"Ctrl+C at the printer question", {"y", "y", "C-c"}, false},
        {"Ctrl+C at the floppy question", {"y", "n", "1", "n", "C-c"}, false},
    };
    const std::string old_settings = "settings of an earlier installation";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write(CONFIG_FILE_NAME, old_settings);
        Tmux tmux;
        ASSERT_TRUE(start_kinsetup(tmux, dir));
        tmux.send_keys(c.keys);
        // Exit code 0 is distinct from the drive codes 1 to 3, so the batch file can tell that no
        // setup took place.
        ASSERT_EQ(tmux.exit_code(), 0) << tmux.capture();
        EXPECT_EQ(tool_rang_bell(tmux), c.bell);
        EXPECT_EQ(tmux.capture().find("ready to use"), std::string::npos);
        EXPECT_EQ(dir.read(CONFIG_FILE_NAME), old_settings);
    }
}

TEST(KinsetupTest, FileThatCannotBeWrittenIsReportedAndTheDriveCodeStands) {
    struct Case {
        const char* name;
        void (*prepare)(const TempDir& dir);
        const char* message;
    };
    // The two cases fail at different steps: a directory cannot be opened for writing, while
    // /dev/full opens but refuses the data, so each brings its own message.
    const Case cases[] = {
        {"a directory in its place", [](const TempDir& dir) { dir.mkdir(CONFIG_FILE_NAME); },
         "Configure - Can't open FILE: kinfolio.cfg"},
        {"a full disk",
         [](const TempDir& dir) { std::filesystem::create_symlink("/dev/full", dir.file(CONFIG_FILE_NAME)); },
         "Configure - Error writing file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
        TempDir dir;
        // The obstacle must be in place before kinsetup starts, since the program itself creates
        // the file.
        c.prepare(dir);
        Tmux tmux;
        ASSERT_TRUE(start_kinsetup(tmux, dir));
        for (const char* key : {"y", "n", "1", "n", "y"}) tmux.send_text(key);
        // The answers describe two floppies, so the code is still 2 although the file could not be
        // written.
        ASSERT_EQ(tmux.exit_code(), 2) << tmux.capture();
        std::vector<std::string> rows = e2e_rows(tmux);
        // Rows count from 0. The closing banner is expected on row 22, the same row as in the full
        // dialogue test, with the error two rows above it.
        EXPECT_EQ(rows[20], c.message);
        EXPECT_EQ(rows[22], TAB1 + "═══════  KINFOLIO is now ready to use  ═══════");
    }
}

} // namespace
