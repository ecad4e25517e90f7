// Naming a card through the search menu: by number, by full name, by first
// name and from the desk, in choosing mode and in report mode.
#include "search/search_fixture.h"
#include "search/search.h"
#include "form/form.h"

using namespace kinfolio;

namespace {

// The window of the search menu in choosing mode: rows 10..21, from column 23.
constexpr int MENU_TOP_ROW = 10;
constexpr int MENU_LEFT_COL = 23;
std::string menu_line(int line) {
    return window_line(MENU_TOP_ROW, MENU_LEFT_COL, line, 53);
}

class SearchMenuTest : public SearchTest {
protected:
    struct Picked {
        DeskEntry* entry = nullptr;
        FlowResult flow;
    };
    // pick_card with the keys, to its end, or (until_wait) to the wait after them.
    static Picked pick(int report_mode, const std::vector<int>& keys, bool until_wait = false,
                       DeskEntry* current = nullptr) {
        Picked p;
        auto fn = [&] { p.entry = pick_card(session(), report_mode, current); };
        p.flow = until_wait ? run_until_wait(fn, keys) : run_all(fn, keys);
        return p;
    }
    // A family with a second name on one card: the keys in order are
    // Brown,Carl  Jones,Anna  Smith,Anna  Smith,John  Smith,Mary  Taylor,Mary.
    static void make_family() {
        make_cards({"Smith,John", "Brown,Carl", "Smith,Anna", "Jones,Anna"});
        make_card({"Taylor,Mary", "Smith,Mary"});
    }
};

TEST_F(SearchMenuTest, TheMenuShowsItsChoices) {
    make_cards({"Adams,Ann"});
    pick(0, {}, true);
    for (int line = 0; line < 3; line++) EXPECT_EQ(menu_line(line), "") << line;
    EXPECT_EQ(menu_line(3), "F2 - See cards on desk");
    EXPECT_EQ(menu_line(4), "F3 - Create a new card");
    EXPECT_EQ(menu_line(5), "F4 - Search for card by number");
    EXPECT_EQ(menu_line(6), "F5 - Search by full name");
    EXPECT_EQ(menu_line(7), "F6 - Search by first name");
    EXPECT_EQ(menu_line(8), "F7 - Search by ancestors");
    EXPECT_EQ(menu_line(9), "F8 - Search by descendents");
    EXPECT_NE(screen_row(0).find("ESC - No Selection"), std::string::npos);
    EXPECT_STREQ(session().help_topic, "search menu");
    clear_screen_state();

    // In report mode the window is larger (rows 6..21 from column 19) and F3
    // erases the list.
    pick(1, {}, true);
    EXPECT_EQ(window_line(6, 19, 4), "F3 - Erase List");
    EXPECT_EQ(window_line(6, 19, 9), "F8 - Search by descendents");
}

TEST_F(SearchMenuTest, TheCardNumberTypedStartsTheNumberList) {
    make_cards({"Adams,Ann", "Baker,Bob", "Clark,Cy", "Dunn,Di", "Evans,Ed"});
    pick(0, {KEY_F4}, true);
    EXPECT_EQ(menu_line(1), "Select card number");
    clear_screen_state();

    struct Case {
        const char* text;
        int first;
    } cases[] = {{"", 1}, {"0", 1}, {"3", 3}, {"99", 5}, {"-2", 5}, {"  +4x", 4}, {"x7", 1}, {"999999", 5}};
    const char* names[] = {"", "Adams,Ann", "Baker,Bob", "Clark,Cy", "Dunn,Di", "Evans,Ed"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.text + "\"");
        pick(0, std::vector<int>{KEY_F4} + typed(c.text) + std::vector<int>{KEY_ENTER}, true);
        EXPECT_EQ(menu_line(0), list_row(names[c.first], c.first, "In File"));
        EXPECT_NE(screen_row(MENU_TOP_ROW - 1).find("Cards by Number"), std::string::npos);
        clear_screen_state();
    }
}

