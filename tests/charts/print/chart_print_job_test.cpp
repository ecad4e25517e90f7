// F10 on the chart screen: the chart shown goes through the destination
// dialogue into a text file, laid out exactly as a report of that one chart
// prints it, and the chart comes back on the screen afterwards.
#include "charts/charts_fixture.h"

#include "reports/reports.h"

using namespace kinfolio;

namespace {

// The keys of the destination dialogue that print into a new text file
// without translation (after the starting page number, when one is asked).
std::vector<int> into_text_file(const std::string& name, bool page_number) {
    std::vector<int> keys = {'2', KEY_ENTER};
    if (page_number) keys.push_back(KEY_ENTER);
    keys.insert(keys.end(), name.begin(), name.end());
    keys.insert(keys.end(), {KEY_ENTER, '1', KEY_ENTER});
    return keys;
}

std::string shown(const char* text) {
    std::string out;
    for (const char* p = text; *p; p++) cp437_append_utf8(uint8_t(*p), &out);
    return out;
}

std::string bottom_row(const std::string& screen) {
    return screen.substr(screen.rfind('\n') + 1);
}

// Ann (1) with her parents John (2) and Mary (3), married; John's parents
// Old (4) and Jane (5); Ann's daughter Kid (6). Nobody beyond them has
// parents or children, so a report of one chart continues nowhere.
class ChartPrintJob : public ChartsTest {
public:
    void SetUp() override {
        ChartsTest::SetUp();
        print_channel_reset();
        report_free(session());
        ann = person("Smith,Ann", 1900, 1970);
        int john = person("Smith,John", 1870, 1940);
        int mary = person("Brown,Mary", 1875);
        int old = person("Smith,Old", 1840, 1900);
        int jane = person("Green,Jane");
        int kid = person("Smith,Kid", 1930);
        parent_of(ann, john);
        parent_of(ann, mary);
        parent_of(john, old);
        parent_of(john, jane);
        married(john, mary);
        parent_of(kid, ann);
    }
    void TearDown() override {
        report_free(session());
        chart_list_free(&session().chart.continuation_list);
        chart_list_free(&session().chart.printed_list);
        report_list_clear(session().family.report_list);
        print_channel_reset();
        ChartsTest::TearDown();
    }

    // Runs fn with the keys, then the keys after a wait (printing reads keys
    // typed ahead, so those after a print job come once the program waits
    // again); every key read and fn ended by itself.
    std::vector<std::string> run(const std::function<void()>& fn, const std::vector<int>& keys,
                                 const std::vector<int>& after_wait = {}) {
        std::vector<std::string> screens;
        if (!after_wait.empty()) flow_keys_after_wait(after_wait);
        FlowResult r = run_flow_watching(fn, keys, &screens);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
        return screens;
    }

    // The chart of Ann printed as a report of that one chart prints it.
    std::string report_of_one_chart(int type, int generations, int format, const std::string& file) {
        EXPECT_TRUE(report_ensure(session()));
        ChartSetup* chart = &composed_report(session()).charts[composed_report(session()).count++];
        chart_set_type(chart, type);
        chart->generations = int16_t(generations);
        chart->generations_per_page = int16_t(generations);
        chart_set_format(chart, format);
        chart_set_lpi(chart, session().configuration.printer.lpi_index);
        chart->subject = summary_of(ann);
        std::vector<std::string> screens = run(
            [] {
                open_window(ScreenRect{18, 5, 76, 22});
                print_full_report(session());
                close_window();
            },
            into_text_file(file, true), {KEY_ENTER});
        EXPECT_TRUE(any_screen_shows(screens, "Done Processing Reports"));
        return work.read(file);
    }

