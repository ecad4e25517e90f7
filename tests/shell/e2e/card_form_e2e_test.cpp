// Typing a card on the card form: a new card with its birth, an occupation, a
// second name on the aka line and a paragraph of comments that wraps; saved
// through the Files menu. The next run finds the card by first name with
// everything on it, and finds both of its names by surname and by first name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

// Image line n of an unscrolled card window is on screen row 3 + n.
constexpr int CARD_ROW0 = 3;

const std::string COMMENT_LINE_1 =
    "Came to Boston as a boy and worked the family farm on the river road until";
const std::string COMMENT_LINE_2 = "the great flood of that spring took the barn and the mill.";

::testing::AssertionResult type_the_card(Tmux& tmux) {
    ::testing::AssertionResult r = e2e_wait(tmux, "F5 - Utilities");
    if (r) r = e2e_create_pair(tmux);
    if (r) r = e2e_press(tmux, {"F3"}, "Enter Surname");
    if (r) r = e2e_fill_new_card(tmux, {"Smith,John Paul", "M", "12 mar 1821", "", "Boston"});
    if (r) r = e2e_wait_row(tmux, 2, "<- Is this entry OK? Yes");
    if (r) tmux.send_keys({"Enter"});
    // The aka line: No opens the form for additional names.
    if (r) r = e2e_wait_row(tmux, CARD_ROW0, "<- Is this entry OK? Yes");
    if (r) tmux.send_keys({"N"});
    if (r) r = e2e_wait_row(tmux, CARD_ROW0, "<- Is this entry OK? No");
    if (r) r = e2e_press(tmux, {"Enter"}, "Enter additional name for this person? Yes");
    if (r) r = e2e_press(tmux, {"Enter"}, "Enter Surname");
    if (r) r = e2e_type(tmux, "Smythe,Jack Peter", {"Enter"}, "Enter Middle Name");
    if (r) r = e2e_press(tmux, {"Enter"}, "Enter additional name for this person? No");
    if (r) tmux.send_keys({"Enter"});
    if (r) r = e2e_wait_row(tmux, CARD_ROW0, "aka: Smythe,Jack Peter ;");
    // Line 1: the sex field, then the occupation.
    if (r) r = e2e_wait_cursor_row(tmux, CARD_ROW0 + 1);
    if (r) tmux.send_keys({"Enter"});
    if (r) r = e2e_type(tmux, "Farmer", {"Enter"}, "Occup: Farmer");
    if (r) r = e2e_wait_cursor_row(tmux, CARD_ROW0 + 2);
    // Down past the address and the events to the add offers, declined.
    for (int line = 3; r && line <= 8; ++line) r = e2e_down_to_field(tmux, CARD_ROW0 + line);
    if (r) r = e2e_press(tmux, {"Down"}, "Enter data for a spouse? No");
    if (r) r = e2e_press(tmux, {"Enter"}, "Enter data for a parent? No");
    if (r) r = e2e_press(tmux, {"Enter"}, "Enter data for a child? No");
    if (r) tmux.send_keys({"Enter"});
    // The comments, typed as one paragraph that the editor wraps.
    if (r) r = e2e_wait_cursor_row(tmux, CARD_ROW0 + 10);
    if (r) r = e2e_type(tmux, COMMENT_LINE_1 + " " + COMMENT_LINE_2, {}, COMMENT_LINE_2);
    if (r) r = e2e_wait_row(tmux, CARD_ROW0 + 10, COMMENT_LINE_1);
    // Save through the Files menu, then leave.
    if (r) r = e2e_press(tmux, {"Escape"}, "F2 - See cards on desk");
    if (r) r = e2e_press(tmux, {"Escape"}, "ESC - Exit Program");
    if (r) r = e2e_press(tmux, {"F4"}, "F2-Save Changes");
    if (r) r = e2e_press(tmux, {"F2"}, "Filing Cards");
    if (r) r = e2e_wait(tmux, "Card:1: Smith,John Paul");
    if (r) r = e2e_wait(tmux, "PRESS ANY KEY");
    if (r) r = e2e_press(tmux, {"Space"}, "F5-Get New File");
    if (r) r = e2e_wait_gone(tmux, "Filing Cards");
    if (r) r = e2e_press(tmux, {"Escape"}, "ESC - Exit Program");
    if (r) tmux.send_keys({"Escape"});
    return r;
}

TEST(CardForm, TypedCardIsSavedAndFoundByEveryName) {
    TempDir dir;
    {
        Tmux tmux;
        ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
        ASSERT_TRUE(type_the_card(tmux));
        // Saved already: the way out has nothing left to file.
        EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
    }

    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F6 - Search by first name"));
    ASSERT_TRUE(e2e_press(tmux, {"F6"}, "Name to look for:"));
    ASSERT_TRUE(e2e_type(tmux, "John", {"Enter"}, "Card by first name: \"John\""));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Smith,John Paul  └"));
    ASSERT_TRUE(e2e_wait_row(tmux, 2, "<- Is this entry OK? Yes"));
    std::vector<std::string> rows = e2e_rows(tmux);
    const std::vector<std::string> image = {
        "aka: Smythe,Jack Peter ;",
        "Card 0001 Sex:M  Occup: Farmer",
        "Street:_________________________(County:___________)Phone:_______________",
        "City:________________________ State __ ___________",
        "Birth   Date:  12 Mar 1821       Place:Boston",
        "Chrstn  Date:  __ ___ ____       Place:________________________",
        "Death   Date:  __ ___ ____       Place:________________________",
        "Burial  Date:  __ ___ ____       Place:________________________",
        "Source :_________________________",
        "Comments:",
        COMMENT_LINE_1,
        COMMENT_LINE_2,
        "",
    };
    for (size_t n = 0; n < image.size(); ++n)
        EXPECT_EQ(e2e_inside_frame(rows[CARD_ROW0 + n]), image[n]) << "line " << n << "\n" << tmux.capture();

    // Both names under both keys.
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F2 - See cards on desk"));
    struct Search {
        const char* key;
        const char* text;
        const char* title;
        const char* entry; // the key text the list shows
    } searches[] = {
        {"F5", "Smith", "Card by full name: \"Smith\"", "Smith,John Paul "},
        {"F5", "Smythe", "Card by full name: \"Smythe\"", "Smythe,Jack Peter "},
        {"F6", "John", "Card by first name: \"John\"", "John Paul  Smith"},
        {"F6", "Jack", "Card by first name: \"Jack\"", "Jack Peter  Smythe"},
    };
    for (const Search& s : searches) {
        SCOPED_TRACE(s.title);
        ASSERT_TRUE(e2e_press(tmux, {s.key}, "Name to look for:"));
        ASSERT_TRUE(e2e_type(tmux, s.text, {"Enter"}, s.title));
        // The card was opened on the form: it is on the desk now.
        EXPECT_TRUE(e2e_wait(tmux, e2e_list_entry(s.entry, 1, "Unchanged")));
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F6 - Search by first name"));
    }
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0);
}

} // namespace
