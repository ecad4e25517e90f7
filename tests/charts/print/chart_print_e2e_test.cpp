// Printing the chart on screen as a user does, in a real terminal: a family
// filed by an earlier run, the ancestor chart of a card chosen through Get
// Card, F10, a text file; the file holds the chart exactly as a report of
// that one chart prints it.
#include "charts/charts_fixture.h"

#include "reports/reports.h"
#include "support/e2e_keys.h"
#include "form/form.h"

#include <cstdlib>

using namespace kinfolio;

namespace {

class ChartPrintE2eTest : public ChartsTest {
public:
    void SetUp() override {
        ChartsTest::SetUp();
        setenv("PATH", found_place().path.c_str(), 1);
        print_channel_reset();
        report_free();
    }
    void TearDown() override {
        report_free();
        chart_list_free(&continuation_list);
        chart_list_free(&printed_list);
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
    ASSERT_EQ(sam, 1);
    session().family.filing_quietly = true;
    FlowResult closed = run_flow([] { close_data_file_pair(session().family); }, {});
    session().family.filing_quietly = false;
    ASSERT_FALSE(closed.keys_ran_out) << closed.screen;

    {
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
        ASSERT_TRUE(e2e_wait_gone(tmux, "Print Ancestor Chart"));
        EXPECT_NE(tmux.capture().find("Ancestors of Smith,Sam"), std::string::npos) << tmux.capture();
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors"));
        ASSERT_TRUE(e2e_leave_from_search_menu(tmux)) << tmux.capture();
        EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
    }
    const std::string printed = tmp.read("ANC.TXT");
    for (const char* part : {" CHART 1\r\n", "Smith,Sam", "Smith,Frank", "Jones,Mary", "Smith,Old",
                             "  2 Birth   Date:  __ ___ 1870"})
        EXPECT_NE(printed.find(part), std::string::npos) << part << "\n" << printed;

    // The same chart as a report of it prints it, here in the test's own run.
    int opened = 0;
    FlowResult r = open_pair("FAMILY", {}, &opened);
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    ASSERT_EQ(opened, 1);
    ASSERT_TRUE(report_ensure());
    ChartSetup* chart = &report_charts[report_chart_count++];
    chart->generations = 3;
    chart->generations_per_page = 3;
    chart_set_format(chart, 1);
    chart_set_lpi(chart, printer_settings.lpi_index);
    chart->subject = summary_of(sam);
    // A text file, the page number, the name, no translation; the key after
    // "Done Processing Reports" once the report waits for it.
    std::vector<int> keys = {'2', KEY_ENTER, KEY_ENTER};
    for (char c : std::string("REPORT.TXT")) keys.push_back(c);
    keys.insert(keys.end(), {KEY_ENTER, '1', KEY_ENTER});
    flow_keys_after_wait({KEY_ENTER});
    r = run_flow(
        [] {
            open_window(ScreenRect{18, 5, 76, 22});
            print_full_report();
            close_window();
        },
        keys);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(printed, work.read("REPORT.TXT"));
}

} // namespace