TEST_F(SearchMenuTest, ReturnTakesTheChosenCardOntoTheDesk) {
    make_cards({"Adams,Ann", "Baker,Bob", "Clark,Cy"});
    Picked p =
        pick(0, std::vector<int>{KEY_F4} + typed("2") + std::vector<int>{KEY_ENTER, KEY_DOWN, KEY_ENTER});
    ASSERT_NE(p.entry, nullptr);
    EXPECT_EQ(card_number(&p.entry->card), 3);
    EXPECT_EQ(session().family.desk_count, 1);
    EXPECT_EQ(desk_find(session().family, 3), p.entry);
    EXPECT_EQ(p.entry->status, CARD_UNCHANGED);
    EXPECT_EQ(window_top, 0);

    // Return at the menu with the card given as current.
    p = pick(0, {KEY_ENTER}, false, desk_find(session().family, 3));
    EXPECT_EQ(p.entry, desk_find(session().family, 3));
    EXPECT_EQ(session().family.desk_count, 1);
}

TEST_F(SearchMenuTest, EscapeGivesNoCardEvenWhenOneWasHighlighted) {
    make_cards({"Adams,Ann", "Baker,Bob", "Clark,Cy"});
    std::vector<int> to_menu = std::vector<int>{KEY_F4} + typed("2") + std::vector<int>{KEY_ENTER, KEY_ESC};
    // Back at the menu, the highlighted card is the one chosen so far.
    pick(0, to_menu, true);
    EXPECT_EQ(menu_line(1), " Baker,Bob                        2      In File");
    EXPECT_EQ(menu_line(3), "F2 - See cards on desk");
    clear_screen_state();

    Picked p = pick(0, to_menu + std::vector<int>{KEY_ESC});
    EXPECT_EQ(p.entry, nullptr);
    EXPECT_EQ(session().family.desk_count, 0);
    EXPECT_EQ(window_top, 0);
}

TEST_F(SearchMenuTest, TheCurrentCardIsShownFirst) {
    make_cards({"Adams,Ann", "Baker,Bob"});
    DeskEntry* current = nullptr;
    run_all([&] { current = desk_take(session().family, 2); }, {});
    ASSERT_NE(current, nullptr);
    pick(0, {}, true, current);
    EXPECT_EQ(menu_line(1), " Baker,Bob                        2      Unchanged");
}

TEST_F(SearchMenuTest, TheDeskListAndAnEmptyDesk) {
    make_cards({"Adams,Ann", "Baker,Bob"});
    pick(0, {KEY_F2}, true);
    EXPECT_EQ(menu_line(0), " No cards are on the desk");
    EXPECT_EQ(menu_line(1), " PRESS ANY KEY");
    clear_screen_state();
    Picked p = pick(0, {KEY_F2, ' ', KEY_ESC});
    EXPECT_EQ(p.entry, nullptr);

    run_all(
        [] {
            ASSERT_NE(desk_take(session().family, 2), nullptr);
            ASSERT_NE(desk_take(session().family, 1), nullptr);
        },
        {});
    pick(0, {KEY_F2}, true);
    EXPECT_EQ(menu_line(0), list_row("Baker,Bob", 2, "Unchanged"));
    EXPECT_EQ(menu_line(1), list_row("Adams,Ann", 1, "Unchanged"));
    EXPECT_NE(screen_row(MENU_TOP_ROW - 1).find("Cards on Desk"), std::string::npos);
    clear_screen_state();
    p = pick(0, {KEY_F2, KEY_DOWN, KEY_ENTER});
    ASSERT_NE(p.entry, nullptr);
    EXPECT_EQ(card_number(&p.entry->card), 1);
}

