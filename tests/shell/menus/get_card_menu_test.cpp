// The Get Card menu: the search menu chooses a card, the card form shows it in
// the "CARD" tab window, and the search menu comes back with it preselected.

#include <string>
#include <vector>

#include "form/form.h"
#include "menus_fixture.h"

using namespace kinfolio;

namespace {

class GetCardMenuTest : public MenusTest {};

// The search menu: F4 by number, the number, Return, Return on the first card
// listed.
std::vector<int> choose_by_number(char digit) {
    return {KEY_F4, digit, KEY_ENTER, KEY_ENTER};
}

TEST_F(GetCardMenuTest, TheChosenCardIsShownPinnedAndOfferedAgainAfterEditing) {
    family_on_desk("FAMILY", {"Smith,Anna ", "Smith,John "});
    desk_clear(session().family);

    // Stopped in the card form: the card's name on the tab, the image below,
    // the card pinned and current.
    FlowResult r = run_flow([] { get_card_menu(session()); }, choose_by_number('2'));
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_STREQ(top_line_text, "ESC - Search Menu");
    ASSERT_NE(session().family.current_card, nullptr);
    EXPECT_EQ(card_number(&session().family.current_card->card), 2);
    EXPECT_EQ(session().family.current_card->pin_count, 1);
    EXPECT_EQ(screen_text(2, 1, 12), " Smith,John ") << r.screen; // the tab
    EXPECT_EQ(screen_find_row("CARD"), -1) << r.screen;
    EXPECT_EQ(screen_text(4, 1, 14), "Card 0002 Sex:") << r.screen; // image line 1
    EXPECT_EQ(screen_text(3, 1, 11), "aka: (none)") << r.screen;    // image line 0
    while (window_top > 0) close_window();
    desk_clear(session().family);

    // ESC in the form: the search menu again, with card 2 as its chosen card.
    std::vector<int> keys = choose_by_number('2');
    keys.push_back(KEY_ESC);
    r = run_flow([] { get_card_menu(session()); }, keys);
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_STREQ(top_line_text, "ESC - No Selection") << r.screen;
    EXPECT_NE(screen_find_row("F2 - See cards on desk"), -1) << r.screen;
    EXPECT_NE(screen_find_row(" Smith,John                       2      Unchanged"), -1) << r.screen;
    DeskEntry* john = desk_find(session().family, 2);
    ASSERT_NE(john, nullptr);
    EXPECT_EQ(john->pin_count, 0);
    while (window_top > 0) close_window();
    desk_clear(session().family);

    // ESC in the search menu ends Get Card: the tab window closes.
    keys.push_back(KEY_ESC);
    int result = -1;
    r = run_flow([&] { result = get_card_menu(session()); }, keys);
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window_top, 0);
    EXPECT_EQ(session().family.current_card, nullptr);
    ASSERT_NE(desk_find(session().family, 2), nullptr);
    EXPECT_EQ(desk_find(session().family, 2)->pin_count, 0);
}

TEST_F(GetCardMenuTest, TabWindowIsTitledCardUntilACardIsChosen) {
    family_on_desk("FAMILY", {"Smith,Anna "});
    FlowResult r = run_flow([] { get_card_menu(session()); }, {});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_NE(screen_find_row("CARD"), -1) << r.screen;
    EXPECT_EQ(window_top, 2); // the tab window and the search window over it
    EXPECT_EQ(session().family.current_card, nullptr);
}

// Without an open pair Get Card offers the picker; giving up there ends Get
// Card and the menu stays.
TEST_F(GetCardMenuTest, GivingUpAtTheFilePickerReturnsToTheMainMenu) {
    family_on_desk("FAMILY", {"Smith,Anna "});
    FlowResult closed = run_flow([] { close_data_file_pair(session().family); }, {});
    ASSERT_FALSE(closed.keys_ran_out) << closed.screen;
    ASSERT_FALSE(session().family.pair_is_open);

    FlowResult r = run_flow([] { main_loop(session()); }, {KEY_F2});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_NE(screen_find_row("KINFOLIO Data Files"), -1) << r.screen;
    while (window_top > 0) close_window();

    r = run_flow([] { main_loop(session()); }, {KEY_F2, KEY_ESC});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(window_top, 0);
    EXPECT_STREQ(top_line_text, MAIN_TOP_LINE);
    EXPECT_FALSE(session().family.pair_is_open);
}

} // namespace
