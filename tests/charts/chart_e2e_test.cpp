// The chart screen as a user meets it: a family filed by an earlier run, the
// program started on it in a real terminal, a card chosen through Get Card,
// and the search menu's F7 and F8 showing its trees.
#include "charts_fixture.h"

#include "support/e2e_keys.h"
#include "form/form.h"

#include <cstdlib>

using namespace kinfolio;

// The terminal and the program it runs are found along the PATH the test
// started with.
class ChartE2eTest : public ChartsTest {
public:
    void SetUp() override {
        ChartsTest::SetUp();
        setenv("PATH", found_place().path.c_str(), 1);
    }
};

TEST_F(ChartE2eTest, SearchMenuShowsTheTreesOfTheChosenCardAndTakesThePersonPicked) {
    int s = person("Smith,Sam", 1900);
    int f = person("Smith,Frank", 1870, 1940);
    int m = person("Jones,Mary");
    int kid = person("Smith,Kid", 1930);
    parent_of(s, f);
    parent_of(s, m);
    parent_of(kid, s);
    ASSERT_EQ(s, 1);
    session().family.filing_quietly = true;
    FlowResult closed = run_flow([] { close_data_file_pair(session().family); }, {});
    session().family.filing_quietly = false;
    ASSERT_FALSE(closed.keys_ran_out) << closed.screen;
    ASSERT_FALSE(session().family.pair_is_open);

    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, tmp, "FAMILY"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F4 - Search for card by number"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Select card number"));
    ASSERT_TRUE(e2e_type(tmux, "1", {"Enter"}, "Cards by Number"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Card 0001")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors")) << tmux.capture();

    ASSERT_TRUE(e2e_press(tmux, {"F7"}, "Ancestors of Smith,Sam")) << tmux.capture();
    std::string pane = tmux.capture();
    EXPECT_NE(pane.find("  Smith,Frank"), std::string::npos) << pane;
    EXPECT_NE(pane.find("┤Jones,Mary"), std::string::npos) << pane;
    EXPECT_NE(pane.find("F7 Anc  F8 Dec  F9 Peek  F10 Print  ↓ Down  ↑ Up  → Right  ← Left  RTN Select"),
              std::string::npos)
        << pane;
    // Left past the parents: the descendants of the same person.
    ASSERT_TRUE(e2e_press(tmux, {"Left"}, "Descendants of Smith,Sam")) << tmux.capture();
    pane = tmux.capture();
    EXPECT_NE(pane.find("Smith,Sam (1900 - )"), std::string::npos) << pane;
    EXPECT_NE(pane.find(":  Smith,Kid (1930 - )"), std::string::npos) << pane;
    // Return takes the child into the search menu, and Get Card opens it.
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Card 0004")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors")) << tmux.capture();
    EXPECT_NE(tmux.capture().find("Smith,Kid"), std::string::npos) << tmux.capture();
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux)) << tmux.capture();
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
}
