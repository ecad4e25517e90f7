// Printing the chart on screen as a user does, in a real terminal: a family
// filed by an earlier run, the ancestor chart of a card chosen through Get
// Card, F10, a text file; the file holds the chart exactly as a report of
// that one chart prints it. The same chart and an index as PDF files, read
// back with a PDF reader's tools, and the chart sent to a print-queue command.
#include "charts/charts_fixture.h"

#include "reports/reports.h"
#include "support/e2e_keys.h"
#include "form/form.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>

using namespace kinfolio;

namespace {

// Runs the chart printing tests on top of the family ground of ChartsTest. The print channel and
// the composed report are cleared both before and after each test, so a print set up by one test
// cannot shape the next one's output.
class ChartPrintE2eTest : public ChartsTest {
public:
    void SetUp() override {
        ChartsTest::SetUp();
        setenv("PATH", found_place().path.c_str(), 1);
        print_channel_reset();
        report_free(session());
    }
    // What printing left goes first and the base class comes last, because the lists freed here
    // hang on the session and its family, which the base TearDown then takes down.
    void TearDown() override {
        report_free(session());
        chart_list_free(&session().chart.continuation_list);
        chart_list_free(&session().chart.printed_list);
        report_list_clear(session().family.report_list);
        print_channel_reset();
        ChartsTest::TearDown();
    }
};

TEST_F(ChartPrintE2eTest, F10OnTheAncestorChartPrintsItIntoAFileAsAReportWould) {
    int sam = person("Smith,Sam", 1900);
    int frank = person("Smith,Frank", 1870, 1940);
    int mary = person("Jones,Mary", 1872);
    int old = person("Smith,Old", 1840);
    parent_of(sam, frank);
    parent_of(sam, mary);
    parent_of(frank, old);
    married(frank, mary);
    // The terminal run below picks the subject by typing "1", so Sam has to be card 1; any other
    // number would chart another person.
    ASSERT_EQ(sam, 1);
    // The cards made above have to reach the files before the program in the terminal opens the
    // same pair. The close gets an empty key list, so a question asked on the way shows as
    // keys_ran_out and stops the test here.
    session().family.filing_quietly = true;
    FlowResult closed = run_flow([] { close_data_file_pair(session().family); }, {});
    session().family.filing_quietly = false;
    ASSERT_FALSE(closed.keys_ran_out) << closed.screen;

    {
        // The terminal lives only inside this block, so it is gone before the test opens the same
        // pair in its own process.
        Tmux tmux;
        ASSERT_TRUE(e2e_start(tmux, tmp, "FAMILY"));
        ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
        ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F4 - Search for card by number"));
        ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Select card number"));
        ASSERT_TRUE(e2e_type(tmux, "1", {"Enter"}, "Cards by Number"));
        ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Card 0001"));
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors"));
        ASSERT_TRUE(e2e_press(tmux, {"F7"}, "Ancestors of Smith,Sam"));
        ASSERT_TRUE(e2e_wait(tmux, "F10 Print"));
        ASSERT_TRUE(e2e_press(tmux, {"F10"}, "Where should file be printed?"));
        EXPECT_NE(tmux.capture().find("Print Ancestor Chart"), std::string::npos) << tmux.capture();
        EXPECT_NE(tmux.capture().find("↓ - Down   ↑ - Up   RTN - Selection"), std::string::npos)
            << tmux.capture();
        ASSERT_TRUE(e2e_press(tmux, {"2", "Enter"}, "Enter desired file name:"));
        ASSERT_TRUE(e2e_type(tmux, "ANC.TXT", {"Enter"}, "Character Translation:"));
        ASSERT_TRUE(e2e_press(tmux, {"1", "Enter"}, "F10 Print"));
        // "F10 Print" stood on the chart before the dialogue opened, so seeing it does not prove
        // that the dialogue has closed. The vanished title does.
        ASSERT_TRUE(e2e_wait_gone(tmux, "Print Ancestor Chart"));
        EXPECT_NE(tmux.capture().find("Ancestors of Smith,Sam"), std::string::npos) << tmux.capture();
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors"));
        ASSERT_TRUE(e2e_leave_from_search_menu(tmux)) << tmux.capture();
        EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
    }
    const std::string printed = tmp.read("ANC.TXT");
    // The last part is Frank's entry: his birth was made with year 1870 and day and month 0, so
    // the two unknown fields print as blanks before the year.
    for (const char* part : {" CHART 1\r\n", "Smith,Sam", "Smith,Frank", "Jones,Mary", "Smith,Old",
                             "  2 Birth   Date:  __ ___ 1870"})
        EXPECT_NE(printed.find(part), std::string::npos) << part << "\n" << printed;

    // The same chart as a report of it prints it, here in the test's own run.
    int opened = 0;
    FlowResult r = open_pair("FAMILY", {}, &opened);
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    ASSERT_EQ(opened, 1);
    ASSERT_TRUE(report_ensure(session()));
    // Takes the next free chart slot and counts it in one step. The comparison at the end needs
    // the report to hold this one chart and nothing more.
    ChartSetup* chart = &composed_report(session()).charts[composed_report(session()).count++];
    // These settings have to match what F10 uses for the chart on screen; a difference in
    // generations, format or line spacing would change the text and break the comparison.
    chart->generations = 3;
    chart->generations_per_page = 3;
    chart_set_format(chart, 1);
    chart_set_lpi(chart, session().configuration.printer.lpi_index);
    // The summary is read from the card, so this has to follow the reopening of the pair.
    chart->subject = summary_of(sam);
    // A text file, the page number, the name, no translation; the key after
    // "Done Processing Reports" once the report waits for it.
    std::vector<int> keys = {'2', KEY_ENTER, KEY_ENTER};
    // The report asks for a starting page number before the file name, which the F10 dialogue does
    // not; the second Enter above accepts the one offered. The name then goes in as single key
    // codes.
    for (char c : std::string("REPORT.TXT")) keys.push_back(c);
    keys.insert(keys.end(), {KEY_ENTER, '1', KEY_ENTER});
    flow_keys_after_wait({KEY_ENTER});
    r = run_flow(
        [] {
            open_window(ScreenRect{18, 5, 76, 22});
            print_full_report(session());
            close_window();
        },
        keys);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    // No key missing and none left over means the dialogue asked just the questions expected.
    EXPECT_EQ(r.keys_left, 0u);
    // The two files come from different runs and directories: the terminal program wrote into tmp,
    // this process into work. They must agree byte for byte.
    EXPECT_EQ(printed, work.read("REPORT.TXT"));
}

// The standard output of a shell command.
std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // Without a pipe the result is empty, so the callers' searches for text fail and show it.
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
    return out;
}

