// The scrolling card list over the desk and over card numbers, in a window of
// ten lines.
#include "search/search_fixture.h"
#include "search/search.h"
#include "form/form.h"

using namespace kinfolio;

namespace {

class PickListTest : public SearchTest {
protected:
    // The desk list in the ten-line window, choosing one card or several.
    struct Picked {
        int key = -1;
        CardSummary summary{};
        FlowResult flow;
    };
    Picked desk_list(int mode, const std::vector<int>& keys, bool until_wait = false) {
        Picked p;
        auto fn = [&] {
            open_window(TEN_LINE_WINDOW);
            int position = 0;
            p.key = pick_list(session(), mode, pick_list_desk_prev, pick_list_desk_next, 0, &position,
                              &p.summary, "Cards on Desk");
            close_window();
        };
        p.flow = until_wait ? run_until_wait(fn, keys) : run_all(fn, keys);
        return p;
    }
    Picked number_list(int start, const std::vector<int>& keys, bool until_wait = false) {
        Picked p;
        auto fn = [&] {
            open_window(TEN_LINE_WINDOW);
            int position = start - 1;
            p.key = pick_list(session(), PICK_ONE, pick_list_numbers_prev, pick_list_numbers_next, 0,
                              &position, &p.summary, "Cards by Number");
            close_window();
        };
        p.flow = until_wait ? run_until_wait(fn, keys) : run_all(fn, keys);
        return p;
    }
    static void take_onto_desk(const std::vector<int>& numbers) {
        for (int n : numbers) ASSERT_NE(desk_take(session().family, n), nullptr);
    }
};

TEST_F(PickListTest, DeskOfThreeInTenLinesStopsAtTheThird) {
    make_cards({"Adams,Ann", "Baker,Bob", "Clark,Cy"});
    take_onto_desk({2, 3, 1});

    Picked p = desk_list(PICK_ONE, {KEY_DOWN, KEY_DOWN}, true);
    EXPECT_EQ(ten_line(0), list_row("Baker,Bob", 2, "Unchanged"));
    EXPECT_EQ(ten_line(1), list_row("Clark,Cy", 3, "Unchanged"));
    EXPECT_EQ(ten_line(2), list_row("Adams,Ann", 1, "Unchanged"));
    for (int line = 3; line < 10; line++) EXPECT_EQ(ten_line(line), "") << line;
    // The highlight is on the third line: the name in the entry-field attribute.
    EXPECT_EQ(screen_attr(TEN_TOP_ROW + 2, TEN_LEFT_COL + 1), colours.entry_attr);
    EXPECT_EQ(screen_attr(TEN_TOP_ROW + 2, TEN_LEFT_COL + 36), colours.text_attr);
    EXPECT_EQ(screen_attr(TEN_TOP_ROW + 0, TEN_LEFT_COL + 1), colours.text_attr);
    EXPECT_NE(screen_row(24).find("\x19 - Down   \x18 - Up   F9 - Peek  RTN - Selection"), std::string::npos)
        << screen_row(24);
    EXPECT_NE(screen_row(0).find("ESC - Previous Menu"), std::string::npos);
    EXPECT_NE(screen_row(TEN_TOP_ROW - 1).find("Cards on Desk"), std::string::npos);
    EXPECT_EQ(tones_of(ATTENTION_TONE), 0);
    clear_screen_state();

    // Down on the third line: the tone, and the highlight stays there.
    p = desk_list(PICK_ONE, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, true);
    EXPECT_EQ(tones_of(ATTENTION_TONE), 1);
    EXPECT_EQ(screen_attr(TEN_TOP_ROW + 2, TEN_LEFT_COL + 1), colours.entry_attr);
    EXPECT_EQ(screen_attr(TEN_TOP_ROW + 1, TEN_LEFT_COL + 1), colours.text_attr);
    EXPECT_EQ(ten_line(3), "");
    clear_screen_state();

    // ... and Return then chooses the third card; Up on the first sounds the tone.
    p = desk_list(PICK_ONE, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(p.key, KEY_ENTER);
    EXPECT_EQ(p.summary.number, 1);
    EXPECT_STREQ(p.summary.name, "Adams,Ann");
    p = desk_list(PICK_ONE, {KEY_UP, KEY_SHIFT_TAB, KEY_ENTER});
    EXPECT_EQ(tones_of(ATTENTION_TONE), 2);
    EXPECT_EQ(p.summary.number, 2);
    p = desk_list(PICK_ONE, {KEY_TAB, KEY_ESC});
    EXPECT_EQ(p.key, KEY_ESC);
    EXPECT_EQ(p.summary.number, 3); // the summary holds the highlighted card
    p = desk_list(PICK_ONE, {'x', KEY_LEFT, KEY_ENTER});
    EXPECT_EQ(tones_of(ATTENTION_TONE), 2); // Left is not a key of the one-card list
    EXPECT_EQ(session().family.report_list.count, 0);
}

TEST_F(PickListTest, ALongListScrollsAtBothEnds) {
    std::vector<std::string> names;
    for (int i = 1; i <= 14; i++) names.push_back("Person,No" + std::to_string(i));
    make_cards(names);

    // Ten Downs from the top: the contents move up one line, card 11 at the bottom.
    std::vector<int> downs(10, KEY_DOWN);
    Picked p = number_list(1, downs, true);
    EXPECT_EQ(ten_line(0), list_row("Person,No2", 2, "In File"));
    EXPECT_EQ(ten_line(9), list_row("Person,No11", 11, "In File"));
    EXPECT_EQ(screen_attr(TEN_TOP_ROW + 9, TEN_LEFT_COL + 1), colours.entry_attr);
    EXPECT_EQ(tones_of(ATTENTION_TONE), 0);
    clear_screen_state();

    // Starting at card 5, Up five times: four scroll the contents down, the
    // fifth passes the top of the list.
    p = number_list(5, std::vector<int>(5, KEY_UP), true);
    EXPECT_EQ(tones_of(ATTENTION_TONE), 1);
    EXPECT_EQ(ten_line(0), list_row("Person,No1", 1, "In File"));
    EXPECT_EQ(ten_line(9), list_row("Person,No10", 10, "In File"));
    EXPECT_EQ(screen_attr(TEN_TOP_ROW, TEN_LEFT_COL + 1), colours.entry_attr);
    clear_screen_state();

    // From card 12 the list ends after three lines; Down past card 14 is refused.
    p = number_list(12, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(p.summary.number, 14);
    EXPECT_EQ(tones_of(ATTENTION_TONE), 1);
}

TEST_F(PickListTest, TheNumberListPassesOverDeletedCards) {
    make_cards({"Adams,Ann", "Baker,Bob", "Clark,Cy", "Dunn,Di", "Evans,Ed"});
    delete_card(3);
    delete_card(5);

    Picked p = number_list(3, {}, true);
    EXPECT_EQ(ten_line(0), list_row("Dunn,Di", 4, "In File"));
    EXPECT_EQ(ten_line(1), "");
    clear_screen_state();

    p = number_list(1, {}, true);
    EXPECT_EQ(ten_line(0), list_row("Adams,Ann", 1, "In File"));
    EXPECT_EQ(ten_line(1), list_row("Baker,Bob", 2, "In File"));
    EXPECT_EQ(ten_line(2), list_row("Dunn,Di", 4, "In File"));
    EXPECT_EQ(ten_line(3), "");
    clear_screen_state();

    // Starting on the deleted highest number runs off the end at once: the
    // list steps back onto the last card there is.
    p = number_list(5, {}, true);
    EXPECT_EQ(ten_line(0), list_row("Dunn,Di", 4, "In File"));
    EXPECT_EQ(ten_line(1), "");
    clear_screen_state();
    p = number_list(5, {KEY_DOWN, KEY_UP, KEY_ENTER});
    EXPECT_EQ(tones_of(ATTENTION_TONE), 1);
    EXPECT_EQ(p.summary.number, 2);
}

TEST_F(PickListTest, AListWithoutAnyCardSoundsTheToneAndKeepsTheSummary) {
    make_cards({"Adams,Ann", "Baker,Bob"});
    delete_card(1);
    delete_card(2);
    Picked p;
    p.summary.number = 9;
    run_all(
        [&] {
            open_window(TEN_LINE_WINDOW);
            int position = 0;
            p.key = pick_list(session(), PICK_ONE, pick_list_numbers_prev, pick_list_numbers_next, 0,
                              &position, &p.summary, "Cards by Number");
            close_window();
        },
        {});
    EXPECT_EQ(p.key, KEY_ESC);
    EXPECT_EQ(p.summary.number, 9);
    EXPECT_EQ(tones_of(ATTENTION_TONE), 1);
}

TEST_F(PickListTest, SeveralCardsMarkTheReportList) {
    make_cards({"Adams,Ann", "Baker,Bob", "Clark,Cy"});
    take_onto_desk({1, 2, 3});
    report_list_add(session().family, 3);

    // Right adds, Right again changes nothing, Left on a card not in the list
    // changes nothing, Left on one in it removes it.
    Picked p = desk_list(PICK_SEVERAL, {KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_DOWN, KEY_LEFT, KEY_UP,
                                        KEY_UP, KEY_ENTER});
    EXPECT_EQ(p.key, KEY_ENTER);
    EXPECT_EQ(p.summary.number, 1);
    EXPECT_EQ(session().family.report_list.count, 1);
    EXPECT_EQ(report_list_find(session().family.report_list, 1), 1);
    EXPECT_EQ(tones_of(ATTENTION_TONE), 0);

    report_list_add(session().family, 3);
    p = desk_list(PICK_SEVERAL, {KEY_DOWN}, true);
    EXPECT_EQ(screen_text(TEN_TOP_ROW + 0, TEN_LEFT_COL + 1, 12), "->Adams,Ann ");
    EXPECT_EQ(screen_text(TEN_TOP_ROW + 1, TEN_LEFT_COL + 1, 12), "  Baker,Bob ");
    EXPECT_EQ(screen_text(TEN_TOP_ROW + 2, TEN_LEFT_COL + 1, 12), "->Clark,Cy  ");
    // In this list the number column of the highlighted line is column 38.
    EXPECT_EQ(screen_text(TEN_TOP_ROW + 1, TEN_LEFT_COL + 38, 14), "2      Unchang");
    EXPECT_EQ(screen_attr(TEN_TOP_ROW + 1, TEN_LEFT_COL + 3), colours.entry_attr);
    EXPECT_EQ(screen_attr(TEN_TOP_ROW + 1, TEN_LEFT_COL + 1), colours.text_attr);
    EXPECT_NE(
        screen_row(24).find("\x19 Down   \x18 Up   \x1a Select   \x1b De-select  F9 - Peek  RTN Finished"),
        std::string::npos);
}

TEST_F(PickListTest, AFullReportListKeepsTheListAndTheHighlight) {
    make_cards({"Adams,Ann", "Baker,Bob"});
    take_onto_desk({1, 2});
    for (int n = 100; n < 100 + REPORT_LIST_LIMIT; n++) report_list_add(session().family, n);
    // The message box takes one key; the list then goes on.
    Picked p = desk_list(PICK_SEVERAL, {KEY_DOWN, KEY_RIGHT, KEY_ESC, KEY_ENTER});
    EXPECT_EQ(p.key, KEY_ENTER);
    EXPECT_EQ(p.summary.number, 2);
    EXPECT_EQ(session().family.report_list.count, REPORT_LIST_LIMIT);
    EXPECT_EQ(report_list_find(session().family.report_list, 2), 0);
}

TEST_F(PickListTest, F9PeeksAtTheHighlightedCard) {
    make_cards({"Adams,Ann", "Baker,Bob"});
    take_onto_desk({1, 2});
    Picked p = desk_list(PICK_ONE, {KEY_DOWN, KEY_F9}, true);
    EXPECT_NE(screen_row(0).find("PEEK at Card: Baker,Bob"), std::string::npos) << p.flow.screen;
    clear_screen_state();
    // After the peek the list is as it was.
    p = desk_list(PICK_ONE, {KEY_DOWN, KEY_F9, ' '}, true);
    EXPECT_EQ(ten_line(1), list_row("Baker,Bob", 2, "Unchanged"));
    EXPECT_EQ(screen_attr(TEN_TOP_ROW + 1, TEN_LEFT_COL + 1), colours.entry_attr);
}

TEST_F(PickListTest, ACardWithoutNamesIsListedByItsNumber) {
    make_cards({"Adams,Ann"});
    int blank = make_card({});
    make_cards({"Clark,Cy"});
    ASSERT_EQ(blank, 2);
    Picked p = number_list(1, {}, true);
    EXPECT_EQ(ten_line(1), list_row("", 2, "In File"));
    EXPECT_EQ(ten_line(2), list_row("Clark,Cy", 3, "In File"));
    clear_screen_state();
    p = number_list(1, {KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(p.summary.number, 2);
    EXPECT_STREQ(p.summary.name, "");
}

} // namespace