TEST_F(SearchMenuTest, KeysNotInTheMenuSoundTheToneAndKeepItOpen) {
    make_cards({"Adams,Ann"});
    Picked p = pick(0, {'q', KEY_PGDN}, true);
    EXPECT_EQ(tones_of(ATTENTION_TONE), 2);
    EXPECT_EQ(menu_line(3), "F2 - See cards on desk");
    clear_screen_state();
    p = pick(0, {'q', KEY_ESC});
    EXPECT_EQ(p.entry, nullptr);
}

TEST_F(SearchMenuTest, ReportModeFillsAndErasesTheReportList) {
    make_cards({"Adams,Ann", "Baker,Bob", "Clark,Cy"});
    Picked p = pick(1, std::vector<int>{KEY_F4} + typed("1") +
                           std::vector<int>{KEY_ENTER, KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_RIGHT, KEY_ENTER});
    EXPECT_EQ(p.entry, nullptr);
    ASSERT_EQ(session().family.report_list.count, 2);
    EXPECT_EQ(session().family.report_list.numbers[0], 1);
    EXPECT_EQ(session().family.report_list.numbers[1], 3);
    EXPECT_EQ(session().family.desk_count, 0);

    // F3 empties the list and the menu stays open.
    pick(1, {KEY_F3}, true);
    EXPECT_EQ(window_line(6, 19, 1), " Report List Cleared");
    EXPECT_EQ(window_line(6, 19, 2), " PRESS ANY KEY");
    clear_screen_state();
    EXPECT_EQ(session().family.report_list.count, 0);
    report_list_add(session().family, 2);
    pick(1, {KEY_F3, ' '}, true);
    EXPECT_EQ(session().family.report_list.count, 0);
    EXPECT_EQ(window_line(6, 19, 4), "F3 - Erase List");
}

TEST_F(SearchMenuTest, AnEmptyFileIsToldAndTheMenuStays) {
    for (int key : {KEY_F4, KEY_F5, KEY_F6}) {
        pick(0, {key}, true);
        EXPECT_EQ(menu_line(1), "    File is Empty.");
        EXPECT_EQ(tones_of(ATTENTION_TONE), 1);
        clear_screen_state();
    }
    Picked p = pick(0, {KEY_F4, ' ', KEY_F5, ' ', KEY_ENTER});
    EXPECT_EQ(p.entry, nullptr);
}

TEST_F(SearchMenuTest, NoCardWhenNoDataFileIsOpened) {
    make_cards({"Adams,Ann"});
    // As if no pair had been chosen yet: the picker comes up, and ESC there
    // gives up without showing the menu.
    session().family.pair_is_open = false;
    char saved_name[sizeof session().family.data_file_name];
    memcpy(saved_name, session().family.data_file_name, sizeof saved_name);
    session().family.data_file_name[0] = 0;
    Picked p = pick(0, {KEY_ESC});
    EXPECT_EQ(p.entry, nullptr);
    EXPECT_EQ(p.flow.screen.find("F2 - See cards on desk"), std::string::npos) << p.flow.screen;
    memcpy(session().family.data_file_name, saved_name, sizeof saved_name);
    session().family.pair_is_open = true;
}

// The first list line of a name search typed after F5 (full) or F6 (first).
struct NameCase {
    int key;
    const char* text;
    const char* first_line_name;
    int first_line_number;
    const char* second_line_name; // nullptr: none
};

