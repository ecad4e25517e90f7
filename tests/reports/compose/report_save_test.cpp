// Saving the composed report as a report composition file: the file written,
// loading it back into the same form, the overwrite question, a failing disk,
// and the prompt lines and titles of the two dialogues.
#include "compose_fixture.h"

#include <cerrno>

using namespace kinfolio;

namespace {

std::vector<int> typed(const std::string& text) {
    return std::vector<int>(text.begin(), text.end());
}

// The keys that save the report into a new file NAME of the report directory
// (the picker's F2, the name) and take the key after "Data Saved".
std::vector<int> save_as_new(const std::string& name) {
    return keys_of({{KEY_F2}, typed(name), {KEY_ENTER, KEY_ENTER}});
}

struct ChartCase {
    int type;
    int generations;
    int format;
    int per_page;
    int lpi;
    uint16_t flags;     // CHART_ATTACH_CARDS, CHART_BLOODLINE
    const char* header; // nullptr: none; markers are substituted as loading does
    int subject;        // 0 none, else 1 or 2 (the two cards of the test)
};

class ReportSaveTest : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        john = subject_of(add_card({"Smith,John"}));
        mary = subject_of(add_card({"Jones,Mary Ann"}));
    }

    // A report of the cases, built as the form leaves its charts.
    void make_report(const std::vector<ChartCase>& cases) {
        report_free(session());
        ASSERT_TRUE(report_ensure(session()));
        for (const ChartCase& c : cases) {
            ChartSetup* chart = &composed_report(session()).charts[composed_report(session()).count++];
            chart_set_type(chart, c.type);
            chart->generations = int16_t(c.generations);
            chart_set_format(chart, c.format);
            chart->generations_per_page = int16_t(c.per_page);
            chart_set_lpi(chart, c.lpi);
            chart->flags |= c.flags;
            if (c.subject) chart->subject = c.subject == 1 ? john : mary;
            if (c.header) {
                char text[REPORT_HEADER_BUFFER];
                std::snprintf(text, sizeof text, "%s", c.header);
                chart_set_given_header(session(), chart, text);
                substitute_header_markers(session(), chart, text);
            }
        }
    }

    // Every field of every chart, one line each, for comparing two reports.
    static std::string report_text() {
        std::string text;
        for (int i = 0; i < composed_report(session()).count; i++) {
            const ChartSetup& c = composed_report(session()).charts[i];
            // The header as given: a marker stays one until the report is printed.
            const char* header = c.given_header != nullptr ? c.given_header : c.header;
            char line[400];
            std::snprintf(line, sizeof line,
                          "%d: flags %04x gen %d per page %d page column %d subject %d '%s' header %s%s%s\n",
                          i + 1, c.flags, c.generations, c.generations_per_page, c.page_number_column,
                          c.subject.number, c.subject.name, header ? "'" : "none", header ? header : "",
                          header ? "'" : "");
            text += line;
        }
        return text;
    }

    CardSummary john = {};
    CardSummary mary = {};
};

TEST_F(ReportSaveTest, SavedFileIsTheLoadersFormatWithCrLf) {
    make_report({{CHART_PEDIGREE, 12, 2, 4, 0, 0, "Family of @name@     page @p@", 1},
                 {CHART_DESCENDANT, 5, 0, 0, 0, CHART_ATTACH_CARDS, nullptr, 0}});
    run_watching([] { save_report_file(session()); }, save_as_new("WEEKLY"));
    EXPECT_TRUE(seen("Data Saved"));
    EXPECT_EQ(tmp.read("WEEKLY.RPD"), ".PEDIGREE 12\r\n"
                                      ".CHARPERINCH 17\r\n"
                                      ".GENPERPAGE 4\r\n"
                                      ".LINESPERINCH 6\r\n"
                                      ".HEADER\r\n"
                                      "Family of @name@     page @p@\r\n"
                                      ".SUBJECT 1 Smith,John\r\n"
                                      ".DESCENDANT 5\r\n"
                                      ".CHARPERINCH 10\r\n"
                                      ".LINESPERINCH 6\r\n"
                                      ".INCLUDECARDS\r\n");
    EXPECT_FALSE(tmp.exists("WEEKLY.RP$"));
    EXPECT_EQ(window_top, 0);
    EXPECT_EQ(composed_report(session()).count, 2); // the report itself is untouched
}