TEST_F(ChartPrintE2eTest, TheChartAndAnIndexAsPdfFilesAndTheChartThroughAPrintQueue) {
    // Names are held in code page 437, where 0x81 is ü and 0x89 is ë. The test follows them
    // through three outputs: UTF-8 on the terminal, UTF-8 text taken from the PDF, and plain
    // "Muller,Zoe" at the printer.
    int sam = person("M\x81ller,Zo\x89", 1900);
    int frank = person("M\x81ller,Frank", 1870, 1940);
    int mary = person("Jones,Mary", 1872);
    parent_of(sam, frank);
    parent_of(sam, mary);
    married(frank, mary);
    ASSERT_EQ(sam, 1);
    session().family.filing_quietly = true;
    FlowResult closed = run_flow([] { close_data_file_pair(session().family); }, {});
    session().family.filing_quietly = false;
    ASSERT_FALSE(closed.keys_ran_out) << closed.screen;

    // Set before the program starts so that it finds the value. The leading bar makes the port a
    // command fed with the print data, and cat keeps those bytes in out.prn for the check at the
    // end.
    setenv("KINFOLIO_LPT1", "|cat > out.prn", 1);
    {
        Tmux tmux;
        ASSERT_TRUE(e2e_start(tmux, tmp, "FAMILY"));
        ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
        ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F4 - Search for card by number"));
        ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Select card number"));
        ASSERT_TRUE(e2e_type(tmux, "1", {"Enter"}, "Cards by Number"));
        ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Card 0001"));
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors"));
        ASSERT_TRUE(e2e_press(tmux, {"F7"}, "Ancestors of Müller,Zoë"));
        ASSERT_TRUE(e2e_press(tmux, {"F10"}, "3 - PDF File"));
        ASSERT_TRUE(e2e_press(tmux, {"3", "Enter"}, "Enter desired file name:"));
        // A PDF file has no character translation step: the file name leads straight back to the
        // chart.
        ASSERT_TRUE(e2e_type(tmux, "CHART.PDF", {"Enter"}, "F10 Print"));
        // The next F10 must reach the chart, not a dialogue that is still closing.
        ASSERT_TRUE(e2e_wait_gone(tmux, "Print Ancestor Chart"));
        ASSERT_TRUE(e2e_press(tmux, {"F10"}, "Where should file be printed?"));
        ASSERT_TRUE(e2e_press(tmux, {"1", "Enter"}, "Check printer setup?"));
        // No setup file names the chart's character size: printed anyhow.
        ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Print anyhow?"));
        ASSERT_TRUE(e2e_press(tmux, {"Y", "Enter"}, "F10 Print"));
        ASSERT_TRUE(e2e_wait_gone(tmux, "Print Ancestor Chart"));
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors"));
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));
        ASSERT_TRUE(e2e_press(tmux, {"F3"}, "F3-Print Index"));
        ASSERT_TRUE(e2e_press(tmux, {"F3"}, "F3 - Surname"));
        ASSERT_TRUE(e2e_press(tmux, {"F3"}, "Where should file be printed?"));
        ASSERT_TRUE(e2e_press(tmux, {"3", "Enter"}, "Starting page number:"));
        ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Enter desired file name:"));
        ASSERT_TRUE(e2e_type(tmux, "INDEX.PDF", {"Enter"}, "Alphabetical by Surname"));
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F3-Print Index"));
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));
        // This Escape ends the program from the main menu, so there is no next screen to wait for;
        // the exit code is checked instead.
        tmux.send_keys({"Escape"});
        EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
    }
    unsetenv("KINFOLIO_LPT1");

    // With -raw the text comes in the order the page draws it, without the column spacing of the
    // text file, hence the single blanks in "Birth Date: __ ___ 1870".
    std::string chart = output_of("pdftotext -raw " + shell_quote(tmp.file("CHART.PDF")) + " -");
    for (const char* part :
         {"CHART 1", "Müller,Zoë", "Müller,Frank", "Jones,Mary", "Birth Date: __ ___ 1870"})
        EXPECT_NE(chart.find(part), std::string::npos) << part << "\n" << chart;
    std::string index = output_of("pdftotext -raw " + shell_quote(tmp.file("INDEX.PDF")) + " -");
    // Zoë has a birth year but no death year, so the place after the dash stays empty.
    for (const char* part : {"Index by Surname", "Müller,Zoë(1900 - )", "Jones,Mary"})
        EXPECT_NE(index.find(part), std::string::npos) << part << "\n" << index;
    // A page of the chart renders: a PNG of the letter page at 50 dpi.
    std::string png = tmp.file("chart");
    // With -singlefile the tool adds only ".png" to the given name and no page number, which gives
    // the chart.png read below.
    EXPECT_EQ(std::system(("pdftoppm -png -r 50 -f 1 -l 1 -singlefile " + shell_quote(tmp.file("CHART.PDF")) +
                           " " + shell_quote(png))
                              .c_str()),
              0);
    std::string image = tmp.read("chart.png");
    // A PNG starts with an 8-byte signature, then the header chunk's length and type (4 bytes
    // each), then width at 16 and height at 20. Both fields end within the first 24 bytes.
    ASSERT_GT(image.size(), 24u);
    EXPECT_EQ(image.substr(1, 3), "PNG");
    // Reads a big-endian number. Each byte passes through uint8_t because char may be signed:
    // width 425 is stored as 00 00 01 A9, and a sign-extended A9 would spoil the higher bytes.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(image[at])) << 24 | uint32_t(uint8_t(image[at + 1])) << 16 |
               uint32_t(uint8_t(image[at + 2])) << 8 | uint32_t(uint8_t(image[at + 3]));
    };
    // At 50 dots an inch, 8.5 x 50 = 425 and, below, 11 x 50 = 550.
    EXPECT_EQ(be32(16), 425u); // 8.5 in
    EXPECT_EQ(be32(20), 550u); // 11 in

    // The print queue got the chart as the printer would: the names as the
    // printer table gives them.
    std::string queued = tmp.read("out.prn");
    for (const char* part : {" CHART 1", "Muller,Zoe", "Muller,Frank", "Jones,Mary"})
        EXPECT_NE(queued.find(part), std::string::npos) << part << "\n" << queued;
    // No marker of an open file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// F1 in every step of the destination dialogue opens the help on printing,
