// Printing the composed report: the check of its charts, the charts with
// their continuation passes, and the reference data.
#include "compose_fixture.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

const int ENTER = KEY_ENTER;

class FullReportTest : public ComposeTest {
protected:
    // Four generations on the father's side: son, father and mother,
    // grandfather, great-grandfather.
    void make_family() {
        son = add_card({"Smith,Son"});
        father = add_card({"Smith,Father"});
        mother = add_card({"Jones,Mother"});
        grandfather = add_card({"Smith,Grandfather"});
        great = add_card({"Smith,Great"});
        parent_of(son, father);
        parent_of(son, mother);
        parent_of(father, grandfather);
        parent_of(grandfather, great);
        ASSERT_TRUE(status_ok(file_quietly()));
    }

    ChartSetup* add_chart(int type, DeskEntry* subject, int generations) {
        EXPECT_TRUE(report_ensure(session()));
        ChartSetup* chart = &composed_report(session()).charts[composed_report(session()).count++];
        chart_set_type(chart, type);
        if (subject != nullptr) chart->subject = subject_of(subject);
        chart->generations = int16_t(generations);
        return chart;
    }

    // Runs the report to its closing message. Printing polls the keyboard
    // for ESC and so takes any key typed ahead: the flow is left waiting
    // for the key after "Done Processing Reports".
    FlowResult run_to_the_end(const std::vector<int>& keys) {
        screens.clear();
        FlowResult r = run_flow_watching([] { print_full_report(session()); }, keys, &screens);
        EXPECT_TRUE(r.keys_ran_out);
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
        EXPECT_NE(r.screen.find("Done Processing Reports"), std::string::npos) << r.screen;
        return r;
    }

    DeskEntry* son = nullptr;
    DeskEntry* father = nullptr;
    DeskEntry* mother = nullptr;
    DeskEntry* grandfather = nullptr;
    DeskEntry* great = nullptr;
};

