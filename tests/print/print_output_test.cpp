// Bytes of the print channel: translation, control strings, the printer that
// is not ready, ESC while printing, and a text file whose writes fail.
#include "reports_fixture.h"

#include <cerrno>

using namespace kinfolio;

namespace {

class PrintOutput : public ReportsTest {};

// Every byte sent first takes a waiting key (only ESC means anything there), so
// a script answering a question asked while printing has one key for that
// poll in front of each answer.
constexpr int TAKEN_BY_POLL = 'x';

TEST_F(PrintOutput, CharactersGoThroughTheChosenTranslation) {
    // A setup file that sends every character as the one after it.
    write_setup("NEXT", "", 256, [](int i) { return (i + 1) % 256; });
    load_printer_setup(session(), "NEXT");
    ASSERT_EQ(print_channel.translation, printer_table);
    print_channel.print_width = 4;
    ASSERT_TRUE(set_print_spacing(session(), PRINTER_TARGET, 0, 0));
    print_text(session(), "HAL\xC4", PRINTER_TARGET);
    put_print_byte(session(), 'H', PRINTER_TARGET); // never translated
    print_rule_line(session(), PRINTER_TARGET);     // line ends are never translated either

    print_channel.translation = ASCII_ONLY_TABLE.data();
    print_text(session(), "\xC9\xCD\xBB\xB3\xC4\x18\x1A\x1B\xF6\x80\xFF~", PRINTER_TARGET);
    print_channel.translation = nullptr;
    print_text(session(), "\xC9\x01", PRINTER_TARGET);
    EXPECT_EQ(spooled(), "IBM\xC5H\xC5\xC5\xC5\n+=+|-|></C ~\xC9\x01");
}

TEST_F(PrintOutput, AsciiTableFollowsTheCodePage) {
    struct Range {
        int from, to;
        uint8_t gives;
    };
    const Range ranges[] = {
        {0, 22, ' '},    {23, 25, '|'},   {26, 26, '>'},   {27, 27, '<'},   {28, 28, '-'},   {29, 31, ' '},
        {127, 127, ' '}, {145, 146, ' '}, {155, 159, ' '}, {166, 168, ' '}, {169, 170, '-'}, {171, 173, ' '},
        {174, 174, '<'}, {175, 175, '>'}, {176, 178, '#'}, {179, 179, '|'}, {180, 185, '+'}, {186, 186, '|'},
        {187, 195, '+'}, {196, 196, '-'}, {197, 202, '+'}, {203, 203, ' '}, {204, 204, '+'}, {205, 205, '='},
        {206, 218, '+'}, {219, 223, '#'}, {224, 245, ' '}, {246, 246, '/'}, {247, 255, ' '},
    };
    for (const Range& r : ranges)
        for (int code = r.from; code <= r.to; code++)
            EXPECT_EQ(ASCII_ONLY_TABLE[code], r.gives) << "code " << code;
    for (int code = 32; code <= 126; code++) EXPECT_EQ(ASCII_ONLY_TABLE[code], code);
    // An accented letter is its letter without the accent.
    const char* accented = "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90"
                           "\x93\x94\x95\x96\x97\x98\x99\x9A\xA0\xA1\xA2\xA3\xA4\xA5";
    std::string plain;
    for (const char* p = accented; *p; p++) plain += char(ASCII_ONLY_TABLE[uint8_t(*p)]);
    EXPECT_EQ(plain, "CueaaaaceeeiiiAAEooouuyOUaiounN"); // Çüéâäàåçêëèïîì ÄÅÉ ôöòûùÿÖÜ áíóúñÑ
}

TEST_F(PrintOutput, SpacingSendsTheControlStringsOfTheSetupFile) {
    write_setup("EPSON", "; spacing first\r\n.LPI6 27,50\r\n.lpi8 27, 48\r\n.CPI10 18\r\n.CPI12 27,77\r\n"
                         ".cpi17 15\r\n");
    load_printer_setup(session(), "EPSON");
    for (int cpi = 0; cpi < 6; cpi++) {
        SCOPED_TRACE(cpi);
        session().configuration.printer.cpi_index = static_cast<uint8_t>(cpi % 3);
        ASSERT_TRUE(set_print_spacing(session(), PRINTER_TARGET, cpi, cpi % 2));
    }
    EXPECT_EQ(spooled(), "\x1B"
                         "2"
                         "\x12"
                         "\x1B"
                         "0"
                         "\x1BM"
                         "\x1B"
                         "2"
                         "\x0F"
                         "\x1B"
                         "0"
                         "\x12"
                         "\x1B"
                         "2"
                         "\x1BM"
                         "\x1B"
                         "0"
                         "\x0F");
}

TEST_F(PrintOutput, ControlStringsReachAFileOnlyWhenItIsMeantForThePrinter) {
    write_setup("EPSON", ".LPI6 27,50\r\n.CPI10 18\r\n");
    load_printer_setup(session(), "EPSON");
    FsStream* plain = guarded_stream_open("plain.txt", "w");
    ASSERT_NE(plain, nullptr);
    print_channel.translation = nullptr;
    ASSERT_TRUE(set_print_spacing(session(), PrintTarget{false, plain}, 0, 0));
    print_line(session(), "\xC9\xCD\xBB", PrintTarget{false, plain});
    close_print_target(session(), PrintTarget{false, plain});
    EXPECT_EQ(print_channel.translation, printer_table); // the file's choice ends with it

    FsStream* later = guarded_stream_open("later.txt", "w");
    ASSERT_NE(later, nullptr);
    ASSERT_TRUE(set_print_spacing(session(), PrintTarget{false, later}, 0, 0));
    close_print_target(session(), PrintTarget{false, later});

    EXPECT_EQ(tmp.read("plain.txt"), "\xC9\xCD\xBB\r\n");
    EXPECT_EQ(tmp.read("later.txt"), "\x1B"
                                     "2"
                                     "\x12");
    EXPECT_EQ(spooled(), "");
}

TEST_F(PrintOutput, MissingSpacingAsksWhetherToPrintAnyhow) {
    write_setup("PLAIN", ".LPI6 27,50\r\n.CPI17\r\n"); // an empty string asks nothing
    load_printer_setup(session(), "PLAIN");
    struct Case {
        int cpi, lpi;
        std::vector<int> keys;
        const char* question; // nullptr: nothing asked
        bool prints;
    };
    const Case cases[] = {
        {0, 1, {'N', KEY_ENTER}, "I can't set the printer to this line spacing.  Print anyhow? ", false},
        {0, 1, {'Y', KEY_ENTER}, "I can't set the printer to this line spacing.  Print anyhow? ", true},
        // The 6-lpi string goes out first, two bytes with a poll each.
        {1,
         0,
         {TAKEN_BY_POLL, TAKEN_BY_POLL, KEY_ENTER},
         "I can't set the printer to this character size.  Print anyhow? ",
         false},
        {5, 0, {}, nullptr, true},
        {0, 0, {}, nullptr, true}, // the normal spacing and size need no strings
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question != nullptr ? c.question : "nothing asked");
        std::vector<std::string> screens;
        bool result = false;
        FlowResult r = run_flow_watching(
            [&] { result = set_print_spacing(session(), PRINTER_TARGET, c.cpi, c.lpi); }, c.keys, &screens);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u);
        if (c.question != nullptr) { EXPECT_TRUE(any_screen_shows(screens, c.question)) << r.screen; }
        EXPECT_EQ(result, c.prints);
        EXPECT_EQ(print_channel.output_active, c.prints);
        EXPECT_EQ(message_box_level, 0);
    }
}

