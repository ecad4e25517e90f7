// The Print Screen request (F12): the 25 rows of the screen on the printer,
// through the printer setup, byte for byte in the spool file.
#include "reports_fixture.h"

using namespace kinfolio;

namespace {

class PrintScreen : public ReportsTest {
protected:
    // A known screen: a title on row 0 and a double-line box with a name on
    // rows 2 to 4; every other cell blank.
    static void draw_known_screen() {
        for (int row = 0; row < SCREEN_ROWS; row++)
            for (int col = 0; col < SCREEN_COLS; col++) console_write_cell(row, col, ' ', 0x07);
        const std::string title = "  KINFOLIO";
        for (size_t i = 0; i < title.size(); i++)
            console_write_cell(0, static_cast<int>(i), static_cast<uint8_t>(title[i]), 0x70);
        draw_box(ScreenRect{0, 2, 9, 4}, &DOUBLE_BOX, 0x07);
        const std::string name = "Smith";
        for (size_t i = 0; i < name.size(); i++)
            console_write_cell(3, 1 + static_cast<int>(i), static_cast<uint8_t>(name[i]), 0x0F);
        console_write_cell(24, 79, 0, 0x07); // a zero cell prints as a blank
    }

    // The screen as the ASCII-only table prints it, each row ending in `eol`.
    static std::string known_screen_printed(const std::string& eol = "\n") {
        std::string out =
            "  KINFOLIO" + eol + " " + eol + "+========+" + eol + "|Smith   |" + eol + "+========+" + eol;
        for (int row = 5; row < SCREEN_ROWS; row++) out += " " + eol;
        return out;
    }
};

TEST_F(PrintScreen, KnownScreenReachesTheSpoolFileByteForByte) {
    draw_known_screen();
    std::string before = vconsole_dump();
    vconsole_request_print();
    EXPECT_EQ(poll_key(), 0);
    EXPECT_TRUE(print_channel.setup_loaded); // no setup file named: the ASCII-only table
    EXPECT_EQ(spooled(), known_screen_printed());
    EXPECT_EQ(vconsole_dump(), before);        // the screen is left as it was
    EXPECT_EQ(print_channel.current_line, 25); // the printer's page goes on from here
}

TEST_F(PrintScreen, PrinterSetupGivesControlStringsTranslationAndLineEnds) {
    // Sends every character as itself except the double line as "=" ... and
    // 'S' as 's'; line spacing and character size strings first.
    write_setup("MYPRN", ".LPI6 27,50\n.CPI12 27,77\n", 256, [](int i) {
        return i == 205                                       ? '='
               : i == 201 || i == 187 || i == 200 || i == 188 ? '*'
               : i == 186                                     ? '!'
               : i == 'S'                                     ? 's'
                                                              : i;
    });
    std::snprintf(session().configuration.printer.setup_name,
                  sizeof session().configuration.printer.setup_name, "%s", "MYPRN");
    session().configuration.printer.cpi_index = 1;
    session().configuration.printer.cr_with_lf = 1;
    draw_known_screen();
    vconsole_request_print();
    poll_key();
    std::string expected = "\x1B"
                           "2"
                           "\x1BM"
                           "  KINFOLIO\r\n \r\n*========*\r\n!smith   !\r\n*========*\r\n";
    for (int row = 5; row < SCREEN_ROWS; row++) expected += " \r\n";
    EXPECT_EQ(spooled(), expected);

    // The file is read once; a second print only spaces and prints.
    tmp.write("MYPRN.set", "");
    lpt_close_all();
    tmp.write("lpt1.prn", "");
    vconsole_request_print();
    poll_key();
    EXPECT_EQ(spooled(), expected);
}

TEST_F(PrintScreen, RequestDuringAScreenPrintWaitsForItsEnd) {
    draw_known_screen();
    // A second F12 arrives while the first print is polling the keyboard.
    static bool raised;
    raised = false;
    vconsole_set_key_observer([](int) {
        if (!raised) {
            raised = true;
            vconsole_request_print();
        }
    });
    vconsole_push_keys({'x'});
    vconsole_request_print();
    poll_key();
    vconsole_set_key_observer(nullptr);
    EXPECT_TRUE(raised);
    // The second print follows the whole first one, nothing mixed in, and is
    // served by the same poll (no key needed to start it).
    EXPECT_EQ(spooled(), known_screen_printed() + known_screen_printed());
    poll_key();
    EXPECT_EQ(spooled(), known_screen_printed() + known_screen_printed());
}

TEST_F(PrintScreen, PrinterNotReadyStopsAfterTheFailingLine) {
    setenv("KINFOLIO_LPT1", tmp.file("no/such/dir/lpt1.prn").c_str(), 1);
    draw_known_screen();
    std::vector<std::string> screens;
    FlowResult r = run_flow_watching(
        [] {
            vconsole_request_print();
            poll_key();
        },
        {'x', 'N', KEY_ENTER}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    int asked = 0;
    for (const std::string& screen : screens)
        asked += screen.find("Printer error(lpt1:)") != std::string::npos;
    EXPECT_EQ(asked, 2); // one question, seen before its two keys
    EXPECT_FALSE(print_channel.output_active);
    EXPECT_EQ(vconsole_row(11).find("Printer error"), std::string::npos); // the box is gone
}

} // namespace