TEST_F(ReportSaveTest, LoadingTheSavedFileGivesBackEveryFieldOfTheForm) {
    const std::string long_header = "A" + std::string(162, ' ') + "Z";
    const std::vector<ChartCase> cases = {
        {CHART_PEDIGREE, 12, 2, 4, 0, 0, "Family of @name@  page @p@", 1},
        {CHART_DESCENDANT, 5, 5, 56, 1, CHART_ATTACH_CARDS | CHART_BLOODLINE, "", 2},
        {CHART_PEDIGREE, 999, 3, 0, 0, 0, nullptr, 0},
        {CHART_DESCENDANT, 1, 4, 35, 1, 0, long_header.c_str(), 0},
        {CHART_PEDIGREE, 3, 1, 8, 1, CHART_ATTACH_CARDS, "@p@ at the start, @name@ waits", 0},
        {CHART_PEDIGREE, 6, 0, 1, 0, CHART_BLOODLINE, nullptr, 1},
    };
    make_report(cases);
    const std::string before = report_text();
    run_watching([] { save_report_file(session()); }, save_as_new("ALL"));

    report_free(session());
    run_watching([] { load_report_file(session()); }, {KEY_ENTER, KEY_ENTER});
    EXPECT_TRUE(seen("Data Loaded"));
    EXPECT_FALSE(seen("no subject yet"));
    EXPECT_EQ(report_text(), before);
}

// A report loaded and saved again is the file it was: the header keeps its
// markers for the file, the day and the subject it is used with next, and
// the generations a page holds beyond what GENPERPAGE takes come back from
// their own keyword.
TEST_F(ReportSaveTest, SavingALoadedReportKeepsItsMarkersAndItsPages) {
    const std::string file = ".PEDIGREE 6\r\n"
                             ".CHARPERINCH 17\r\n"
                             ".GENPERPAGE 4\r\n"
                             ".PAGEGENERATIONS 7\r\n"
                             ".LINESPERINCH 8\r\n"
                             ".HEADER\r\n"
                             "@file@ on @date@: ancestors of @name@    page @p@\r\n"
                             ".SUBJECT 1 Smith,John\r\n"
                             ".DESCENDANT 3\r\n"
                             ".CHARPERINCH 10\r\n"
                             ".GENPERPAGE 24\r\n"
                             ".PAGEGENERATIONS 40\r\n"
                             ".LINESPERINCH 6\r\n";
    tmp.write("FAMILY.RPD", file);
    // The file, the report date, "Data Loaded".
    run_watching([] { load_report_file(session()); }, {KEY_ENTER, KEY_ENTER, KEY_ENTER});
    ASSERT_EQ(composed_report(session()).count, 2);
    // Loaded, the header is the day's: the markers are replaced.
    ASSERT_NE(composed_report(session()).charts[0].header, nullptr);
    EXPECT_EQ(std::string(composed_report(session()).charts[0].header).find("@file@"), std::string::npos);
    EXPECT_EQ(composed_report(session()).charts[0].generations_per_page, 7);
    EXPECT_EQ(composed_report(session()).charts[1].generations_per_page, 40);
    run_watching([] { save_report_file(session()); }, save_as_new("AGAIN"));
    EXPECT_EQ(tmp.read("AGAIN.RPD"), file);
}

TEST_F(ReportSaveTest, ChartWithoutGenerationsIsSavedWithoutANumber) {
    // The form leaves 0 until the field is edited; a file without a number
    // reads as all generations.
    make_report({{CHART_PEDIGREE, 0, 0, 0, 0, 0, nullptr, 0}});
    run_watching([] { save_report_file(session()); }, save_as_new("NOGEN"));
    EXPECT_EQ(tmp.read("NOGEN.RPD").substr(0, 11), ".PEDIGREE\r\n");
    run_watching([] { load_report_file(session()); }, {KEY_ENTER, KEY_ENTER});
    ASSERT_EQ(composed_report(session()).count, 1);
    EXPECT_EQ(composed_report(session()).charts[0].generations, GENERATIONS_NOT_GIVEN);
}

TEST_F(ReportSaveTest, SubjectNoLongerInTheFamilyFileIsAskedForLater) {
    tmp.write("OLD.RPD", ".PEDIGREE 4\r\n.SUBJECT 1 Brown,Peter\r\n"
                         ".DESCENDANT 3\r\n.SUBJECT 2 Jones,Mary Ann\r\n"
                         ".PEDIGREE 2\r\n.SUBJECT 77 Nobody,At All\r\n");
    run_watching([] { load_report_file(session()); }, {KEY_ENTER, KEY_ENTER, KEY_ENTER});
    EXPECT_TRUE(seen("Some charts have no subject yet: they are asked for at printing"));
    ASSERT_EQ(composed_report(session()).count, 3);
    EXPECT_EQ(composed_report(session()).charts[0].subject.number, 0);
    EXPECT_EQ(composed_report(session()).charts[1].subject.number, 2);
    EXPECT_STREQ(composed_report(session()).charts[1].subject.name, "Jones,Mary Ann");
    EXPECT_EQ(composed_report(session()).charts[2].subject.number, 0);
}