// whatever screen the print was started from.
TEST_F(ChartPrintE2eTest, F1InEachPrintDialogueShowsThePageOnPrinting) {
    int sam = person("Smith,Sam", 1900);
    int frank = person("Smith,Frank", 1870);
    parent_of(sam, frank);
    session().family.filing_quietly = true;
    FlowResult closed = run_flow([] { close_data_file_pair(session().family); }, {});
    session().family.filing_quietly = false;
    ASSERT_FALSE(closed.keys_ran_out) << closed.screen;

    // No inner block is needed here, as this test does not open the pair again itself.
    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, tmp, "FAMILY"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F4 - Search for card by number"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Select card number"));
    ASSERT_TRUE(e2e_type(tmux, "1", {"Enter"}, "Cards by Number"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Card 0001"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors"));
    ASSERT_TRUE(e2e_press(tmux, {"F7"}, "Ancestors of Smith,Sam"));
    ASSERT_TRUE(e2e_press(tmux, {"F10"}, "Where should file be printed?"));
    struct Step {
        const char* where;                // the dialogue's step
        std::vector<std::string> to_next; // the keys that lead on to the next step
        const char* next;                 // what the next step shows
    };
    // The entries follow the order of the dialogue, since each one's keys open the step that the
    // next one tests. The last leads back to the chart.
    const Step steps[] = {
        {"destination", {"2", "Enter"}, "Enter desired file name:"},
        {"file name", {"O", "U", "T", "Enter"}, "Character Translation:"},
        {"translation", {"5", "Enter"}, "F10 Print"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.where);
        ASSERT_TRUE(e2e_press(tmux, {"F1"}, "PRINTING"));
        EXPECT_TRUE(e2e_wait(tmux, "Every print job asks where it should go"));
        // The search minds case, so the dialogue's own title "Print Ancestor Chart" does not
        // match; only a help page with the word in capitals would.
        EXPECT_EQ(tmux.capture().find("ANCESTOR"), std::string::npos) << tmux.capture();
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "Print Ancestor Chart"));
        // The dialogue's title may already show beside the help, so the help must be seen to go
        // before the next keys are sent, or it would receive them.
        ASSERT_TRUE(e2e_wait_gone(tmux, "PRINTING"));
        ASSERT_TRUE(e2e_press(tmux, step.to_next, step.next));
    }
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors"));
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux)) << tmux.capture();
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
}

} // namespace
