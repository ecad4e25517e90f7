// The markers of a page header, replaced in place.
#include "compose_fixture.h"

using namespace kinfolio;

namespace {

TEST_F(ComposeTest, HeaderMarkersAreReplacedInPlace) {
    session().reports.report_date_confirmed = true;
    // The text is 164 characters long, 158 plus the 6 of the marker. The 11-character date would
    // run to 169, so it is cut after "15 Mar" to stay within 164.
    std::string tail_date = std::string(158, 'a') + "@date@";
    struct Case {
        std::string text;
        bool subject;
        std::string header;
        int page_column; // -1: no page number
    };
    // A value is written over the text from its marker on, so nothing moves: the date covers the "
    // x" behind its marker, and "FAM" is padded to the marker's six columns. A second @file@ stays
    // as it is. The page marker stays too; its column is recorded, and of two the last counts (8).
    const Case cases[] = {
        {"@date@ x", false, "15 Mar 2024", -1},
        {"[@FILE@]", false, "[FAM   ]", -1},
        {"@Name@ of", true, "SMITH, JOHN", -1},
        {"@name@ of", false, "@name@ of", -1},
        {"page @p@", false, "page @p@", 5},
        {"@P@ and @p@", false, "@P@ and @p@", 8},
        {"@file@@file@", false, "FAM   @file@", -1},
        {"@x@file@", false, "@xFAM   ", -1},
        {"mail@home", false, "mail@home", -1},
        {"@", false, "@", -1},
        {tail_date, false, std::string(158, 'a') + "15 Mar", -1},
        {"", false, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ChartSetup chart = {};
        if (c.subject) {
            chart.subject.number = 7;
            std::strcpy(chart.subject.name, "SMITH, JOHN");
        }
        char text[REPORT_HEADER_BUFFER];
        // Filling with Z shows a missing terminator when a value runs past the old end of the
        // text.
        std::memset(text, 'Z', sizeof text);
        std::memcpy(text, c.text.c_str(), c.text.size() + 1);
        substitute_header_markers(session(), &chart, text);
        ASSERT_NE(chart.header, nullptr);
        EXPECT_EQ(std::string(chart.header), c.header);
        EXPECT_EQ(std::string(text), c.header);
        EXPECT_EQ((chart.flags & CHART_PAGE_NUMBER) != 0, c.page_column >= 0);
        if (c.page_column >= 0) { EXPECT_EQ(chart.page_number_column, c.page_column); }
        report_chart_clear(&chart);
    }
}

TEST_F(ComposeTest, ShortReportDateLeavesNoMarkerBehind) {
    session().reports.report_date_confirmed = true;
    // Four characters replace a marker of six, so two blanks follow and the closing parenthesis
    // keeps column 7.
    std::strcpy(today_text, "1990");
    ChartSetup chart = {};
    char text[REPORT_HEADER_BUFFER] = "(@date@)";
    substitute_header_markers(session(), &chart, text);
    EXPECT_STREQ(chart.header, "(1990  )");
    report_chart_clear(&chart);
}

} // namespace
