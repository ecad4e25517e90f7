// Start-up, the title screen, the main loop and the exit path, run on the
// virtual console.

#include <cstring>
#include <string>
#include <vector>

#include "files/files.h"
#include "form/form.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "shell_fixture.h"

using namespace kinfolio;

namespace {

// Runs the program's start-up with a command line and a key script.
FlowResult run_program(const std::vector<std::string>& args, const std::vector<int>& keys) {
    std::vector<std::string> storage = args;
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    return run_flow([&] { program_start(session(), argc, argv.data()); }, keys);
}

const std::string DH = "\xCD"; // double horizontal line

class ProgramTest : public ShellMachine {};

TEST_F(ProgramTest, TitleScreenAndMainMenuRows) {
    FlowResult r = run_program({"kinfolio"}, {});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;

    // Row 0: the frame's corner, "F1 - HELP" at column 2, frame line from 11,
    // the text ending at column 77.
    EXPECT_EQ(screen_row(0),
              "\xC9" + DH + "F1 - HELP" + repeated(DH, 47) + " ESC - Exit Program " + DH + "\xBB");
    // Row 24: the menu line centred between two runs of frame line.
    EXPECT_EQ(screen_row(24), "\xC8" + repeated(DH, 9) +
                                  "F2 - Get Card   F3 - Reports   F4 - Files   F5 - Utilities" +
                                  repeated(DH, 11) + "\xBC");

    const std::string tops = "\xC9" + repeated(DH, 3) + "\xBB";
    const std::string bottoms = "\xC8" + repeated(DH, 3) + "\xBC";
    std::string letters = "\xBA K ";
    for (char c : std::string("INFOLIO")) letters += std::string("\xCC\xCD\xB9 ") + c + " ";
    letters += "\xBA";

    const std::vector<std::string> expected = {
        framed_row(0, ""),
        framed_row(0, ""),
        framed_row(17, repeated(tops + " ", 7) + tops),
        framed_row(17, letters),
        framed_row(17, repeated(bottoms + " ", 7) + bottoms),
        framed_row(0, ""),
        framed_row(12, "FAMILY RELATIONSHIP DATA BASE, Ver. 1.07, File Ver 1.1/1.2"),
        framed_row(0, ""),
        framed_row(23, "Written by the KINFOLIO developers"),
        framed_row(20, "Distributed as free software"),
        framed_row(0, ""),
        framed_row(1, " " + std::string(76, '-')),
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(screen_row(static_cast<int>(i) + 1), expected[i]) << "row " << i + 1;
    for (int row = 13; row <= 23; ++row) EXPECT_EQ(screen_row(row), framed_row(0, "")) << "row " << row;

    EXPECT_EQ(screen_attr(1, 0), 0x70);  // frame in border_attr
    EXPECT_EQ(screen_attr(4, 19), 0x0F); // title text in text_attr
    EXPECT_EQ(screen_attr(7, 14), 0x0F);
    EXPECT_EQ(screen_attr(0, 2), 0x70);   // top line text
    EXPECT_EQ(screen_attr(24, 10), 0x0F); // bottom line text
    EXPECT_EQ(screen_attr(24, 1), 0x70);  // bottom line fill
    EXPECT_EQ(console_cursor_shape(), CONSOLE_CURSOR_HIDDEN);
    EXPECT_STREQ(session().help_topic, "main");
}

TEST_F(ProgramTest, ConfigurationIsReadBeforeTheTitleIsDrawn) {
    // The colours of kinfolio.cfg are those of the title screen.
    colours.text_attr = 0x1E;
    colours.border_attr = 0x4F;
    uint8_t image[CONFIG_FILE_SIZE];
    config_build_image(session().configuration, image);
    dir.write(CONFIG_FILE_NAME, std::string(reinterpret_cast<const char*>(image), sizeof image));
    config_set_defaults(session().configuration);

    FlowResult r = run_program({"kinfolio"}, {});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(screen_attr(7, 14), 0x1E);
    EXPECT_EQ(screen_attr(12, 0), 0x4F);

    // A short file is reported; start-up goes on to the title once it is seen.
    dir.write(CONFIG_FILE_NAME, std::string(reinterpret_cast<const char*>(image), 10));
    reset_machine();
    r = run_program({"kinfolio"}, {});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_TRUE(screen_contains("Configure - Premature End of file")) << r.screen;
    reset_machine();
    r = run_program({"kinfolio"}, {' '});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_FALSE(screen_contains("Premature"));
    EXPECT_EQ(screen_row(7), framed_row(12, "FAMILY RELATIONSHIP DATA BASE, Ver. 1.07, File Ver 1.1/1.2"));
}

TEST_F(ProgramTest, StartUpSetsDateAndCommandLineName) {
    FlowResult r = run_program({"kinfolio", "SMITH", "ignored"}, {});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(current_year, HARNESS_YEAR);
    EXPECT_STREQ(today_text, "15 Mar 2024");
    EXPECT_STREQ(session().family.data_file_name, "SMITH");
    EXPECT_FALSE(guarded_disk_failed());

    r = run_program({"kinfolio"}, {});
    EXPECT_STREQ(session().family.data_file_name, "");
}

TEST_F(ProgramTest, EscExitsWithCodeZeroAndWritesNothing) {
    FlowResult r = run_program({"kinfolio", "NEWFILE"}, {KEY_ESC});
    ASSERT_TRUE(r.exited) << r.screen;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(files_in_dir().empty());
    EXPECT_EQ(screen_trimmed().find_first_not_of('\n'), std::string::npos) << r.screen;
    EXPECT_EQ(console_cursor_shape(), CONSOLE_CURSOR_UNDERLINE);
}

TEST_F(ProgramTest, RefusedKeysSoundTheAttentionToneAndTheMenuStays) {
    // Every key but F2 to F5 (the four sub-menus) and ESC.
    const int keys[] = {'x', KEY_ENTER, KEY_F6, KEY_F10, KEY_UP, KEY_SHIFT_TAB};
    for (int key : keys) {
        reset_machine();
        FlowResult r = run_program({"kinfolio"}, {key});
        ASSERT_TRUE(r.keys_ran_out) << "key " << key << "\n" << r.screen;
        EXPECT_EQ(vconsole_tones(), std::vector<int>{ATTENTION_TONE}) << "key " << key;
        EXPECT_EQ(screen_text(0, 58, 20), " ESC - Exit Program ") << "key " << key;
        EXPECT_EQ(main_menu_dispatch(session(), key), -1) << "key " << key;
    }
}

TEST_F(ProgramTest, F1AtTheMainMenuShowsTheMainTopicOverTheTitle) {
    dir.write("kinfolio.hlp", ".reports\nnot this\n.main\nThe main menu\n");
    session().help_topic = "reports"; // what a menu before might have left
    FlowResult r = run_program({"kinfolio"}, {KEY_F1});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(screen_text(4, 24, 14), " The main menu") << r.screen;
    EXPECT_FALSE(screen_contains("not this"));

    // The key at the End line closes help; the menu waits again, no tone.
    reset_machine();
    r = run_program({"kinfolio"}, {KEY_F1, ' '});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_FALSE(screen_contains("The main menu"));
    EXPECT_EQ(screen_row(7), framed_row(12, "FAMILY RELATIONSHIP DATA BASE, Ver. 1.07, File Ver 1.1/1.2"));
    EXPECT_TRUE(vconsole_tones().empty());
    EXPECT_EQ(window_top, 0);
}

TEST_F(ProgramTest, SeveralRefusedKeysThenEsc) {
    FlowResult r = run_program({"kinfolio"}, {'a', 'b', KEY_ESC});
    ASSERT_TRUE(r.exited) << r.screen;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(vconsole_tones().size(), 2u);
}

TEST_F(ProgramTest, QuitRequestLeavesThroughTheOrderlyExit) {
    // The terminal closed or the machine shuts down: the next key poll ends the
    // program as ESC does, with quiet filing and no prompt to answer.
    platform_request_quit(true);
    FlowResult r = run_program({"kinfolio"}, {});
    ASSERT_TRUE(r.exited) << r.screen;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(session().family.filing_quietly);
    EXPECT_TRUE(files_in_dir().empty());
}

TEST_F(ProgramTest, AbortWithMessageShowsItOverAnyWindowAndExitsWithOne) {
    auto abort_from_window = [] {
        screen_init();
        open_window(ScreenRect{18, 4, 74, 22});
        open_window(ScreenRect{23, 3, 76, 22});
        abort_program("Out of disk space");
    };
    // Before the key: the message on a cleared screen, in entry_attr.
    FlowResult r = run_flow(abort_from_window, {});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(screen_row(2), "Program aborted   Out of disk space" + std::string(45, ' '));
    EXPECT_EQ(screen_row(3), "PRESS ANY KEY" + std::string(67, ' '));
    EXPECT_EQ(screen_attr(2, 0), 0x70);
    EXPECT_EQ(screen_attr(3, 0), 0x70);
    for (int row : {0, 1, 4, 12, 24}) EXPECT_EQ(screen_row(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(session().family.filing_quietly);

    reset_machine();
    r = run_flow(abort_from_window, {'q'});
    ASSERT_TRUE(r.exited) << r.screen;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(window_top, 0);
    EXPECT_EQ(screen_trimmed().find_first_not_of('\n'), std::string::npos) << r.screen;
}

TEST_F(ProgramTest, AbortWaitsForTheKeyWithoutHotKeys) {
    // F1 at the abort prompt is just the key that ends it: no help window.
    dir.write("kinfolio.hlp", ".main\nhelp text\n");
    FlowResult r = run_flow(
        [] {
            screen_init();
            abort_program("no file defined");
        },
        {KEY_F1});
    ASSERT_TRUE(r.exited) << r.screen;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.keys_left, 0u);
}

TEST_F(ProgramTest, OrderlyAbortDoesNotWaitAndLeavesQuietFilingClear) {
    session().family.filing_quietly = false;
    FlowResult r = run_flow(
        [] {
            screen_init();
            abort_program(nullptr);
        },
        {});
    ASSERT_TRUE(r.exited) << r.screen;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(session().family.filing_quietly);
}

TEST_F(ProgramTest, NoMemoryForTheDeskTablesEndsTheStart) {
    mem_set_budget(16);
    FlowResult r = run_program({"kinfolio"}, {});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_NE(r.screen.find("Program aborted   insufficient memory for program"), std::string::npos)
        << r.screen;

    reset_machine();
    mem_set_budget(16);
    r = run_program({"kinfolio"}, {' '});
    ASSERT_TRUE(r.exited) << r.screen;
    EXPECT_EQ(r.exit_code, 1);
}

TEST_F(ProgramTest, OverLongCommandLineNameIsHeldToTheField) {
    // program_main refuses such a name before the screen opens (see the
    // end-to-end tests); start-up itself never overruns data_file_name.
    std::string name(200, 'N');
    FlowResult r = run_program({"kinfolio", name}, {});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(std::strlen(session().family.data_file_name), static_cast<size_t>(DATA_FILE_NAME_MAX));
}

} // namespace