// Accents need not be typed: the names under every form of the initial that
// read as the text typed without accents are listed together, in the order
// of their letters without accents. Without such a name the ordinary list
// serves, from the first key not less.
TEST_F(SearchMenuTest, BaseLettersTypedFindTheNamesWithAccentedInitials) {
    make_cards({"Angstrom,Carl", "\x8Fngstr\x94m,Anna", "\x8F" "berg,Eva", "\x90" "clair,Jean", "Anders,Bo",
                "Berg,Ola"});
    const NameCase cases[] = {
        {KEY_F5, "Angstrom", "\x8Fngstr\x94m,Anna", 2, "Angstrom,Carl"},
        {KEY_F5, "aberg", "\x8F" "berg,Eva", 3, nullptr},
        {KEY_F5, "Eclair,J", "\x90" "clair,Jean", 4, nullptr},
        {KEY_F5, "Anders", "Anders,Bo", 5, "Angstrom,Carl"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.text);
        pick(0, std::vector<int>{c.key} + typed(c.text) + std::vector<int>{KEY_ENTER}, true);
        EXPECT_EQ(menu_line(0), list_row(c.first_line_name, c.first_line_number, "In File"));
        if (c.second_line_name) {
            std::string name = std::string(" ") + c.second_line_name + " ";
            EXPECT_EQ(menu_line(1).substr(0, name.size()), name);
        } else {
            EXPECT_EQ(menu_line(1).find_first_not_of(' '), std::string::npos) << menu_line(1);
        }
        clear_screen_state();
    }
}

TEST_F(SearchMenuTest, NameSearchesListFromTheFirstKeyNotLess) {
    make_family();
    const NameCase cases[] = {
        {KEY_F5, "Smith", "Smith,Anna", 3, "Smith,John"},
        {KEY_F5, "smith,JOHN", "Smith,John", 1, "Smith,Mary"},  // letter case not counted
        {KEY_F5, "Brown,Carl", "Brown,Carl", 2, "Jones,Anna"},  // an exact match that is the first key
        {KEY_F5, "Smith,Mary", "Smith,Mary", 5, "Taylor,Mary"}, // a second name of a card
        {KEY_F6, "Anna Smith", "Anna Smith", 3, "Carl Brown"},
        {KEY_F6, "Mary", "Mary Smith", 5, "Mary Taylor"},
        {KEY_F6, "", "Anna Jones", 4, "Anna Smith"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.text);
        pick(0, std::vector<int>{c.key} + typed(c.text) + std::vector<int>{KEY_ENTER}, true);
        EXPECT_EQ(menu_line(0), list_row(c.first_line_name, c.first_line_number, "In File"));
        if (c.second_line_name) {
            std::string name = std::string(" ") + c.second_line_name + " ";
            EXPECT_EQ(menu_line(1).substr(0, name.size()), name);
        }
        clear_screen_state();
    }

    // The title names the search and the text as typed.
    pick(0, std::vector<int>{KEY_F6} + typed("Anna") + std::vector<int>{KEY_ENTER}, true);
    EXPECT_NE(screen_row(MENU_TOP_ROW - 1).find("Card by first name: \"Anna\""), std::string::npos)
        << screen_row(MENU_TOP_ROW - 1);
    clear_screen_state();
    pick(0, {KEY_F5}, true);
    EXPECT_NE(screen_row(MENU_TOP_ROW - 1).find("Search for full name"), std::string::npos);
    EXPECT_EQ(menu_line(2), "Name to look for:");
    EXPECT_NE(screen_row(0).find("ESC - No Search"), std::string::npos);
    clear_screen_state();

    // The whole list for "Smith", and the card chosen from a first-name list.
    pick(0, std::vector<int>{KEY_F5} + typed("Smith") + std::vector<int>{KEY_ENTER}, true);
    EXPECT_EQ(menu_line(2), list_row("Smith,Mary", 5, "In File"));
    EXPECT_EQ(menu_line(3), list_row("Taylor,Mary", 5, "In File"));
    EXPECT_EQ(menu_line(4), "");
    clear_screen_state();
    Picked p =
        pick(0, std::vector<int>{KEY_F6} + typed("Anna Smith") + std::vector<int>{KEY_ENTER, KEY_ENTER});
    ASSERT_NE(p.entry, nullptr);
    EXPECT_EQ(card_number(&p.entry->card), 3);
    // Up from the first line of a list that starts inside the index shows the
    // key before it.
    p = pick(0, std::vector<int>{KEY_F5} + typed("Smith") + std::vector<int>{KEY_ENTER, KEY_UP, KEY_ENTER});
    ASSERT_NE(p.entry, nullptr);
    EXPECT_EQ(card_number(&p.entry->card), 4);
}

