// The two index keys of a name: the name as stored and the given names first.

#include "storage_fixture.h"

#include "cards/card_fixture.h"

using namespace kinfolio;

namespace {

TEST(GivenFirst, PutsTheGivenNamesFirstWithinTwentyNineCharacters) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Smith,John Paul", "John Paul Smith"},
        {"Smith,John ", "John  Smith"},
        {"Smith,John Paul ", "John Paul  Smith"},
        {"Smith,", " Smith"},
        // The surname is shortened first.
        {"Abernathy-Montgomery,Elizabeth Victoria ", "Elizabeth Victoria  Abernathy"},
        {"Jones,abcdefghijklmnopqrstuvwxyzAB", "abcdefghijklmnopqrstuvwxyzAB "},
        {"Jones,abcdefghijklmnopqrstuvwxyzABCDEF", "abcdefghijklmnopqrstuvwxyzABC"},
        {"Jones,abcdefghijklmnopqrstuvwxyzA", "abcdefghijklmnopqrstuvwxyzA J"},
        // Only the first comma divides.
        {"Smith,Jr,John ", "Jr,John  Smith"},
        {"Madonna", "Madonna"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char buffer[GIVEN_FIRST_MAX + 1];
        memset(buffer, 'x', sizeof buffer);
        given_first(c.name, buffer);
        EXPECT_STREQ(buffer, c.expected) << c.name;
        EXPECT_LE(strlen(buffer), 29u) << c.name;
    }
}

class NameKeysTest : public StorageTest {};

TEST_F(NameKeysTest, ANameIsKeptUnderBothKeysAndRemovedFromBoth) {
    add_name_keys(ix, "Smith,John Paul ", 4);
    add_name_keys(ix, "Brown,Ann ", 9);
    EXPECT_EQ(walk_forward(0), (std::vector<Walked>{{"Brown,Ann ", 9}, {"Smith,John Paul ", 4}}));
    EXPECT_EQ(walk_forward(1), (std::vector<Walked>{{"Ann  Brown", 9}, {"John Paul  Smith", 4}}));
    remove_name_keys(ix, "Smith,John Paul ", 4);
    EXPECT_EQ(walk_forward(0), (std::vector<Walked>{{"Brown,Ann ", 9}}));
    EXPECT_EQ(walk_forward(1), (std::vector<Walked>{{"Ann  Brown", 9}}));
    // Removing a name that is not there changes nothing and shows nothing.
    remove_name_keys(ix, "Smith,John Paul ", 4);
    EXPECT_EQ(walk_forward(0).size(), 1u);
}

TEST_F(NameKeysTest, EveryNameOfACardGetsItsKeys) {
    HandCard hand;
    hand.names({"Smith,Mary ", "Jones,Mary Ann", "Smith,Polly "});
    add_card_name_keys(ix, &hand.card, 12);
    EXPECT_EQ(walk_forward(0),
              (std::vector<Walked>{{"Jones,Mary Ann", 12}, {"Smith,Mary ", 12}, {"Smith,Polly ", 12}}));
    EXPECT_EQ(walk_forward(1),
              (std::vector<Walked>{{"Mary  Smith", 12}, {"Mary Ann Jones", 12}, {"Polly  Smith", 12}}));
    remove_card_name_keys(ix, &hand.card, 12);
    EXPECT_EQ(walk_forward(0).size(), 0u);
    EXPECT_EQ(walk_forward(1).size(), 0u);
    EXPECT_TRUE(tree_sound());
}

TEST_F(NameKeysTest, EachFailedInsertIsCountedAndTheEngineSaysWhy) {
    db_close(ix, 1);
    // The engine's notice for each of the two keys; " INDEX FULL" is the
    // caller's to show, once for each failure counted.
    int failed = -1;
    std::vector<std::string> screens;
    FlowResult r = run_flow_watching([&] { failed = add_name_keys(ix, "Smith,John ", 3); },
                                     {KEY_ESC, KEY_ESC}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(failed, 2);
    EXPECT_TRUE(any_screen_shows(screens, "Data base error - ")) << r.screen;
    EXPECT_FALSE(any_screen_shows(screens, "INDEX FULL")) << r.screen;
}

} // namespace
