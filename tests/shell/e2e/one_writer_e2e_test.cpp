// One writer per family file: a second program started on a file that another
// has open is told so and writes nothing; what the first saved survives even
// when the first is then killed outright, and is found by number and by name.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

const E2eCard JOHN = {"Smith,John Paul", "M", "12 mar 1821", "", "Boston"};

TEST(OneWriter, SecondProgramIsToldAndTheFirstKeepsWhatItSaved) {
    TempDir dir;
    Tmux first;
    ASSERT_TRUE(e2e_start(first, dir, "FAM"));
    ASSERT_TRUE(e2e_wait(first, "F5 - Utilities"));
    ASSERT_TRUE(e2e_create_pair(first));
    ASSERT_TRUE(e2e_press(first, {"F3"}, "Enter Surname"));
    ASSERT_TRUE(e2e_fill_new_card(first, JOHN));
    ASSERT_TRUE(e2e_wait_row(first, 2, "<- Is this entry OK? Yes"));
    ASSERT_TRUE(e2e_press(first, {"Escape"}, "F2 - See cards on desk"));
    ASSERT_TRUE(e2e_press(first, {"Escape"}, "ESC - Exit Program"));
    ASSERT_TRUE(e2e_press(first, {"F4"}, "F2-Save Changes"));
    ASSERT_TRUE(e2e_press(first, {"F2"}, "Filing Cards"));
    ASSERT_TRUE(e2e_wait(first, "Card:1: Smith,John Paul"));
    ASSERT_TRUE(e2e_wait(first, "PRESS ANY KEY"));
    ASSERT_TRUE(e2e_press(first, {"Space"}, "F5-Get New File"));
    ASSERT_TRUE(e2e_press(first, {"Escape"}, "ESC - Exit Program"));
    const std::string saved_cards = dir.read("FAM.CRD");

    {
        Tmux second;
        ASSERT_TRUE(e2e_start(second, dir, "FAM"));
        ASSERT_TRUE(e2e_wait(second, "F5 - Utilities"));
        ASSERT_TRUE(e2e_press(second, {"F2"}, "FAM is in use by another program - not opened"));
        // The picker follows; nothing is opened, so leaving writes nothing.
        ASSERT_TRUE(e2e_press(second, {"Space"}, "KINFOLIO Data Files"));
        ASSERT_TRUE(e2e_press(second, {"Escape"}, "ESC - Exit Program"));
        second.send_keys({"Escape"});
        EXPECT_EQ(second.exit_code(), 0) << second.capture();
    }
    EXPECT_EQ(dir.read("FAM.CRD"), saved_cards);

    // The first program dies without closing the pair: its save must hold.
    pid_t pid = e2e_pid(first);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    first.run("kill-server");

    Tmux third;
    ASSERT_TRUE(e2e_start(third, dir, "FAM"));
    ASSERT_TRUE(e2e_wait(third, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(third, {"F2"}, "F5 - Search by full name"));
    EXPECT_EQ(third.capture().find("in use"), std::string::npos) << third.capture();
    ASSERT_TRUE(e2e_press(third, {"F5"}, "Name to look for:"));
    ASSERT_TRUE(e2e_type(third, "Smith", {"Enter"}, "Card by full name: \"Smith\""));
    EXPECT_TRUE(e2e_wait(third, e2e_list_entry("Smith,John Paul", 1, "In File")));
    ASSERT_TRUE(e2e_press(third, {"Escape"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_leave_from_search_menu(third));
    EXPECT_EQ(third.exit_code(), 0);
}

} // namespace
