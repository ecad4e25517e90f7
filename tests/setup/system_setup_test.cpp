// The system setup: the printer panel and its dialogue, the directories, what
// makes leaving offer to save, saving into kinfolio.cfg, and Alt+P.

#include <cstdlib>

#include "print/print.h"
#include "setup_fixture.h"

using namespace kinfolio;

namespace {

class SystemSetupTest : public SetupTest {
protected:
    // Runs the system setup with the keys; it must end with its window closed.
    FlowResult run_setup(const std::vector<int>& keys, std::vector<std::string>* screens = nullptr) {
        std::vector<std::string> seen;
        FlowResult r =
            run_flow_watching([] { system_setup_menu(session()); }, keys, screens ? screens : &seen);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
        EXPECT_EQ(window_top, 0);
        EXPECT_FALSE(session().in_printer_setup);
        return r;
    }

    // Row `row` of the printer panel from column 29 (inside its box), as the
    // panel shows the settings now.
    static std::string panel_row(int row, int len) {
        FlowResult r = run_flow([] { printer_setup(session(), -1); }, {});
        EXPECT_FALSE(r.keys_ran_out);
        std::string text = screen_text(row, 29, len);
        close_window();
        return text;
    }

    // The configuration written into the working directory.
    std::string saved_config() const { return work.read("kinfolio.cfg"); }
};

// F3, "change anything?" Yes, and Return through the fields before `field`
// (the question of field 0 answered No, the three choices kept).
std::vector<int> to_field(int field) {
    std::vector<int> keys = {KEY_F3, 'Y', KEY_ENTER};
    for (int i = 0; i < field; i++) keys.push_back(KEY_ENTER);
    return keys;
}

std::vector<int> deletes(int n) {
    return std::vector<int>(size_t(n), KEY_DEL);
}

TEST_F(SystemSetupTest, PanelShowsTheEightFields) {
    snprintf(session().configuration.printer.setup_name, sizeof session().configuration.printer.setup_name,
             "%s", "IBMCOMP");
    session().configuration.printer.port = 2;
    session().configuration.printer.cpi_index = 1;
    session().configuration.printer.lpi_index = 1;
    session().configuration.printer.form_feed = 1;
    FlowResult r = run_flow([] { printer_setup(session(), -1); }, {});
    ASSERT_FALSE(r.keys_ran_out);
    EXPECT_EQ(uint8_t(screen_text(8, 28, 1)[0]), 0xDA) << r.screen; // the panel's box
    EXPECT_EQ(screen_text(8, 29, 15), " Printer Setup ");
    // Each field at its column: the setup file right after "Type:", the port
    // after "port: ", and so on.
    EXPECT_EQ(screen_text(9, 29, 37), "Type:IBMCOMP              port: lpt3:");
    EXPECT_EQ(screen_text(10, 29, 30), "Normal characters per inch  12");
    EXPECT_EQ(screen_text(11, 29, 25), "Normal lines per inch   8");
    EXPECT_EQ(screen_text(12, 29, 35), "Paper size (in): 8.5 wide11.0  long");
    EXPECT_EQ(screen_text(13, 29, 29), "Send form feed new page   yes");
    EXPECT_EQ(screen_text(14, 29, 20), "Send CR with LF  no ");
    EXPECT_EQ(uint8_t(screen_text(15, 66, 1)[0]), 0xD9);
}

TEST_F(SystemSetupTest, MenuShowsWhereTheFilesAre) {
    session().configuration.data_directory[0] = '\0';
    snprintf(session().configuration.index_directory, sizeof session().configuration.index_directory, "%s",
             "C:");
    FlowResult r = run_flow([] { system_setup_menu(session()); }, {});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_EQ(screen_text(17, 28, 28), " Data (.CRD) files found on:") << r.screen;
    EXPECT_EQ(screen_text(18, 28, 17), "default directory");
    EXPECT_EQ(screen_text(19, 28, 29), " Index (.KEY) files found on:");
    EXPECT_EQ(screen_text(20, 28, 3), "C: ");
    EXPECT_NE(
        screen_row(24).find("F2 - Colors   F3 - Printer   F4 - Where are Files   F5 - Save System Setup"),
        std::string::npos);
    EXPECT_NE(screen_row(0).find("ESC - Utilities"), std::string::npos);
}

// Paper sizes: an integer part inside the limits is stored (the width less
// half an inch), anything else keeps the old value; a typed change offers to
// save on leaving, and the file gets it.
TEST_F(SystemSetupTest, PaperSizesTypedIntoTheirFields) {
    struct Case {
        const char* what;
        int field;
        std::vector<int> typing;
        int width;
        int length;
        const char* shown; // row 12 from column 45
    };
    const Case cases[] = {
        {"width 11", 4, keys_of({typed("11"), deletes(2)}), 105, 110, "11.0 wide11.0"},
        {"width 15 refused", 4, keys_of({typed("15"), deletes(2)}), 80, 110, " 8.5 wide11.0"},
        {"width 4.5", 4, keys_of({deletes(4), typed("4.5")}), 40, 110, " 4.5 wide11.0"},
        {"width text", 4, keys_of({deletes(4), typed("ab")}), 80, 110, " 8.5 wide11.0"},
        {"length 8", 5, keys_of({typed("8"), deletes(3)}), 80, 80, " 8.5 wide 8.0"},
        {"length 21.5", 5, keys_of({typed("21.5")}), 80, 215, " 8.5 wide21.5"},
        {"length 4 refused", 5, keys_of({typed(" 4.0")}), 80, 110, " 8.5 wide11.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config_set_defaults(session().configuration);
        fs_remove("kinfolio.cfg");
        bool changed = c.width != 80 || c.length != 110;
        std::vector<int> keys = keys_of({to_field(c.field), c.typing, {KEY_ESC}});
        if (c.field == 4) keys.insert(keys.end() - 1, KEY_ENTER); // past the length field
        keys.push_back(KEY_ESC);
        if (changed) keys.push_back(KEY_ENTER); // "Save changes? " Yes
        std::vector<std::string> screens;
        run_setup(keys, &screens);
        EXPECT_EQ(session().configuration.printer.printable_width, c.width);
        EXPECT_EQ(session().configuration.printer.paper_length, c.length);
        EXPECT_EQ(any_screen_shows(screens, "Save changes? Yes"), changed);
        EXPECT_EQ(panel_row(12, 29).substr(16), c.shown);
        std::string cfg = saved_config();
        if (!changed) {
            EXPECT_EQ(cfg, "");
            continue;
        }
        ASSERT_EQ(cfg.size(), size_t(CONFIG_FILE_SIZE));
        EXPECT_EQ(uint8_t(cfg[209]) | (uint8_t(cfg[210]) << 8), c.width);
        EXPECT_EQ(uint8_t(cfg[211]) | (uint8_t(cfg[212]) << 8), c.length);
    }
}

// The numbered choices are stored and offer to save; a highlight moved away
// and back changes nothing and offers nothing.
TEST_F(SystemSetupTest, NumberedChoicesAndTheSaveQuestion) {
    std::vector<std::string> screens;
    run_setup({KEY_F3, 'Y', KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_UP, KEY_ESC, KEY_ESC}, &screens);
    EXPECT_EQ(session().configuration.printer.port, 0);
    EXPECT_FALSE(any_screen_shows(screens, "Save changes?"));

    // Port lpt3: by its number key, 17 characters per inch, 8 lines per inch.
    run_setup({KEY_F3, 'Y', KEY_ENTER, KEY_ENTER, '3', KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_ENTER, '2', KEY_ESC,
               KEY_ESC, KEY_ENTER},
              &screens);
    EXPECT_TRUE(any_screen_shows(screens, " Select printer location:"));
    EXPECT_EQ(session().configuration.printer.port, 2);
    EXPECT_EQ(session().configuration.printer.cpi_index, 2);
    EXPECT_EQ(session().configuration.printer.lpi_index, 1);
    std::string cfg = saved_config();
    ASSERT_EQ(cfg.size(), size_t(CONFIG_FILE_SIZE));
    EXPECT_EQ(cfg[136], 2);
    EXPECT_EQ(cfg[207], 2);
    EXPECT_EQ(cfg[208], 1);

    // "Save changes? " answered No writes nothing.
    fs_remove("kinfolio.cfg");
    run_setup({KEY_F3, 'Y', KEY_ENTER, KEY_ENTER, '1', KEY_ESC, KEY_ESC, 'n', KEY_ENTER});
    EXPECT_EQ(session().configuration.printer.port, 0);
    EXPECT_EQ(saved_config(), "");
}

// Up on the first field goes to the last; the yes/no answers change the
// settings without offering to save on leaving.
TEST_F(SystemSetupTest, UpWrapsToTheLastFieldAndYesNoAnswersAskNothing) {
    std::vector<std::string> screens;
    run_setup(
        {KEY_F3, 'Y', KEY_ENTER, KEY_UP, 'Y', KEY_ENTER, KEY_UP, KEY_UP, 'y', KEY_ENTER, KEY_ESC, KEY_ESC},
        &screens);
    // Field 0, Up: field 7 (CR with LF) Yes; then field 0 again, Up, Up: field
    // 6 (form feed) Yes; then field 7 again, ESC.
    EXPECT_EQ(session().configuration.printer.cr_with_lf, 1);
    EXPECT_EQ(session().configuration.printer.form_feed, 1);
    EXPECT_FALSE(any_screen_shows(screens, "Save changes?"));
    EXPECT_EQ(saved_config(), "");
}

TEST_F(SystemSetupTest, NothingChangesWhenTheUserSaysNo) {
    std::vector<std::string> screens;
    run_setup({KEY_F3, KEY_ENTER, KEY_ESC}, &screens);
    EXPECT_TRUE(any_screen_shows(screens, " Do you wish to change anything? No"));
    const PrinterSettings& p = session().configuration.printer;
    EXPECT_EQ(std::vector<int>({p.port, p.setup_name[0], p.cpi_index, p.lpi_index, p.printable_width,
                                p.paper_length, p.form_feed, p.cr_with_lf}),
              std::vector<int>({0, 0, 0, 0, 80, 110, 0, 0}));
}

// A setup file chosen from the list: directory and name without ".set"; the
// setup must be read again before the next print.
TEST_F(SystemSetupTest, SetupFileChosenFromTheList) {
    work.write("EPSON.set", "0\n");
    work.write("OKI.SET", "0\n");
    print_channel.setup_loaded = true;
    std::vector<std::string> screens;
    run_setup({KEY_F3, 'Y', KEY_ENTER, 'Y', KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ESC, KEY_ESC}, &screens);
    EXPECT_TRUE(any_screen_shows(screens, "Printer Setup Files"));
    EXPECT_STREQ(session().configuration.printer.setup_name, "OKI");
    EXPECT_FALSE(print_channel.setup_loaded);
    EXPECT_FALSE(any_screen_shows(screens, "Save changes?")); // a choice from the list asks nothing
    EXPECT_EQ(panel_row(9, 21), "Type:OKI             ");

    // From another directory, typed into the list's path field.
    work.mkdir("pr");
    work.write("pr/STAR.set", "0\n");
    std::string dir = work.path() + "/pr/";
    ASSERT_LE(dir.size(), 34u);
    run_setup(keys_of({{KEY_F3, 'Y', KEY_ENTER, 'Y', KEY_ENTER, KEY_F3},
                       typed(dir),
                       {KEY_ENTER, KEY_ENTER, KEY_ESC, KEY_ESC}}));
    EXPECT_EQ(std::string(session().configuration.printer.setup_name), dir + "STAR");
}

// A directory and name longer than the setup file reader can open is refused
// with a message and the old name kept.
TEST_F(SystemSetupTest, OverLongSetupFilePathIsRefused) {
    snprintf(session().configuration.printer.setup_name, sizeof session().configuration.printer.setup_name,
             "%s", "IBMCOMP");
    work.mkdir("p");
    std::string dir = work.path() + "/p/";
    ASSERT_LE(dir.size(), 34u);
    std::string stem(43, 'A');
    work.write("p/" + stem + ".set", "0\n");
    std::vector<std::string> screens;
    run_setup(keys_of({{KEY_F3, 'Y', KEY_ENTER, 'Y', KEY_ENTER, KEY_F3},
                       typed(dir),
                       {KEY_ENTER, KEY_ENTER, ' ', KEY_ESC, KEY_ESC}}),
              &screens);
    EXPECT_TRUE(any_screen_shows(screens, "Setup file path too long (61 characters at most)"));
    EXPECT_STREQ(session().configuration.printer.setup_name, "IBMCOMP");
}

// Directories: what is typed ends with a separator, a drive stays as typed,
// and the file gets both.
TEST_F(SystemSetupTest, DirectoriesTypedAndSaved) {
    std::vector<std::string> screens;
    run_setup(keys_of({{KEY_F4},
                       deletes(38),
                       typed("\\GEN"),
                       {KEY_ENTER},
                       deletes(38),
                       typed("C:"),
                       {KEY_ENTER, KEY_ESC, KEY_ENTER}}),
              &screens);
    EXPECT_TRUE(any_screen_shows(screens, " Select where to look for files"));
    EXPECT_TRUE(any_screen_shows(screens, " Index (.KEY) File:"));
    EXPECT_STREQ(session().configuration.data_directory, "\\GEN/");
    EXPECT_STREQ(session().configuration.index_directory, "C:");
    std::string cfg = saved_config();
    ASSERT_EQ(cfg.size(), size_t(CONFIG_FILE_SIZE));
    EXPECT_EQ(cfg.substr(6, 6), std::string("\\GEN/\0", 6));
    EXPECT_EQ(cfg.substr(71, 3), std::string("C:\0", 3));

    // ESC in the data field goes back to the menu; what was typed is kept,
    // ended with its separator.
    run_setup(keys_of({{KEY_F4}, deletes(38), typed("/family"), {KEY_ESC, KEY_ESC, KEY_ENTER}}));
    EXPECT_STREQ(session().configuration.data_directory, "/family/");
    EXPECT_STREQ(session().configuration.index_directory, "C:");
}

// A directory from elsewhere (a long one without its separator) is not cut
// by the 38-character field when it is passed over, and one that has no room
// for its separator is refused with a message.
TEST_F(SystemSetupTest, LongDirectoryKeptAndOneWithoutRoomRefused) {
    std::string long_dir = "/" + std::string(50, 'd') + "/";
    snprintf(session().configuration.data_directory, sizeof session().configuration.data_directory, "%s",
             long_dir.c_str());
    std::string full(64, 'x');
    snprintf(session().configuration.index_directory, sizeof session().configuration.index_directory, "%s",
             full.c_str());
    std::vector<std::string> screens;
    run_setup({KEY_F4, KEY_ENTER, KEY_ENTER, ' ', KEY_ESC}, &screens);
    EXPECT_TRUE(any_screen_shows(screens, "Directory name too long (63 characters at most)"));
    EXPECT_EQ(std::string(session().configuration.data_directory), long_dir);
    EXPECT_EQ(std::string(session().configuration.index_directory), full);
    EXPECT_FALSE(any_screen_shows(screens, "Save changes?"));
}

// F5 writes the file at once; a write that fails is reported and the
// settings stay in memory.
TEST_F(SystemSetupTest, SaveSystemSetupWritesAndReportsAFailure) {
    session().configuration.printer.form_feed = 1;
    run_setup({KEY_F5, ' ', KEY_ESC});
    std::string cfg = saved_config();
    ASSERT_EQ(cfg.size(), size_t(CONFIG_FILE_SIZE));
    EXPECT_EQ(cfg[213], 1);

    fs_inject_fault(FS_OP_WRITE, 1, 0, true);
    session().configuration.printer.form_feed = 0;
    std::vector<std::string> screens;
    run_setup({KEY_F5, ' ', ' ', KEY_ESC}, &screens);
    EXPECT_TRUE(any_screen_shows(screens, "Configure - Error writing file"));
    EXPECT_EQ(session().configuration.printer.form_feed, 0);
}

TEST_F(SystemSetupTest, OtherKeysSoundTheAttentionTone) {
    run_setup({'x', KEY_ALT_P, KEY_F9, KEY_ESC});
    EXPECT_EQ(vconsole_tones(), (std::vector<int>{ATTENTION_TONE, ATTENTION_TONE, ATTENTION_TONE}));
}

// Alt+P runs the printer setup over whatever is on the screen and puts the
// screen back; inside it Alt+P is an ordinary key.
TEST_F(SystemSetupTest, AltPRunsThePrinterSetupFromAnyKeyReader) {
    show_bottom_line("Some menu", colours.bottom_line_attr);
    std::string before = screen_trimmed();
    int key = 0;
    std::vector<std::string> screens;
    FlowResult r =
        run_flow_watching([&] { key = get_key(); },
                          {KEY_ALT_P, KEY_ALT_P, 'y', KEY_ENTER, KEY_ENTER, '2', KEY_ESC, 'z'}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(key, 'z');
    EXPECT_TRUE(any_screen_shows(screens, " Do you wish to change anything? "));
    EXPECT_EQ(vconsole_tones(), std::vector<int>{REFUSAL_TONE}); // the second Alt+P, at the question
    EXPECT_EQ(session().configuration.printer.port, 1);
    EXPECT_EQ(window_top, 0);
    EXPECT_FALSE(session().in_printer_setup);
    EXPECT_EQ(screen_trimmed(), before);
}

} // namespace

namespace {

// The Utilities menu's F2 and F3 run the two setups and come back to it.
TEST_F(SetupTest, UtilitiesMenuRunsBothSetups) {
    std::vector<std::string> screens;
    FlowResult r = run_flow_watching([] { utilities_menu(session()); },
                                     {KEY_F2, KEY_ESC, KEY_F3, KEY_ESC, KEY_ESC}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(window_top, 0);
    EXPECT_TRUE(vconsole_tones().empty());
    ASSERT_EQ(screens.size(), 5u);
    EXPECT_NE(screens[1].find("F5 - Save System Setup"), std::string::npos) << screens[1];
    EXPECT_NE(screens[3].find("F2  - Set up starting with present values"), std::string::npos) << screens[3];
}

} // namespace