TEST_F(SearchMenuTest, OddSearchTextsGiveAListAndNoFault) {
    make_family();
    make_card({"M\x81ller,Hans"});
    make_card({"\x8e"
               "berg,Ole"});
    const NameCase cases[] = {
        {KEY_F5, "Abcdefghijklmnopqrstuvwxyzabcd", "Brown,Carl", 2, "Jones,Anna"},    // 30 characters
        {KEY_F5, "Abcdefghijklmnopqrstuvwxyzabcdefg", "Brown,Carl", 2, "Jones,Anna"}, // more than fit
        {KEY_F5, "     ", "Brown,Carl", 2, "Jones,Anna"},                             // only blanks
        {KEY_F5, "Smith,", "Smith,Anna", 3, "Smith,John"}, // a comma and nothing after it
        {KEY_F5, "Smith,   ", "Smith,Anna", 3, "Smith,John"},
        {KEY_F5, "Smith,   Mary", "Smith,Mary", 5, "Taylor,Mary"},
        {KEY_F5, "M", "M\x81ller,Hans", 6, "Smith,Anna"}, // a name with a character above 127
        {KEY_F5, "Zzz",
         "\x8e"
         "berg,Ole",
         7, nullptr}, // beyond every key: the last one
        {KEY_F6, ",", "Anna Jones", 4, "Anna Smith"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.text);
        pick(0, std::vector<int>{c.key} + typed(c.text) + std::vector<int>{KEY_ENTER}, true);
        EXPECT_EQ(menu_line(0), list_row(c.first_line_name, c.first_line_number, "In File"));
        if (c.second_line_name) {
            EXPECT_EQ(menu_line(1).substr(0, 11), (std::string(" ") + c.second_line_name).substr(0, 11));
        } else {
            EXPECT_EQ(menu_line(1), "");
        }
        clear_screen_state();
    }
    // The title of a 30-character search stays on the window's border row.
    pick(0, std::vector<int>{KEY_F5} + typed("Abcdefghijklmnopqrstuvwxyzabcd") + std::vector<int>{KEY_ENTER},
         true);
    EXPECT_EQ(screen_text(MENU_TOP_ROW - 1, MENU_LEFT_COL + 1, 51),
              "Card by full name: \"Abcdefghijklmnopqrstuvwxyzabcd\"");
    EXPECT_EQ(screen_text(MENU_TOP_ROW - 1, 77, 3), "   ");
}

TEST_F(SearchMenuTest, KeysOfCardsThatAreGoneArePassedOver) {
    make_family();
    // Card 3 deleted: its keys go with it. A key left behind for card 1 (as
    // after a crash) and one for a number beyond the file are passed over.
    delete_card(3);
    add_name_keys(session().family.key_index, "Smith,Bert", 3);
    add_name_keys(session().family.key_index, "Smith,Carl", 40);
    pick(0, std::vector<int>{KEY_F5} + typed("Smith") + std::vector<int>{KEY_ENTER}, true);
    EXPECT_EQ(menu_line(0), list_row("Smith,John", 1, "In File"));
    EXPECT_EQ(menu_line(1), list_row("Smith,Mary", 5, "In File"));
}

TEST_F(SearchMenuTest, AnIndexWithoutAListedCardSoundsTheToneAndShowsTheMenu) {
    make_cards({"Adams,Ann", "Baker,Bob"});
    delete_card(1);
    add_name_keys(session().family.key_index, "Baker,Bob", 1); // left behind for the deleted card
    delete_card(2);
    for (int key : {KEY_F5, KEY_F6}) {
        pick(0, std::vector<int>{key} + typed("B") + std::vector<int>{KEY_ENTER}, true);
        EXPECT_EQ(tones_of(ATTENTION_TONE), 1);
        EXPECT_EQ(menu_line(3), "F2 - See cards on desk");
        EXPECT_EQ(menu_line(1), "");
        clear_screen_state();
    }
}

