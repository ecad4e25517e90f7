// The small machine in a real terminal: the program with a budget of 40,000
// bytes on 300 cards, driven in tmux the way a user drives it.

#include "memory_fixture.h"

#include <cstdlib>

#include "support/e2e_keys.h"

namespace {

// Scrolling the number list, editing a card and then peeking at another (a
// window over the whole screen) used to end the program for want of window
// storage; the cards in memory now make room, and the change is filed at the
// way out.
TEST_F(MemoryTest, InATerminalASmallBudgetScrollsEditsAndPeeksWithoutEnding) {
    build_family(300, 31);
    // tmux is found along the PATH the test started with (the family ground
    // empties it).
    setenv("PATH", found_place().path.c_str(), 1);
    Tmux tmux;
    TmuxOptions options;
    options.cwd = tmp.path();
    options.env = {{"LANG", "C.UTF-8"}, {"KINFOLIO_MEMORY", "40000"}};
    ASSERT_TRUE(tmux.start(shell_quote(kinfolio_binary()) + " FAM", options));
    ASSERT_TRUE(e2e_wait(tmux, "F2 - Get Card"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F4 - Search for card by number"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Select card number"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Cards by Number"));
    tmux.send_keys(std::vector<std::string>(200, "Down"));
    ASSERT_TRUE(e2e_wait(tmux, family_name(201)));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "<- Is this entry OK? Yes"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter", "Enter"}, "Sex:_"));
    ASSERT_TRUE(e2e_press(tmux, {"M", "Enter"}, "Sex:M"));
    ASSERT_TRUE(e2e_type(tmux, "Farmer", {"Enter"}, "Occup: Farmer"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "Changed"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Select card number"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Cards by Number"));
    ASSERT_TRUE(e2e_press(tmux, {"F9"}, "PEEK at Card: " + family_name(1)));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Cards by Number"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F2 - See cards on desk"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "ESC - Exit Program"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "PRESS ANY KEY"));
    EXPECT_EQ(tmux.capture().find("Program aborted"), std::string::npos) << tmux.capture();
    tmux.send_keys({"Enter"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
    open_family();
    EXPECT_NE(record_on_disk("FAM", family_card(201)).find("Farmer"), std::string::npos);
}

} // namespace