TEST_F(ReportSaveTest, AnExistingFileIsWrittenOverOnlyWhenTheUserSaysSo) {
    tmp.write("WEEKLY.RPD", ".DESCENDANT 9\r\n");
    make_report({{CHART_PEDIGREE, 4, 0, 0, 0, 0, nullptr, 0}});
    // Return on the file listed, No to the question, then ESC in the picker.
    run_watching([] { save_report_file(session()); }, {KEY_ENTER, KEY_ENTER, KEY_ESC});
    EXPECT_TRUE(seen("File (WEEKLY.RPD)"));
    EXPECT_TRUE(seen("Write over it? No"));
    EXPECT_EQ(tmp.read("WEEKLY.RPD"), ".DESCENDANT 9\r\n");

    // The same through F2 and the name typed, now with Yes.
    run_watching([] { save_report_file(session()); },
                 keys_of({{KEY_F2}, typed("WEEKLY"), {KEY_ENTER, 'Y', KEY_ENTER, KEY_ENTER}}));
    EXPECT_EQ(tmp.read("WEEKLY.RPD").substr(0, 12), ".PEDIGREE 4\r") << screens.back();
    EXPECT_EQ(window_top, 0);
}

TEST_F(ReportSaveTest, AWriteThatFailsKeepsTheOldFileAndTheReport) {
    tmp.write("WEEKLY.RPD", ".DESCENDANT 9\r\n");
    make_report({{CHART_PEDIGREE, 4, 0, 0, 0, 0, "Head", 0}, {CHART_DESCENDANT, 2, 0, 0, 0, 0, nullptr, 0}});
    struct Case {
        const char* name;
        FsOp op;
        int nth;
    };
    // The third write of the file; the open of the new file (after the one
    // that found the old file).
    const Case cases[] = {{"full disk while writing", FS_OP_WRITE, 3},
                          {"file cannot be made", FS_OP_OPEN, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> keys = {KEY_ENTER, 'Y', KEY_ENTER, KEY_ENTER};
        screens.clear();
        vconsole_clear_keys();
        FlowResult r = run_flow_watching(
            [&] {
                fs_inject_fault(c.op, c.nth, c.op == FS_OP_OPEN ? EACCES : ENOSPC, false);
                save_report_file(session());
            },
            keys, &screens);
        fs_clear_faults();
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_TRUE(seen("Can't write report composition file (WEEKLY.RPD)"));
        EXPECT_FALSE(seen("Data Saved"));
        EXPECT_EQ(tmp.read("WEEKLY.RPD"), ".DESCENDANT 9\r\n");
        EXPECT_FALSE(tmp.exists("WEEKLY.RP$"));
        EXPECT_EQ(window_top, 0);
        ASSERT_EQ(composed_report(session()).count, 2);
        EXPECT_STREQ(composed_report(session()).charts[0].header, "Head");
    }
}

// The prompt lines and the window title of each step, as the user sees them.
TEST_F(ReportSaveTest, DialoguesShowTheirOwnTitlesAndPromptLines) {
    make_report({{CHART_PEDIGREE, 4, 0, 0, 0, 0, nullptr, 0}});
    // From the compose screen: F6, then a new file.
    run_watching([] { compose_report(session()); },
                 keys_of({{KEY_F6}, save_as_new("WEEKLY"), {'6', KEY_ENTER}}));
    ASSERT_GE(screens.size(), 3u);
    // The compose choice names F6; the picker its own keys under its title.
    EXPECT_NE(
        bottom_row(screens[0]).find(shown("F6 - Save Report   \x19 - Down   \x18 - Up   RTN - Selection")),
        std::string::npos)
        << screens[0];
    EXPECT_NE(top_row(screens[0]).find("ESC - Reports"), std::string::npos) << screens[0];
    EXPECT_NE(screens[1].find("F2 - Create File   F3 - Enter Path"), std::string::npos) << screens[1];
    EXPECT_NE(screens[1].find("Report Composition Files"), std::string::npos) << screens[1];
    EXPECT_NE(top_row(screens[1]).find("ESC - Previous Menu"), std::string::npos) << screens[1];
    // Typing the name: the window is titled Save Report Data again.
    EXPECT_NE(screens[2].find("Save Report Data"), std::string::npos) << screens[2];
    EXPECT_NE(screens[2].find("RTN - Accept"), std::string::npos) << screens[2];
    EXPECT_TRUE(seen("Data Saved"));
    EXPECT_TRUE(tmp.exists("WEEKLY.RPD"));
    // Back in the compose choice, its own lines again.
    EXPECT_NE(bottom_row(screens.back()).find("F6 - Save Report"), std::string::npos) << screens.back();
    EXPECT_NE(top_row(screens.back()).find("ESC - Reports"), std::string::npos) << screens.back();

    // Loading: "Data Loaded" stands under the dialogue's own title.
    report_free(session());
    run_watching([] { load_report_file(session()); }, {KEY_ENTER, KEY_ENTER});
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[0].find("Report Composition Files"), std::string::npos) << screens[0];
    EXPECT_NE(screens[1].find("Data Loaded"), std::string::npos) << screens[1];
    EXPECT_NE(screens[1].find("Load Report Data"), std::string::npos) << screens[1];
    EXPECT_EQ(screens[1].find("Report Composition Files"), std::string::npos) << screens[1];
}

} // namespace
