// The framed menus (Reports, Files, Utilities) on the virtual console: what
// each one shows, the keys it refuses, and ESC back to the main menu.

#include <functional>
#include <string>
#include <vector>

#include "menus_fixture.h"

using namespace kinfolio;

namespace {

// One row of the table that the tests below loop over. The texts are compared with the screen
// character for character, so a change to a menu's wording, spacing or title has to be made here
// as well.
struct FramedMenu {
    const char* name;
    // Returns 0 once ESC has ended the menu. The tests start their result at -1, so a -1 left over
    // means the call has not returned.
    int (*run)(Session& session);
    int main_key; // its key at the main menu
    const char* help_topic;
    const char* title;
    const char* bottom_line;
    std::vector<std::string> description;
    // Empty in each row below, so the tone test presses just its three common keys. A key added
    // here must sound exactly one tone and open no window.
    std::vector<int> refused_action_keys; // listed keys whose action is not in the program yet
};

// The table is built on the first call and then shared by reference. Row order does not matter,
// because each loop calls next_case() before it uses a row.
const std::vector<FramedMenu>& framed_menus() {
    static const std::vector<FramedMenu> menus = {
        {"Files",
         files_menu,
         KEY_F4,
         "files",
         "FILES",
         "F2-Save Changes F3-Put Away Cards F4-Delete a Card F5-Get New File F6-Merge",
         {"   New cards or cards containing changes are", "   saved under \"Save Changes\".", " ",
          "   Cards residing on the desktop (the ones you", "   see by looking at \"See Cards on Desk\") may",
          "   be put away to clean up the desktop.  This", "   does not actually affect the card.  It simply",
          "   makes it so KINFOLIO has to go to the disk if", "   you ask for the card again.", " ",
          "   Cards may also be deleted.  That means they are",
          "   permanently removed and their numbers are made",
          "   available for re-use by later cards.  Note: You",
          "   will not be permitted to delete a card if it is", "   \"linked\" to any other card",
          "   F7 - Import GEDCOM       F8 - Export GEDCOM"},
         {}},
        {"Utilities",
         utilities_menu,
         KEY_F5,
         "utilities",
         "UTILITIES",
         " F2 - System Setup   F3 - File/Card setup ",
         {"   This is where KINFOLIO is set up to work the", "   way you want it to.", " ",
          "   The system setup is for display colors, disk", "   drive configuration and printer selection.",
          " ", "   The file / card setup is used to set up the",
          "   card configuration for a file (before it is", "   created"},
         {}},
        {"Reports",
         reports_menu,
         KEY_F3,
         "reports",
         "REPORTS",
         "F2-Print Cards   F3-Print Index   F4-Full Reports  F5-Worksheets",
         {"   Reports include several categories ranging from",
          "   printing out hard copies of the cards as they",
          "   appear on the screen with associated indexes to",
          "   full reports including pedigree and descendant ", "   chart in report format."},
         {}},
    };
    return menus;
}

// The text area of the menu window: rows 5..21, columns 19..73.
constexpr int TEXT_LEFT = 19;
// Columns 19 to 73 inclusive: 73 - 19 + 1 = 55.
constexpr int TEXT_WIDTH = 55;

// Fills text with blanks to the full width, so a comparison also catches stray characters to its
// right. The text may be at most 55 characters long: the subtraction is unsigned and would wrap to
// a huge count.
std::string padded(const std::string& text) {
    return text + std::string(TEXT_WIDTH - text.size(), ' ');
}

class MenuFrameTest : public MenusTest {
protected:
    // SetUp runs once per test, not once per table row, so the loops call this to start each row
    // from the title screen. A flow that ran out of keys leaves its menu window open, hence the
    // closing loop.
    void next_case() {
        while (window_top > 0) close_window();
        harness_reset();
        screen_init();
        show_title_screen();
    }
};

// With an empty key script the flow stops at the menu's first wait for a key, which leaves the
// window up to be inspected.
TEST_F(MenuFrameTest, EachMenuShowsItsWindowDescriptionTitleAndLines) {
    for (const FramedMenu& menu : framed_menus()) {
        next_case();
        // A value that no row of the table uses, so the check at the end proves that the menu set
        // its own topic.
        session().help_topic = "main";
        FlowResult r = run_flow([&] { menu.run(session()); }, {});
        ASSERT_TRUE(r.keys_ran_out) << menu.name << "\n" << r.screen;

        // The box over (18,4)-(74,22) with the title on its top border.
        EXPECT_EQ(screen_text(4, 18, 2), "\xDA\xC4") << menu.name;
        EXPECT_EQ(screen_text(4, 20, int(strlen(menu.title))), menu.title) << menu.name;
        EXPECT_EQ(screen_attr(4, 20), colours.top_line_attr) << menu.name;
        // The border line resumes right after the title: "FILES" takes columns 20 to 24, so column
        // 25 must be line again.
        EXPECT_EQ(screen_text(4, 20 + int(strlen(menu.title)), 1), "\xC4") << menu.name;
        EXPECT_EQ(screen_text(4, 74, 1), "\xBF") << menu.name;
        EXPECT_EQ(screen_text(22, 18, 1), "\xC0") << menu.name;
        EXPECT_EQ(screen_text(22, 74, 1), "\xD9") << menu.name;

        // Line 0 blank, then the description byte for byte, then blanks.
        EXPECT_EQ(screen_text(5, TEXT_LEFT, TEXT_WIDTH), padded("")) << menu.name;
        for (size_t i = 0; i < menu.description.size(); i++)
            EXPECT_EQ(screen_text(6 + int(i), TEXT_LEFT, TEXT_WIDTH), padded(menu.description[i]))
                << menu.name << " line " << i + 1;
        // Reports has 5 lines on rows 6 to 10, leaving 11 to 21 blank. The 16 lines of Files reach
        // row 21, so this loop does not run for it; a 17th would fall on the bottom border.
        for (int row = 6 + int(menu.description.size()); row <= 21; row++)
            EXPECT_EQ(screen_text(row, TEXT_LEFT, TEXT_WIDTH), padded("")) << menu.name << " row " << row;

        EXPECT_STREQ(top_line_text, "ESC - Main Menu") << menu.name;
        EXPECT_STREQ(bottom_line_text, menu.bottom_line) << menu.name;
        EXPECT_NE(screen_row(24).find(menu.bottom_line), std::string::npos) << menu.name;
        EXPECT_STREQ(session().help_topic, menu.help_topic) << menu.name;
    }
}

TEST_F(MenuFrameTest, UnknownAndNotYetAvailableKeysSoundTheToneAndTheMenuStays) {
    for (const FramedMenu& menu : framed_menus()) {
        next_case();
        // None of these three keys is offered on any of the menus.
        std::vector<int> keys = {'x', KEY_F9, KEY_ENTER};
        keys.insert(keys.end(), menu.refused_action_keys.begin(), menu.refused_action_keys.end());
        int result = -1;
        FlowResult r = run_flow([&] { result = menu.run(session()); }, keys);
        ASSERT_TRUE(r.keys_ran_out) << menu.name << "\n" << r.screen;
        EXPECT_EQ(result, -1) << menu.name; // still in the menu
        // Compares the whole list: exactly one tone for each key and no others, so three keys give
        // three tones.
        EXPECT_EQ(vconsole_tones(), std::vector<int>(keys.size(), ATTENTION_TONE)) << menu.name;
        EXPECT_EQ(screen_text(6, TEXT_LEFT, TEXT_WIDTH), padded(menu.description[0])) << menu.name;
        EXPECT_EQ(window_top, 1) << menu.name;
    }
}

TEST_F(MenuFrameTest, EscClosesTheWindowAndPutsBackTheScreen) {
    for (const FramedMenu& menu : framed_menus()) {
        next_case();
        std::string before = screen_trimmed();
        int result = -1;
        FlowResult r = run_flow([&] { result = menu.run(session()); }, {KEY_ESC});
        ASSERT_FALSE(r.keys_ran_out) << menu.name << "\n" << r.screen;
        EXPECT_EQ(result, 0) << menu.name;
        EXPECT_EQ(window_top, 0) << menu.name;
        // The prompt lines belong to the main menu again once it redraws
        // them; everything between them is as it was.
        std::string after = screen_trimmed();
        // Cuts from the first newline up to the last, dropping the top and bottom rows:
        // "top\nA\nB\nend" gives "\nA\nB".
        EXPECT_EQ(after.substr(after.find('\n'), after.rfind('\n') - after.find('\n')),
                  before.substr(before.find('\n'), before.rfind('\n') - before.find('\n')))
            << menu.name;
        EXPECT_TRUE(vconsole_tones().empty()) << menu.name;
    }
}

// From the main menu: each sub-menu opens on its key, ESC there comes back to
// the main menu (never ends the program), and ESC at the main menu ends it.
TEST_F(MenuFrameTest, EscInAnySubMenuReturnsToTheMainMenu) {
    for (const FramedMenu& menu : framed_menus()) {
        next_case();
        // Running out of keys here shows that the main loop is waiting again after the sub-menu's
        // ESC.
        FlowResult r = run_flow([&] { main_loop(session()); }, {menu.main_key, KEY_ESC});
        ASSERT_TRUE(r.keys_ran_out) << menu.name << "\n" << r.screen;
        EXPECT_FALSE(r.exited) << menu.name;
        EXPECT_EQ(window_top, 0) << menu.name;
        EXPECT_STREQ(top_line_text, MAIN_TOP_LINE) << menu.name;
        EXPECT_STREQ(bottom_line_text, MAIN_MENU_LINE) << menu.name;
        EXPECT_STREQ(session().help_topic, "main") << menu.name;
        EXPECT_TRUE(vconsole_tones().empty()) << menu.name;

        // The first flow was stopped inside the main loop, so the second starts afresh with one
        // more ESC: the first leaves the sub-menu, the second ends the program.
        next_case();
        r = run_flow([&] { main_loop(session()); }, {menu.main_key, KEY_ESC, KEY_ESC});
        EXPECT_TRUE(r.exited) << menu.name << "\n" << r.screen;
        EXPECT_EQ(r.exit_code, 0) << menu.name;
    }
}

// Calls the dispatcher without the main loop around it, so a single ESC is enough for the flow to
// finish and the return value can be checked.
TEST_F(MenuFrameTest, MainMenuDispatchReturnsZeroFromEachMenu) {
    for (const FramedMenu& menu : framed_menus()) {
        next_case();
        int result = -1;
        FlowResult r = run_flow([&] { result = main_menu_dispatch(session(), menu.main_key); }, {KEY_ESC});
        ASSERT_FALSE(r.keys_ran_out) << menu.name << "\n" << r.screen;
        EXPECT_EQ(result, 0) << menu.name;
    }
}

} // namespace