    int ann = 0;
};

TEST_F(ChartPrintJob, F10PrintsTheChartShownAsAReportOfItPrintsIt) {
    struct Case {
        int chart_key;
        int type;
        int generations; // the screen's
        int format;      // the narrowest that holds the chart at the default width
        const char* bottom_line;
        const char* dialogue_title;
        std::vector<const char*> printed; // some lines of the file
    };
    const Case cases[] = {
        {KEY_F7,
         CHART_PEDIGREE,
         3,
         1,
         "F7 Anc  F8 Dec  F9 Peek  F10 Print  \x19 Down  \x18 Up  \x1a Right  \x1b Left  RTN Select",
         "Print Ancestor Chart",
         {" CHART 1\r\n", "Smith,Ann", "Smith,Old", "Green,Jane", "Brown,Mary",
          "Birth   Date:  __ ___ 1840"}},
        {KEY_F8,
         CHART_DESCENDANT,
         4,
         0,
         "F7 Ancst   F8 Decnd   F9 - Peek   F10 - Print   \x19 Down   \x18 Up   RTN Select",
         "Print Descendant Chart",
         {" CHART 1\r\n", "  Smith,Ann (1900 - 1970)  #0001", "Smith,Kid (1930 - )  #0006"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialogue_title);
        report_free(session());
        CardSummary subject = summary_of(ann);
        std::vector<int> keys = {KEY_F10};
        const std::string file = std::string(c.dialogue_title).substr(6, 3) + ".TXT"; // ANC.TXT, DES.TXT
        std::vector<int> dialogue = into_text_file(file, false);
        keys.insert(keys.end(), dialogue.begin(), dialogue.end());
        int key = 0;
        std::vector<std::string> screens =
            run([&] { key = show_family_chart(session(), &subject, c.chart_key); }, keys, {KEY_ESC});
        EXPECT_EQ(key, KEY_ESC);
        EXPECT_EQ(window_top, 0);
        ASSERT_EQ(screens.size(), keys.size() + 1);
        // The chart names F10; the dialogue shows its own keys in its own window.
        EXPECT_NE(bottom_row(screens[0]).find(shown(c.bottom_line)), std::string::npos) << screens[0];
        EXPECT_NE(screens[1].find(c.dialogue_title), std::string::npos) << screens[1];
        EXPECT_NE(bottom_row(screens[1]).find(shown(CHOICE_KEYS_LINE)), std::string::npos) << screens[1];
        EXPECT_EQ(bottom_row(screens[1]).find("F10"), std::string::npos) << screens[1];
        // Back on the chart of the same person afterwards.
        const std::string& last = screens.back();
        EXPECT_NE(bottom_row(last).find(shown(c.bottom_line)), std::string::npos) << last;
        EXPECT_NE(last.find("of Smith,Ann"), std::string::npos) << last;
        EXPECT_EQ(last.find(c.dialogue_title), std::string::npos) << last;

        std::string chart = work.read(file);
        for (const char* line : c.printed)
            EXPECT_NE(chart.find(line), std::string::npos) << line << "\n" << chart;
        report_free(session());
        EXPECT_EQ(chart, report_of_one_chart(c.type, c.generations, c.format, "REPORT" + file));
    }
}

// A chart printed on its own continues nowhere, so the people at its edge
// whose line goes on say so as the screen does: an ancestor with further
// ancestors keeps the dates and gets the arrow at the end of the underline,
// a descendant with children not shown gets the count.
TEST_F(ChartPrintJob, PeopleAtTheEdgeOfAChartPrintedAloneSayTheirLineGoesOn) {
    // Ann's ancestors on the screen: John, Old, then Ancient, whose parent
    // Elder is not shown; her descendants: Kid, Grand, Great, Next, whose
    // child After is not shown.
    int ancient = person("Smith,Ancient", 1810);
    int elder = person("Smith,Elder", 1790);
    parent_of(4, ancient);
    parent_of(ancient, elder);
    int grand = person("Smith,Grand", 1955);
    int great = person("Smith,Great", 1980);
    int next = person("Smith,Next", 2000, 2020);
    int after = person("Smith,After", 2019);
    parent_of(grand, 6);
    parent_of(great, grand);
    parent_of(next, great);
    parent_of(after, next);
    ASSERT_EQ(ancient, 7);
    ASSERT_EQ(next, 11);
    struct Case {
        int chart_key;
        const char* file;
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {KEY_F7,
         "ANC.TXT",
         {"Smith,Ancient", std::string(29, '\xC4') + "\x1A\r\n", "  7 Birth   Date:  __ ___ 1810",
          "    Death   Date:  __ ___ ____"}},
        {KEY_F8, "DES.TXT", {"Smith,Next (2000 - 2020)  #0011 (1 child)\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CardSummary subject = summary_of(ann);
        std::vector<int> keys = {KEY_F10};
        std::vector<int> dialogue = into_text_file(c.file, false);
        keys.insert(keys.end(), dialogue.begin(), dialogue.end());
        run([&] { show_family_chart(session(), &subject, c.chart_key); }, keys, {KEY_ESC});
        std::string chart = work.read(c.file);
        for (const std::string& part : c.printed)
            EXPECT_NE(chart.find(part), std::string::npos) << part << "\n" << chart;
        EXPECT_EQ(chart.find("Smith,Elder"), std::string::npos);
        EXPECT_EQ(chart.find("Smith,After"), std::string::npos);
        EXPECT_EQ(chart.find("CHART 2"), std::string::npos);
    }
}

// "Done Processing Reports" waits for a key only once the report is on the
// disk whole: what the file holds while the message shows is all of it.
std::string* file_when_done = nullptr;
std::string done_path;
void note_file_at_done(int) {
    for (int row = 0; row < 25; row++)
        if (vconsole_row(row).find("Done Processing Reports") != std::string::npos && file_when_done) {
            FsStream* in = fs_stream_open(done_path.c_str(), "rb");
            char buffer[4096];
            size_t got;
            file_when_done->clear();
            while (in && (got = fs_stream_read(buffer, 1, sizeof buffer, in)) > 0)
                file_when_done->append(buffer, got);
            if (in) fs_stream_close(in);
        }
}

TEST_F(ChartPrintJob, TheReportIsOnTheDiskWhenItIsDone) {
    ASSERT_TRUE(report_ensure(session()));
    ChartSetup* chart = &composed_report(session()).charts[composed_report(session()).count++];
    chart_set_type(chart, CHART_PEDIGREE);
    chart->generations = chart->generations_per_page = 3;
    chart_set_format(chart, 1);
    chart->subject = summary_of(ann);
    std::string seen;
    file_when_done = &seen;
    done_path = work.file("DONE.TXT");
    vconsole_set_key_observer(note_file_at_done);
    flow_keys_after_wait({KEY_ENTER}); // the key after "Done Processing Reports"
    FlowResult r = run_flow(
        [] {
            open_window(ScreenRect{18, 5, 76, 22});
            print_full_report(session());
            close_window();
        },
        into_text_file("DONE.TXT", true));
    vconsole_set_key_observer(nullptr);
    file_when_done = nullptr;
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    std::string printed = work.read("DONE.TXT");
    ASSERT_NE(printed.find("Smith,Old"), std::string::npos);
    EXPECT_EQ(seen, printed);
}

TEST_F(ChartPrintJob, CancelledPrintLeavesNoFileAndTheChartAsItWas) {
    CardSummary subject = summary_of(ann);
    // F10, Return on the highlighted Cancel, then Return on the first parent.
    std::vector<std::string> screens =
        run([&] { show_family_chart(session(), &subject, KEY_F7); }, {KEY_F10, KEY_ENTER, KEY_ENTER});
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_NE(screens[2].find("Ancestors of Smith,Ann"), std::string::npos) << screens[2];
    EXPECT_STREQ(subject.name, "Smith,John");
    EXPECT_EQ(window_top, 0);
    EXPECT_TRUE(work.read("CHART.TXT").empty());
}

} // namespace
