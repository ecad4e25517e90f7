// ESC at the main menu files the desk before the program ends; when that
// filing fails the program stays at the menu with the changes still on the
// desk, and a later ESC with room on the disk files them and ends.

#include "menus_fixture.h"
#include "form/form.h"

using namespace kinfolio;

namespace {

using MainMenuExit = MenusTest;

TEST_F(MainMenuExit, AFilingThatFailsKeepsTheProgramAndTheChanges) {
    create_pair("FAM");
    ASSERT_NE(add_card({"Smith,Anna "}), nullptr);
    fs_set_free_space_override(0);
    // ESC; no file may go for room; "Still not enough room, Abort Program? " No.
    FlowResult r = run_flow([] { main_loop(session()); }, {KEY_ESC, 'N', KEY_ENTER});
    EXPECT_TRUE(r.keys_ran_out) << r.screen; // back at the main menu, waiting
    EXPECT_FALSE(r.exited);
    EXPECT_NE(r.screen.find("F2 - Get Card   F3 - Reports   F4 - Files   F5 - Utilities"), std::string::npos)
        << r.screen;
    ASSERT_EQ(session().family.desk_count, 1);
    EXPECT_EQ(session().family.desk[0]->status, CARD_NEW);
    EXPECT_EQ(record_on_disk("FAM", 1), "");

    fs_set_free_space_override(-1);
    r = run_flow([] { main_loop(session()); }, {KEY_ESC, ' '});
    ASSERT_TRUE(r.exited) << r.screen;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(name_in_record(record_on_disk("FAM", 1)), "Smith,Anna ");
}

} // namespace
