// Report composition files: the keywords and their values, loading a file
// through the Load Report Data dialogue, and damaged or hostile files.
#include "compose_fixture.h"

#include <cerrno>

using namespace kinfolio;

namespace {

// A type keyword opens a chart and the keywords below it set that chart, up to the next type
// keyword. The line after .HEADER is taken whole as header text.
const char EXAMPLE[] = ".PEDIGREE 12\n"
                       ".CHARPERINCH 17\n"
                       ".GENPERPAGE 4\n"
                       ".HEADER\n"
                       "Family of @name@           printed @date@        page @p@\n"
                       ".DESCENDANT 5\n"
                       ".INCLUDECARDS\n";

TEST_F(ComposeTest, LoadingTheExampleFileBuildsTwoCharts) {
    tmp.write("FAMILY.RPD", EXAMPLE);
    // Choose the file, confirm the report date, then the key after "Data Loaded".
    run_watching([] { load_report_file(session()); }, {KEY_ENTER, KEY_ENTER, KEY_ENTER});
    EXPECT_TRUE(seen("Is (15 Mar 2024) the correct"));
    EXPECT_TRUE(seen("Data Loaded"));
    EXPECT_EQ(window_top, 0);
    ASSERT_EQ(composed_report(session()).count, 2);

    const ChartSetup& pedigree = composed_report(session()).charts[0];
    EXPECT_EQ(chart_type(&pedigree), CHART_PEDIGREE);
    EXPECT_EQ(pedigree.generations, 12);
    // 17 characters per inch without a paper width gives format 2, the narrow paper.
    EXPECT_EQ(chart_format(&pedigree), 2);
    EXPECT_EQ(pedigree.generations_per_page, 4);
    EXPECT_EQ(chart_lpi(&pedigree), 0);
    ASSERT_NE(pedigree.header, nullptr);
    // The date runs 5 characters past its marker; @name@ waits for a subject.
    std::string header = "Family of @name@           printed 15 Mar 2024   page @p@";
    EXPECT_EQ(std::string(pedigree.header), header);
    EXPECT_TRUE(pedigree.flags & CHART_PAGE_NUMBER);
    // The date took five of the eight blanks behind its marker, so @p@ is still in the column it
    // has in the file.
    EXPECT_EQ(pedigree.page_number_column, int(header.find("@p@")));
    EXPECT_EQ(pedigree.subject.number, 0);

    const ChartSetup& descendant = composed_report(session()).charts[1];
    EXPECT_EQ(chart_type(&descendant), CHART_DESCENDANT);
    EXPECT_EQ(descendant.generations, 5);
    // The second chart starts from the defaults; the first chart's format and header do not carry
    // over.
    EXPECT_EQ(chart_format(&descendant), 0);
    EXPECT_EQ(descendant.header, nullptr);
    EXPECT_EQ(descendant.flags & ~CHART_TYPE_BITS, CHART_ATTACH_CARDS);
}

TEST_F(ComposeTest, KeywordValues) {
    struct Case {
        const char* text;
        int type, generations, format, per_page, lpi;
        uint16_t flags; // beyond the type
    };
    // A generation count that is missing, zero or negative becomes 999, and a huge one stops at
    // 9999. Up to 10 characters per inch is format 0, 11 and 12 are format 1, 15 and 17 are format
    // 2. Paper width 14 adds 3 to that, whichever keyword comes first, so 17 on wide paper is 5;
    // width 8 takes it off again. Letter case does not matter, but the dot must be the first
    // character of the line, which is why the last case still has one chart.
    const Case cases[] = {
        {".pedigree 3\n", CHART_PEDIGREE, 3, 0, 0, 0, 0},
        {".Pedigree\n", CHART_PEDIGREE, 999, 0, 0, 0, 0},
        {".PEDIGREE -4\n", CHART_PEDIGREE, 999, 0, 0, 0, 0},
        {".PEDIGREE 0\n", CHART_PEDIGREE, 999, 0, 0, 0, 0},
        {".PEDIGREE 123456789012\n", CHART_PEDIGREE, 9999, 0, 0, 0, 0},
        {".DESCENDANT\t 7 generations\n", CHART_DESCENDANT, 7, 0, 0, 0, 0},
        {".PEDIGREEXYZ 2\n", CHART_PEDIGREE, 999, 0, 0, 0, 0},
        {".PEDIGREE 2\n.CHARPERINCH 10\n", CHART_PEDIGREE, 2, 0, 0, 0, 0},
        {".PEDIGREE 2\n.CHARPERINCH 11\n", CHART_PEDIGREE, 2, 1, 0, 0, 0},
        {".PEDIGREE 2\n.CHARPERINCH 15\n", CHART_PEDIGREE, 2, 2, 0, 0, 0},
        {".PEDIGREE 2\n.charperinch -3\n", CHART_PEDIGREE, 2, 0, 0, 0, 0},
        {".PEDIGREE 2\n.GENPERPAGE 0\n", CHART_PEDIGREE, 2, 0, 1, 0, 0},
        // GENPERPAGE as every reader of these files takes it: at most 4 and
        // 24; the larger values of the form come in PAGEGENERATIONS.
        {".PEDIGREE 2\n.GENPERPAGE 9\n", CHART_PEDIGREE, 2, 0, 4, 0, 0},
        {".PEDIGREE 2\n.GENPERPAGE 3\n", CHART_PEDIGREE, 2, 0, 3, 0, 0},
        {".DESCENDANT 2\n.GENPERPAGE 60\n", CHART_DESCENDANT, 2, 0, 24, 0, 0},
        {".DESCENDANT 2\n.GENPERPAGE 30\n", CHART_DESCENDANT, 2, 0, 24, 0, 0},
        {".PEDIGREE 2\n.GENPERPAGE 4\n.PAGEGENERATIONS 7\n", CHART_PEDIGREE, 2, 0, 7, 0, 0},
        {".PEDIGREE 2\n.PAGEGENERATIONS 9\n", CHART_PEDIGREE, 2, 0, 8, 0, 0},
        {".DESCENDANT 2\n.GENPERPAGE 24\n.PAGEGENERATIONS 60\n", CHART_DESCENDANT, 2, 0, 56, 0, 0},
        {".PEDIGREE 2\n.PAPERWIDTH 14\n.CHARPERINCH 17\n", CHART_PEDIGREE, 2, 5, 0, 0, 0},
        {".PEDIGREE 2\n.CHARPERINCH 12\n.PAPERWIDTH 14\n", CHART_PEDIGREE, 2, 4, 0, 0, 0},
        {".PEDIGREE 2\n.PAPERWIDTH 14\n.PAPERWIDTH 8\n", CHART_PEDIGREE, 2, 0, 0, 0, 0},
        {".PEDIGREE 2\n.SUBJECT 1 Nobody\n", CHART_PEDIGREE, 2, 0, 0, 0, 0},
        {".DESCENDANT 2\n.GENPERPAGE 20\n", CHART_DESCENDANT, 2, 0, 20, 0, 0},
        {".PEDIGREE 2\n.LINESPERINCH 7\n", CHART_PEDIGREE, 2, 0, 0, 1, 0},
        {".PEDIGREE 2\n.LINESPERINCH 6\n", CHART_PEDIGREE, 2, 0, 0, 0, 0},
        {".PEDIGREE 2\n.BloodLineOnly\n.IncludeCards\n", CHART_PEDIGREE, 2, 0, 0, 0,
         CHART_BLOODLINE | CHART_ATTACH_CARDS},
        {".PEDIGREE 2\n.UNKNOWN 5\nPEDIGREE 3\n .DESCENDANT 4\n", CHART_PEDIGREE, 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        read_text(c.text);
        // Each read replaces the charts of the case before it; otherwise the count would grow with
        // every case.
        ASSERT_EQ(composed_report(session()).count, 1);
        const ChartSetup& chart = composed_report(session()).charts[0];
        EXPECT_EQ(chart_type(&chart), c.type);
        EXPECT_EQ(chart.generations, c.generations);
        EXPECT_EQ(chart_format(&chart), c.format);
        EXPECT_EQ(chart.generations_per_page, c.per_page);
        EXPECT_EQ(chart_lpi(&chart), c.lpi);
        // Type, format and lines per inch share the flags word with the yes/no options, so they
        // are masked out here and checked through their own accessors above.
        EXPECT_EQ(chart.flags & ~(CHART_TYPE_BITS | CHART_FORMAT_BITS | CHART_LPI_BITS), c.flags);
        EXPECT_EQ(chart.header, nullptr);
    }
}

// Confirming the date for the first header sets report_date_confirmed, and the second header then
// uses the same date without asking.
TEST_F(ComposeTest, DateIsAskedOnceForTwoHeaders) {
    // One key only: a second question would run out of keys.
    run_watching([&] { read_text(".PEDIGREE 2\n.HEADER\n@date@\n.DESCENDANT 3\n.HEADER\nOn @DATE@\n"); },
                 {KEY_ENTER});
    ASSERT_EQ(composed_report(session()).count, 2);
    EXPECT_STREQ(composed_report(session()).charts[0].header, "15 Mar 2024");
    EXPECT_STREQ(composed_report(session()).charts[1].header, "On 15 Mar 2024");
    EXPECT_TRUE(session().reports.report_date_confirmed);
}

TEST_F(ComposeTest, AnotherReportDateTypedIsUsed) {
    // N, then the date field: Home-free overwrite of "15 Mar 2024".
    std::vector<int> keys = {'N', KEY_ENTER};
    // The new date has 10 characters and the old one 11, so the blanks typed behind it wipe out
    // the last "4". They are not kept in today_text.
    for (char c : std::string("1 Apr 1999   ")) keys.push_back(c);
    keys.push_back(KEY_ENTER);
    run_watching([&] { read_text(".PEDIGREE 2\n.HEADER\n[@date@]\n"); }, keys);
    ASSERT_EQ(composed_report(session()).count, 1);
    EXPECT_STREQ(today_text, "1 Apr 1999");
    // The closing bracket stood right behind the six-character marker, and the ten characters of
    // the date have overwritten it.
    EXPECT_STREQ(composed_report(session()).charts[0].header, "[1 Apr 1999");
}

TEST_F(ComposeTest, DamagedFilesLoadWhatTheyCan) {
    // With the date already confirmed, no question can come up, so the cases below can run without
    // any keys.
    session().reports.report_date_confirmed = true;
    // The length is given because the constructor would otherwise stop at the first NUL. Only one
    // of the three chart lines in these 42 bytes is expected to count.
    std::string nul_bytes(".PEDIGREE 3\0\0\n.DESC\0ENDANT 2\n\0.PEDIGREE 1\n", 42);
    std::string binary;
    // 37 is odd, so the sequence passes through all 256 byte values before it repeats, and it is
    // the same on every run.
    for (int i = 0; i < 2000; i++) binary += char((i * 37 + 11) & 0xFF);
    // The end of an overlong line must not be taken for a line of its own. If it were, the
    // .DESCENDANT here would add a second chart.
    std::string long_line = std::string(400, 'x') + ".DESCENDANT 3\n.PEDIGREE 1\n";
    std::string long_keyword = "." + std::string(300, 'P') + "\n.PEDIGREE 4\n";
    std::string long_header = ".PEDIGREE 2\n.HEADER\n" + std::string(200, 'h') + ".DESCENDANT 9\n";
    std::string many;
    for (int i = 1; i <= 25; i++) many += ".DESCENDANT " + std::to_string(i) + "\n";
    // These lines follow a chart that was dropped. They must be dropped with it and not change
    // chart 20, the last one kept.
    many += ".INCLUDECARDS\n.HEADER\nlost\n";

    struct Case {
        std::string name, text;
        int charts;
        bool dropped;
    };
    // A chart count of -1 means that the number is not checked, only the limits that hold for
    // every file: at most REPORT_CHART_LIMIT charts, a known page format and a header that is not
    // too long.
    const Case cases[] = {
        {"keywords before any chart", ".GENPERPAGE 3\n.INCLUDECARDS\n.HEADER\nx\n.PEDIGREE 2\n", 1, false},
        {"NUL bytes", nul_bytes, 1, false},
        {"binary data", binary, -1, false},
        {"tail of a long line", long_line, 1, false},
        {"long keyword line", long_keyword, 1, false},
        {"header cut at 164", long_header, 1, false},
        {"header as last line", ".PEDIGREE 2\n.HEADER", 1, false},
        {"CR LF line ends", ".PEDIGREE 2\r\n.HEADER\r\nTitle\r\n", 1, false},
        {"more than 20 charts", many, 20, true},
        {"empty file", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty key list makes a question or message that waits for a key show up as
        // keys_ran_out.
        FlowResult r = run_flow(
            [&] {
                ReportFileReader reader = read_text(c.text);
                EXPECT_EQ(reader.charts_dropped, c.dropped);
            },
            {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        if (c.charts >= 0) { EXPECT_EQ(composed_report(session()).count, c.charts); }
        EXPECT_LE(composed_report(session()).count, REPORT_CHART_LIMIT);
        for (int i = 0; i < composed_report(session()).count; i++) {
            const ChartSetup& chart = composed_report(session()).charts[i];
            EXPECT_LT(chart_format(&chart), PAGE_FORMAT_COUNT);
            if (chart.header != nullptr) { EXPECT_LE(std::strlen(chart.header), size_t(REPORT_HEADER_MAX)); }
        }
    }

    // The table compares only counts, so some of its files are read again to see which chart and
    // which values were kept.
    read_text(long_line);
    EXPECT_EQ(chart_type(&composed_report(session()).charts[0]), CHART_PEDIGREE);
    read_text(long_header);
    // The header keeps 164 of the 200 letters, and the rest of that line, with its .DESCENDANT, is
    // thrown away.
    EXPECT_EQ(std::string(composed_report(session()).charts[0].header), std::string(164, 'h'));
    read_text(".PEDIGREE 2\r\n.HEADER\r\nTitle\tA\r\n");
    // "Title" fills five columns and the tab becomes three blanks, which puts the A in column 8.
    // The carriage return is gone.
    EXPECT_STREQ(composed_report(session()).charts[0].header, "Title   A");
    read_text(many);
    // The first 20 charts stay and the last five are lost, so the chart at index 19 is the one
    // with 20 generations.
    EXPECT_EQ(composed_report(session()).charts[19].generations, 20);
    EXPECT_EQ(composed_report(session()).charts[19].flags & CHART_ATTACH_CARDS, 0);
    EXPECT_EQ(composed_report(session()).charts[19].header, nullptr);
    // Settings that come before any chart are ignored, not saved up for the first chart that
    // follows.
    read_text(".GENPERPAGE 3\n.INCLUDECARDS\n.HEADER\nx\n.PEDIGREE 2\n");
    EXPECT_EQ(composed_report(session()).charts[0].flags & ~CHART_TYPE_BITS, 0);
    EXPECT_EQ(composed_report(session()).charts[0].generations_per_page, 0);
}

TEST_F(ComposeTest, FileThatCannotBeOpenedLeavesTheReport) {
    read_text(".PEDIGREE 6\n");
    tmp.write("GONE.RPD", ".DESCENDANT 2\n");
    // The fault is set once the file exists, so the chooser can still offer it and only opening it
    // fails. The second key answers the error message.
    fs_inject_fault(FS_OP_OPEN, 1, EACCES, false);
    run_watching([] { load_report_file(session()); }, {KEY_ENTER, KEY_ENTER});
    EXPECT_TRUE(seen("Can't open report composition file (GONE.RPD)"));
    EXPECT_EQ(window_top, 0);
    // The old report is given up only after the new file is open, so its chart with 6 generations
    // is still there.
    ASSERT_EQ(composed_report(session()).count, 1);
    EXPECT_EQ(composed_report(session()).charts[0].generations, 6);
}

TEST_F(ComposeTest, EscLeavesTheChooserAndAnotherKeyIsRefused) {
    tmp.write("ONE.RPD", ".DESCENDANT 2\n");
    // Earlier tones are cleared so that one found below must come from the refused F5.
    vconsole_clear_tones();
    run_watching([] { load_report_file(session()); }, {KEY_F5, KEY_ESC});
    EXPECT_FALSE(vconsole_tones().empty());
    // Leaving the chooser with ESC does not even create an empty report.
    EXPECT_EQ(composed_report(session()).charts, nullptr);
    EXPECT_EQ(window_top, 0);
}

} // namespace