TEST(SearchText, BlanksAfterTheFirstCommaGoAndTheTextIsCut) {
    struct Case {
        const char* typed;
        const char* sought;
    } cases[] = {
        {"Smith,  John", "Smith,John"},
        {"Smith, ", "Smith,"},
        {"Smith", "Smith"},
        {"Smith ,  Ann, B", "Smith ,Ann, B"},
        {" , x", " ,x"},
        {"", ""},
        {"Abcdefghijklmnopqrstuvwxyzabcdef", "Abcdefghijklmnopqrstuvwxyzabcd"},
    };
    for (const Case& c : cases) {
        char out[SEARCH_TEXT_LIMIT + 1];
        search_text_from(c.typed, out);
        EXPECT_STREQ(out, c.sought) << c.typed;
    }
}

} // namespace

namespace {

TEST_F(SearchMenuTest, AFullDeskGivesTheDeskMessageAndNoCard) {
    std::vector<std::string> names;
    for (int i = 1; i <= DESK_LIMIT + 1; i++) names.push_back("Person,No" + std::to_string(i));
    make_cards(names);
    run_all(
        [] {
            for (int n = 1; n <= DESK_LIMIT; n++) ASSERT_NE(desk_take(session().family, n), nullptr);
        },
        {});
    std::vector<int> keys = std::vector<int>{KEY_F4} + typed("101") + std::vector<int>{KEY_ENTER, KEY_ENTER};
    Picked p = pick(0, keys, true);
    EXPECT_TRUE(screen_contains("DESK FULL - 100 Cards on Desk. Please put some away.")) << p.flow.screen;
    clear_screen_state();
    p = pick(0, keys + std::vector<int>{' '});
    EXPECT_EQ(p.entry, nullptr);
    EXPECT_EQ(session().family.desk_count, DESK_LIMIT);
    EXPECT_EQ(desk_find(session().family, 101), nullptr);
}

} // namespace

namespace {

class SearchCreate : public SearchMenuTest {};

// F3 in choosing mode runs "Create a new card": the finished card is the one
// chosen; giving up on it shows the menu again and chooses nothing.
TEST_F(SearchCreate, F3CreatesTheCardThatIsChosen) {
    make_cards({"Adams,Ann"});
    std::vector<int> keys = {KEY_F3};
    keys = keys + typed("Smith,Ann") + std::vector<int>{KEY_ENTER, KEY_ENTER};
    // Given up at "Sex: ": the number goes back and the menu shows again.
    std::vector<std::string> screens;
    Picked p;
    p.flow = run_flow_watching([&] { p.entry = pick_card(session(), 0, nullptr); },
                               keys + std::vector<int>{KEY_ESC, KEY_ESC}, &screens);
    ASSERT_GT(screens.size(), keys.size());
    EXPECT_NE(screens[keys.size()].find("Sex: "), std::string::npos) << screens[keys.size()];
    EXPECT_EQ(p.entry, nullptr);
    EXPECT_FALSE(p.flow.keys_ran_out) << p.flow.screen;
    clear_screen_state();

    p = pick(0, keys + typed("F") + std::vector<int>{KEY_ENTER} + typed("3 mar 1850") +
                    std::vector<int>{KEY_ENTER, KEY_ENTER, 'N', KEY_ENTER} + typed("Boston") +
                    std::vector<int>{KEY_ENTER});
    ASSERT_NE(p.entry, nullptr) << p.flow.screen;
    EXPECT_STREQ(card_name(&p.entry->card, 0), "Smith,Ann ");
    EXPECT_EQ(card_sex(&p.entry->card), SEX_FEMALE);
    EXPECT_EQ(card_birth_date(&p.entry->card) >> 20, 1850u);
}

} // namespace