TEST_F(FullReportTest, ChartsContinuationsAndReferenceData) {
    make_family();
    ChartSetup* pedigree = add_chart(CHART_PEDIGREE, son, 2);
    pedigree->flags |= CHART_ATTACH_CARDS;
    char header[REPORT_HEADER_BUFFER] = "Family of @name@          page @p@";
    session().reports.report_date_confirmed = true;
    substitute_header_markers(session(), pedigree, header);
    // The last chart's page numbers carry over to the reference data, moved
    // past its title.
    ChartSetup* descendant = add_chart(CHART_DESCENDANT, great, 0);
    char numbered[REPORT_HEADER_BUFFER] = "Descendants @p@";
    substitute_header_markers(session(), descendant, numbered);

    std::vector<int> keys = {
        ENTER, '3',   ENTER, // chart 2 has no generations: Y, 3
        ENTER, ENTER,        // one card a page, no worksheet entries
        '1',   ENTER,        // "Where should file be printed?": Printer
        ENTER,               // no check of the printer setup
        ENTER,               // starting page number
    };
    FlowResult r = run_to_the_end(keys);
    EXPECT_TRUE(seen("Number of generations not selected for Descendant"));
    EXPECT_NE(r.screen.find("Printing Pedigree Chart for:\n Smith,Son"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("Printing Descendant Chart for:\n Smith,Great"), std::string::npos) << r.screen;
    EXPECT_EQ(composed_report(session()).charts[1].generations, 3);

    std::string out = spooled();
    // The name is put in at printing; the page number over the marker.
    EXPECT_NE(out.find("Family of Smith,Son"), std::string::npos) << out;
    EXPECT_NE(out.find("page 1\n"), std::string::npos) << out;
    EXPECT_STREQ(composed_report(session()).charts[0].header, "Family of Smith,Son       page @p@");
    // Two generations a page: the grandfather's family continues on a chart
    // of one generation; the great-grandfather queued there gets none.
    EXPECT_NE(out.find("CHART 1-1"), std::string::npos) << out;
    EXPECT_NE(out.find("CHART 1-2"), std::string::npos) << out;
    EXPECT_EQ(out.find("CHART 1-3"), std::string::npos) << out;
    EXPECT_NE(out.find("CHART 2-1"), std::string::npos) << out;
    EXPECT_NE(out.find("Descendants 2\n"), std::string::npos) << out;
    size_t reference = out.find("Reference Data   3\n");
    ASSERT_NE(reference, std::string::npos) << out;
    // Every person of the pedigree chart and its continuation, once each.
    std::string cards = out.substr(reference);
    EXPECT_EQ(count_of(cards, "aka: (none)\n"), 5u) << cards;
    for (int number = 1; number <= 5; number++)
        EXPECT_EQ(count_of(cards, "Card 000" + std::to_string(number) + " "), 1u) << cards;
}

TEST_F(FullReportTest, OneChartReportLabelsWithoutChartPlace) {
    make_family();
    ChartSetup* chart = add_chart(CHART_PEDIGREE, son, 2);
    chart->generations_per_page = 2;
    run_to_the_end({'1', ENTER, ENTER, ENTER});
    std::string out = spooled();
    EXPECT_NE(out.find("CHART 1"), std::string::npos) << out;
    EXPECT_NE(out.find("CHART 2"), std::string::npos) << out;
    EXPECT_EQ(out.find("CHART 1-"), std::string::npos) << out;
    EXPECT_EQ(out.find("Reference Data"), std::string::npos) << out;
}

TEST_F(FullReportTest, NoChartsComposed) {
    run_watching([] { print_full_report(session()); }, {ENTER});
    EXPECT_TRUE(seen("No reports have been composed"));
    EXPECT_EQ(spooled(), "");
}

TEST_F(FullReportTest, DecliningToChooseASubjectEndsTheReport) {
    add_chart(CHART_PEDIGREE, nullptr, 3);
    run_watching([] { print_full_report(session()); }, {'N', ENTER});
    EXPECT_TRUE(seen("No individual is selected for (Pedigree  )"));
    EXPECT_TRUE(seen("chart 1 of 1.  Choose one now?"));
    EXPECT_FALSE(seen("Where should file be printed?"));
    EXPECT_EQ(spooled(), "");
}

TEST_F(FullReportTest, SubjectChosenWhenTheReportIsChecked) {
    make_family();
    add_chart(CHART_PEDIGREE, nullptr, 2);
    // Choose one now: Y; the search menu's desk list, its first card; the
    // printer, no setup check; the page number; the closing key.
    run_to_the_end({ENTER, KEY_F2, ENTER, '1', ENTER, ENTER, ENTER});
    EXPECT_EQ(composed_report(session()).charts[0].subject.number, card_number(&son->card));
    EXPECT_NE(spooled().find("CHART 1"), std::string::npos);
}

// After the card search has chosen the subject, the questions of the report
// and the destination dialogue show their own prompt lines, not the list's.
TEST_F(FullReportTest, QuestionsAfterTheCardSearchShowTheirOwnPromptLines) {
    make_family();
    add_chart(CHART_PEDIGREE, nullptr, 2);
    add_chart(CHART_DESCENDANT, son, 0);
    const std::vector<int> keys = {ENTER, KEY_F2, ENTER, // chart 1: Y, the desk's first card
                                   ENTER, '2',    ENTER, // chart 2's generations: Y, 2
                                   '1',   ENTER,  ENTER, ENTER};
    run_to_the_end(keys);
    ASSERT_EQ(screens.size(), keys.size());
    struct Step {
        size_t key;
        const char* top;
        const char* bottom;
        const char* question;
    };
    const Step steps[] = {
        {0, "ESC - Previous Menu", YES_NO_KEYS_LINE, "Choose one now? Yes"},
        {3, "ESC - Previous Menu", YES_NO_KEYS_LINE, "Select now? Yes"},
        {4, "ESC - Previous Menu", FIELD_KEYS_LINE, "How many generations?"},
        {6, "", CHOICE_KEYS_LINE, "Where should file be printed?"},
        {8, "", YES_NO_KEYS_LINE, "Check printer setup? No"},
        {9, "", FIELD_KEYS_LINE, "Check printer setup? No"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        const std::string& screen = screens[step.key];
        EXPECT_NE(screen.find(step.question), std::string::npos) << screen;
        EXPECT_NE(bottom_row(screen).find(shown(step.bottom)), std::string::npos) << screen;
        if (step.top[0] != '\0')
            EXPECT_NE(top_row(screen).find(step.top), std::string::npos) << screen;
        else
            EXPECT_EQ(top_row(screen).find("ESC"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("F9 - Peek"), std::string::npos) << screen;
    }
}

TEST_F(FullReportTest, ChartLeftWithoutSubjectEndsTheReportAtItsTurn) {
    make_family();
    add_chart(CHART_PEDIGREE, son, 2);
    add_chart(CHART_PEDIGREE, nullptr, 2);
    // Y, then the search menu left without a card; the printer, no setup
    // check; the page number.
    run_watching([] { print_full_report(session()); }, {ENTER, KEY_ESC, '1', ENTER, ENTER, ENTER});
    EXPECT_FALSE(seen("Done Processing Reports"));
    std::string out = spooled();
    EXPECT_NE(out.find("CHART 1-1"), std::string::npos) << out;
    EXPECT_EQ(out.find("CHART 2-"), std::string::npos) << out;
    // The end of every report: lists, collection, header and the report list.
    EXPECT_EQ(print_channel.page_header, nullptr);
    EXPECT_FALSE(session().chart.collect_report_cards);
    EXPECT_EQ(session().family.report_list.count, 0);
    EXPECT_EQ(session().chart.continuation_list.numbers, nullptr);
}

} // namespace