TEST_F(PrintOutput, PrinterThatCannotBeOpenedAsksUntilTheUserGivesUp) {
    setenv("KINFOLIO_LPT1", tmp.file("no/such/dir/lpt1.prn").c_str(), 1);
    begin_printer_job();
    std::vector<std::string> screens;
    bool result = true;
    // Yes tries again (the port still cannot be opened), no gives up.
    FlowResult r = run_flow_watching([&] { result = print_line(session(), "hello", PRINTER_TARGET); },
                                     {TAKEN_BY_POLL, KEY_ENTER, TAKEN_BY_POLL, 'N', KEY_ENTER}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_FALSE(result);
    EXPECT_FALSE(print_channel.output_active);
    ASSERT_EQ(screens.size(), 5u);
    const char* question = "Printer error(lpt1:)-Time out-I/O Error-Not Selected-Busy-Try again? ";
    EXPECT_TRUE(any_screen_shows({screens[1]}, std::string(question) + "Yes")) << screens[1];
    EXPECT_FALSE(any_screen_shows({screens[2]}, question)) << screens[2]; // gone while retrying
    EXPECT_TRUE(any_screen_shows({screens[3]}, question)) << screens[3];
    EXPECT_EQ(message_box_level, 0);
    // Nothing more is sent once the output has stopped.
    EXPECT_FALSE(print_line(session(), "more", PRINTER_TARGET));
    EXPECT_EQ(print_channel.current_line, 0);
}

// The system's print queue: a port whose variable names a command gets each
// job on the command's standard input, the command started by the job's
// first byte and waited for at its end; a command that fails is a printer
// error. (The ground empties PATH: the commands name their programs.)
TEST_F(PrintOutput, APortThatNamesACommandGetsEachJobOnItsInput) {
    setenv("KINFOLIO_LPT1", "|/bin/cat > job.prn", 1);
    ASSERT_EQ(printer_init(0) & 0x90, 0x90); // setting the printer up runs no command
    EXPECT_FALSE(fs_exists(tmp.file("job.prn").c_str()));
    for (const char* name : {"Smith,Ann", "Brown,Mary"}) {
        SCOPED_TRACE(name);
        begin_printer_job();
        EXPECT_TRUE(print_line(session(), name, PRINTER_TARGET));
        FlowResult r = run_flow([] { close_print_target(session(), PRINTER_TARGET); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_TRUE(print_channel.output_active);
        EXPECT_EQ(tmp.read("job.prn"), std::string(name) + "\n"); // each job a run of its own
    }

    setenv("KINFOLIO_LPT1", "|/bin/cat > /dev/null; exit 3", 1);
    begin_printer_job();
    EXPECT_TRUE(print_line(session(), "refused", PRINTER_TARGET));
    std::vector<std::string> screens;
    FlowResult r =
        run_flow_watching([] { close_print_target(session(), PRINTER_TARGET); }, {KEY_ENTER}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_TRUE(any_screen_shows(screens, "Printer error(lpt1:)-I/O Error")) << r.screen;
    EXPECT_FALSE(print_channel.output_active);
}

TEST_F(PrintOutput, PrinterErrorNamesTheConfiguredPort) {
    session().configuration.printer.port = 2;
    setenv("KINFOLIO_LPT3", tmp.file("missing/lpt3.prn").c_str(), 1);
    begin_printer_job();
    std::vector<std::string> screens;
    run_flow_watching([] { put_print_byte(session(), 'x', PRINTER_TARGET); }, {TAKEN_BY_POLL, 'N', KEY_ENTER},
                      &screens);
    unsetenv("KINFOLIO_LPT3");
    EXPECT_TRUE(any_screen_shows(screens, "Printer error(lpt3:)-Time out")) << screens[0];
}

TEST_F(PrintOutput, EscapeStopsTheOutputAtTheNextByte) {
    begin_printer_job();
    print_text(session(), "AB", PRINTER_TARGET);
    vconsole_push_keys({'x', KEY_ESC});
    EXPECT_TRUE(print_char(session(), 'C', PRINTER_TARGET)); // the x is taken and dropped
    EXPECT_FALSE(print_line(session(), "DEF", PRINTER_TARGET));
    // The job's ending steps print nothing more, and end.
    print_channel.current_line = 10;
    EXPECT_FALSE(end_print_page(session(), PRINTER_TARGET));
    EXPECT_EQ(print_channel.current_line, 0);
    EXPECT_EQ(spooled(), "ABC");
    EXPECT_EQ(vconsole_keys_left(), 0u);
}

TEST_F(PrintOutput, FailedFileWriteStopsTheJobWithAMessage) {
    FsStream* stream = guarded_stream_open("out.txt", "w");
    ASSERT_NE(stream, nullptr);
    PrintTarget file{false, stream};
    print_channel.translation = nullptr;
    ASSERT_TRUE(set_print_spacing(session(), file, 0, 0));
    print_line(session(), "first", file);
    fs_inject_fault(FS_OP_WRITE, 1, ENOSPC, false); // the disk is full
    std::vector<std::string> screens;
    bool result = true;
    FlowResult r = run_flow_watching([&] { result = print_line(session(), "second", file); },
                                     {TAKEN_BY_POLL, KEY_ENTER}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_FALSE(result);
    EXPECT_TRUE(any_screen_shows(screens, "Error writing file to disk - aborting print"));
    finish_print_job(session(), file); // the file is still closed, and nothing more is said
    EXPECT_EQ(guarded_tracked_count(), 0);
    EXPECT_EQ(tmp.read("out.txt"), "first\r\n");
}

TEST_F(PrintOutput, FailedCloseIsReportedAsAWriteError) {
    FsStream* stream = guarded_stream_open("out.txt", "w");
    ASSERT_NE(stream, nullptr);
    PrintTarget file{false, stream};
    ASSERT_TRUE(set_print_spacing(session(), file, 0, 0));
    print_line(session(), "kept in the stream's buffer until the close", file);
    fs_inject_fault(FS_OP_CLOSE, 1, ENOSPC, false);
    std::vector<std::string> screens;
    run_flow_watching([&] { close_print_target(session(), file); }, {KEY_ENTER}, &screens);
    EXPECT_TRUE(any_screen_shows(screens, "Error writing file to disk - aborting print"));
    EXPECT_FALSE(print_channel.output_active);
    EXPECT_EQ(guarded_tracked_count(), 0);
}

} // namespace
