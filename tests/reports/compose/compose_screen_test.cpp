// Composing a report on screen: the chart form, its fields, and the choices
// that add, change and delete charts.
#include "compose_fixture.h"
#include "form/form.h"

using namespace kinfolio;

namespace {

// The keys that type a text into a field.
std::vector<int> typed(const std::string& text) {
    return std::vector<int>(text.begin(), text.end());
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> keys;
    for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

// A report of the given charts, without going through the screen.
void make_report(std::initializer_list<int> generations) {
    ASSERT_TRUE(report_ensure(session()));
    for (int g : generations) {
        ChartSetup* chart = &composed_report(session()).charts[composed_report(session()).count++];
        chart->generations = int16_t(g);
    }
}

const int ENTER = KEY_ENTER;

TEST_F(ComposeTest, ComposingAChartFieldByField) {
    std::vector<int> keys = join({
        {ENTER},      // compose a report? Y
        {'2', ENTER}, // type: Descendant
        {'N', ENTER}, // no individual now
        typed("5"),
        {ENTER},      // generations
        {'Y', ENTER}, // bloodline only
        {'3', ENTER}, // format 2: generations per page become its maximum
        typed("30"),
        {ENTER},
        {'2', ENTER}, // 8 lines per inch
        {ENTER},      // no attached cards
        {ENTER},      // no page header: the form is done
        {ENTER},      // Quit
    });
    std::string form;
    run_watching([&] { compose_report(session()); }, keys);
    ASSERT_GE(screens.size(), 1u);
    form = screens.back();
    EXPECT_NE(form.find(" Descendant Setup (Chart 1 of 1)"), std::string::npos) << form;
    EXPECT_NE(form.find(" Generations:  5    Bloodline Only (yes)"), std::string::npos) << form;
    EXPECT_NE(form.find(" Fmt: 17 char/in,8.5 in paper Gen/pg:30"), std::string::npos) << form;
    EXPECT_NE(form.find(" Line/in: 8 Att. Cards(no ) Pg Head(no )"), std::string::npos) << form;
    EXPECT_TRUE(seen("max 25 Gen/pg,17 ch/in,8.5in wide"));
    EXPECT_TRUE(seen("Compose Reports"));
    EXPECT_EQ(window_top, 0);

    ASSERT_EQ(composed_report(session()).count, 1);
    const ChartSetup& chart = composed_report(session()).charts[0];
    EXPECT_EQ(chart_type(&chart), CHART_DESCENDANT);
    EXPECT_EQ(chart.subject.number, 0);
    EXPECT_EQ(chart.generations, 5);
    EXPECT_EQ(chart_format(&chart), 2);
    EXPECT_EQ(chart.generations_per_page, 30);
    EXPECT_EQ(chart_lpi(&chart), 1);
    EXPECT_EQ(chart.flags & (CHART_BLOODLINE | CHART_ATTACH_CARDS), CHART_BLOODLINE);
    EXPECT_EQ(chart.header, nullptr);
}

TEST_F(ComposeTest, UpGoesBackAndEscEndsTheForm) {
    // Field 0 Enter, field 1 Up (Shift+Tab) back to field 0, then ESC.
    make_report({3});
    std::vector<int> keys = {'3',   ENTER,         ENTER, ENTER, // Modify, chart 1, edit? Y
                             ENTER, KEY_SHIFT_TAB,               // type kept; back from the subject question
                             '2',   KEY_ESC,                     // Descendant, ESC ends the form
                             ENTER};                             // Quit
    run_watching([] { compose_report(session()); }, keys);
    ASSERT_EQ(composed_report(session()).count, 1);
    EXPECT_EQ(chart_type(&composed_report(session()).charts[0]), CHART_DESCENDANT);
    EXPECT_EQ(composed_report(session()).charts[0].generations, 3);
}

TEST_F(ComposeTest, GenerationsPerPageLimits) {
    struct Case {
        int type;
        const char* typed;
        int expected;
        const char* message; // nullptr: none
    };
    const Case cases[] = {
        {CHART_PEDIGREE, "9", 8, "I only know how to do from 1 to 8 on a page"},
        {CHART_PEDIGREE, "0", 1, nullptr},
        {CHART_DESCENDANT, "60", 56, "I only know how to do from 1 to 56 on a page"},
        {CHART_DESCENDANT, "40", 40, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ChartSetup chart = {};
        chart_set_type(&chart, c.type);
        std::vector<int> keys = join({typed(c.typed), {ENTER}});
        if (c.message) keys.push_back(ENTER);
        int key = 0;
        run_watching(
            [&] {
                open_window(COMPOSE_WINDOW);
                key = edit_chart_field(session(), &chart, 5, 3, 37);
                close_window();
            },
            keys);
        EXPECT_EQ(key, KEY_ENTER);
        EXPECT_EQ(chart.generations_per_page, c.expected);
        EXPECT_EQ(seen(c.message ? c.message : "I only know"), c.message != nullptr);
    }
}

TEST_F(ComposeTest, DeleteAllAskedNoLeavesTheReport) {
    make_report({4, 6});
    run_watching([] { compose_report(session()); }, {'5', ENTER, ENTER, ENTER});
    EXPECT_TRUE(seen("Are you sure?"));
    ASSERT_EQ(composed_report(session()).count, 2);
    EXPECT_EQ(composed_report(session()).charts[1].generations, 6);
}

TEST_F(ComposeTest, DeleteAllThenLeavingFreesTheReport) {
    make_report({4, 6});
    run_watching([] { compose_report(session()); }, {'5', ENTER, 'Y', ENTER, 'N', ENTER});
    EXPECT_TRUE(seen("Do you wish to compose a report?"));
    EXPECT_EQ(composed_report(session()).charts, nullptr);
    EXPECT_EQ(composed_report(session()).count, 0);
}

TEST_F(ComposeTest, DeletingAChartMovesTheLaterOnesUp) {
    make_report({4, 6, 8});
    ASSERT_TRUE(chart_set_header(session(), &composed_report(session()).charts[1], "second"));
    run_watching([] { compose_report(session()); }, {'4', ENTER, ENTER, 'Y', ENTER, ENTER});
    ASSERT_EQ(composed_report(session()).count, 2);
    EXPECT_EQ(composed_report(session()).charts[0].generations, 6);
    EXPECT_STREQ(composed_report(session()).charts[0].header, "second");
    EXPECT_EQ(composed_report(session()).charts[1].generations, 8);
    EXPECT_EQ(composed_report(session()).charts[2].header, nullptr);
    EXPECT_EQ(composed_report(session()).charts[2].generations, 0);
    EXPECT_TRUE(seen("Setup (Chart 1 of 2)"));
}

TEST_F(ComposeTest, ChartNumberOutsideTheReportIsRefused) {
    make_report({4, 6});
    int number = -1;
    run_watching(
        [&] {
            open_window(COMPOSE_WINDOW);
            number = ask_chart_number(session());
            close_window();
        },
        join({{'7', ENTER}, {ENTER}, typed("2"), {ENTER}}));
    EXPECT_TRUE(seen("Must be between 1 and 2"));
    EXPECT_EQ(number, 2);

    run_watching(
        [&] {
            open_window(COMPOSE_WINDOW);
            number = ask_chart_number(session());
            close_window();
        },
        {'0', ENTER, 'N', ENTER});
    EXPECT_EQ(number, 0);
    run_watching(
        [&] {
            open_window(COMPOSE_WINDOW);
            number = ask_chart_number(session());
            close_window();
        },
        {KEY_ESC});
    EXPECT_EQ(number, 0);
}

TEST_F(ComposeTest, AFullReportRefusesOnlyAdding) {
    make_report({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    run_watching([] { compose_report(session()); }, {'2', ENTER, ENTER, '1', ENTER, ENTER, ENTER});
    EXPECT_TRUE(seen("A report holds at most 20 charts"));
    EXPECT_TRUE(seen("Setup (Chart 1 of 20)"));
    EXPECT_EQ(composed_report(session()).count, 20);
}

TEST_F(ComposeTest, HeaderEditedOnTwoLinesBecomesOneLine) {
    ChartSetup chart = {};
    ASSERT_TRUE(chart_set_header(session(), &chart, "Old"));
    // Y, then the editor: End of text, a line break, more text, ESC.
    std::vector<int> keys =
        join({{'Y', ENTER}, {KEY_END}, typed(" head"), {ENTER}, typed("second"), {KEY_ESC}});
    int key = 0;
    run_watching(
        [&] {
            open_window(COMPOSE_WINDOW);
            key = edit_chart_field(session(), &chart, 8, 4, 36);
            close_window();
        },
        keys);
    EXPECT_TRUE(seen("Enter header text (shown on two lines)"));
    EXPECT_EQ(key, KEY_ENTER);
    ASSERT_NE(chart.header, nullptr);
    EXPECT_EQ(std::string(chart.header), "Old head" + std::string(72, ' ') + "second");
    report_chart_clear(&chart);
}

TEST_F(ComposeTest, SubjectChosenThroughTheCardSearch) {
    add_card({"Smith,John"});
    ChartSetup chart = {};
    // Select? Y; the search menu: cards on the desk, Return on the first.
    int key = 0;
    run_watching(
        [&] {
            open_window(COMPOSE_WINDOW);
            key = edit_chart_field(session(), &chart, 1, 1, 6);
            close_window();
        },
        {ENTER, KEY_F2, ENTER});
    EXPECT_EQ(key, KEY_ENTER);
    EXPECT_EQ(chart.subject.number, 1);
    EXPECT_STREQ(chart.subject.name, "Smith,John");
    EXPECT_NE(session().family.current_card, nullptr);
}

} // namespace

namespace {

TEST_F(ComposeTest, PrintFullReportsScreen) {
    vconsole_clear_tones();
    // A key the screen does not know, F4 with no report (and its key), ESC.
    run_watching(
        [] {
            open_window(ScreenRect{MENU_WINDOW_LEFT, MENU_WINDOW_TOP, MENU_WINDOW_RIGHT, MENU_WINDOW_BOTTOM});
            full_reports_menu(session());
            close_window();
        },
        {KEY_F9, KEY_F4, KEY_ENTER, KEY_ESC});
    ASSERT_FALSE(screens.empty());
    const std::string& first = screens.front();
    EXPECT_NE(first.find("Print Full Reports"), std::string::npos) << first;
    EXPECT_NE(first.find("Reports are composed of the following components:"), std::string::npos) << first;
    EXPECT_NE(first.find("F2 - Load Report Configuration   F3 - Compose Report   F4 - Print"),
              std::string::npos);
    EXPECT_NE(first.find("ESC - Reports"), std::string::npos);
    EXPECT_TRUE(seen("No reports have been composed"));
    EXPECT_EQ(vconsole_tones().size(), 1u);
    EXPECT_STREQ(session().help_topic, "reports");
}

} // namespace

namespace {

// After the card search has chosen the subject, the form's own lines come
// back: the top line says what ESC does in the form and the bottom line names
// the keys of the field being edited, not the search list's.
TEST_F(ComposeTest, FormFieldsShowTheirOwnPromptLinesAfterTheSubjectIsChosen) {
    add_card({"Smith,John"});
    ASSERT_TRUE(report_ensure(session()));
    composed_report(session()).count = 1;
    composed_report(session()).charts[0].generations = 3;
    const std::vector<int> keys = {
        '3',       KEY_ENTER, KEY_ENTER, KEY_ENTER, // Modify chart 1, edit: Y
        KEY_ENTER,                                  // 0 the type as it is
        KEY_ENTER, KEY_F2,    KEY_ENTER,            // 1 select: Y, the desk's first card
        '5',       KEY_ENTER,                       // 2 generations
        'Y',       KEY_ENTER,                       // 3 bloodline
        KEY_ENTER,                                  // 4 the format
        KEY_ESC,                                    // 5 ESC ends the form
        '6',       KEY_ENTER,                       // Quit
    };
    run_watching([] { compose_report(session()); }, keys);
    ASSERT_EQ(screens.size(), keys.size());
    EXPECT_EQ(composed_report(session()).charts[0].subject.number, 1);
    EXPECT_EQ(composed_report(session()).charts[0].generations, 5);

    struct Step {
        size_t key;         // index of the key in the script
        const char* top;    // the top line's text
        const char* bottom; // the bottom line's text
    };
    const Step steps[] = {
        {0, "ESC - Reports", "F6 - Save Report   \x19 - Down   \x18 - Up   RTN - Selection"},
        {4, "ESC - Done with this chart",
         "\x19 - Down   \x18 - Up   RTN - Selection   Shift+Tab - Previous Field"},
        {5, "ESC - Done with this chart", "Y - Yes   N - No   RTN - Next Field   \x18 - Previous Field"},
        {8, "ESC - Done with this chart", "RTN - Next Field   \x18 - Previous Field"},
        {10, "ESC - Done with this chart", "Y - Yes   N - No   RTN - Next Field   \x18 - Previous Field"},
        {12, "ESC - Done with this chart",
         "\x19 - Down   \x18 - Up   RTN - Selection   Shift+Tab - Previous Field"},
        {13, "ESC - Done with this chart", "RTN - Next Field   \x18 - Previous Field"},
        {14, "ESC - Reports", "F6 - Save Report"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        const std::string& screen = screens[step.key];
        EXPECT_NE(top_row(screen).find(step.top), std::string::npos) << screen;
        EXPECT_NE(bottom_row(screen).find(shown(step.bottom)), std::string::npos) << screen;
        EXPECT_EQ(screen.find("F9 - Peek"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("ESC - Previous Menu"), std::string::npos) << screen;
    }
    // The bloodline answer typed stays on the form.
    EXPECT_NE(screens[12].find("Bloodline Only (yes)"), std::string::npos) << screens[12];
}

} // namespace

TEST_F(ComposeTest, ADroppedSessionGivesItsReportAndHeadersBack) {
    const size_t available = mem_available();
    {
        Session other;
        ASSERT_TRUE(report_ensure(other));
        ComposedReport& report = composed_report(other);
        ASSERT_TRUE(chart_set_header(other, &report.charts[report.count++], "Family of Smith"));
        ASSERT_TRUE(chart_set_given_header(other, &report.charts[0], "Family of @name@"));
        EXPECT_LT(mem_available(), available);
        // The program's own session keeps a report of its own.
        EXPECT_EQ(composed_report(session()).charts, nullptr);
    }
    EXPECT_EQ(mem_available(), available);
}
