// Finding cards in a file made by an earlier run: the pair named on the command
// line is opened through the Files menu and chosen again in the file picker,
// a card is looked up by surname from Delete a Card and peeked at, and leaving
// changes nothing: the pair's two stamps agree, so it reopens without
// rebuilding its index.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

// The stamp a clean close leaves in both files: the card file header holds it
// at byte 15, page zero of the key file at byte 16.
bool read_u32(const std::string& bytes, size_t at, uint32_t* value) {
    if (bytes.size() < at + 4) return false;
    *value = 0;
    for (int i = 3; i >= 0; --i) *value = (*value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return true;
}

struct Stamps {
    uint32_t cards = 0;
    uint32_t keys = 0;
};

::testing::AssertionResult read_stamps(const TempDir& dir, Stamps* stamps) {
    if (!read_u32(dir.read("FAM.CRD"), 15, &stamps->cards) ||
        !read_u32(dir.read("FAM.KEY"), 16, &stamps->keys))
        return ::testing::AssertionFailure() << "a file of the pair is too short";
    return ::testing::AssertionSuccess();
}

// Creates a card from the search menu and leaves its form at once (ESC on
// the tab's question), back to the search menu.
::testing::AssertionResult add_card(Tmux& tmux, const E2eCard& card) {
    ::testing::AssertionResult r = e2e_press(tmux, {"F3"}, "Enter Surname");
    if (r) r = e2e_fill_new_card(tmux, card);
    if (r) r = e2e_wait_row(tmux, 2, "<- Is this entry OK? Yes");
    if (r) r = e2e_press(tmux, {"Escape"}, "F2 - See cards on desk");
    return r;
}

// A row of the search window (columns 22 to 76) without its frame.
std::string list_row(const std::vector<std::string>& rows, int row) {
    const std::string& text = rows[row];
    std::string bar = "│";
    size_t first = text.find(bar, text.find(bar) + bar.size()); // the window's left edge
    if (first == std::string::npos) return "";
    size_t last = text.find(bar, first + bar.size());
    std::string inside = text.substr(
        first + bar.size(), last == std::string::npos ? std::string::npos : last - first - bar.size());
    size_t end = inside.find_last_not_of(' ');
    return end == std::string::npos ? "" : inside.substr(0, end + 1);
}

TEST(FindingCards, SurnameSearchFromDeleteACardPeeksAndLeavesThePairClean) {
    TempDir dir;
    {
        Tmux tmux;
        ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
        ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
        ASSERT_TRUE(e2e_create_pair(tmux));
        ASSERT_TRUE(add_card(tmux, {"Smith,John Paul", "M", "12 mar 1821", "", "Boston"}));
        ASSERT_TRUE(add_card(tmux, {"Jones,Mary", "F", "", "", ""}));
        ASSERT_TRUE(add_card(tmux, {"Smith,Anna", "F", "2 feb 1830", "2", "Salem"}));
        ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
        ASSERT_EQ(tmux.exit_code(), 0);
    }
    Stamps before;
    ASSERT_TRUE(read_stamps(dir, &before));
    EXPECT_EQ(before.cards, before.keys);

    {
        Tmux tmux;
        ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
        ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
        ASSERT_TRUE(e2e_press(tmux, {"F4"}, "F5-Get New File"));
        // The named pair opens at once; F5 again closes it and offers the picker.
        ASSERT_TRUE(e2e_press(tmux, {"F5"}, "File:FAM"));
        ASSERT_TRUE(e2e_press(tmux, {"F5"}, "KINFOLIO Data Files"));
        EXPECT_TRUE(e2e_wait_gone(tmux, "File:FAM"));
        EXPECT_TRUE(e2e_wait(tmux, "FAM"));
        ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "File:FAM"));
        ASSERT_TRUE(e2e_wait_gone(tmux, "KINFOLIO Data Files"));
        EXPECT_EQ(tmux.capture().find("Can't find"), std::string::npos) << tmux.capture();

        ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Select card to delete"));
        ASSERT_TRUE(e2e_wait(tmux, "F5 - Search by full name"));
        ASSERT_TRUE(e2e_press(tmux, {"F5"}, "Name to look for:"));
        ASSERT_TRUE(e2e_type(tmux, "Smith", {"Enter"}, "Card by full name: \"Smith\""));
        // The list starts at the first key not below the text, in key order.
        std::vector<std::string> rows = e2e_rows(tmux);
        int title = -1;
        for (int row = 0; row < 25; ++row)
            if (rows[row].find("Card by full name: \"Smith\"") != std::string::npos) title = row;
        ASSERT_GE(title, 0);
        EXPECT_EQ(list_row(rows, title + 1), " Smith,Anna                         3      In File")
            << tmux.capture();
        EXPECT_EQ(list_row(rows, title + 2), " Smith,John Paul                    1      In File")
            << tmux.capture();
        EXPECT_EQ(tmux.capture().find("Jones"), std::string::npos) << tmux.capture();

        std::vector<std::string> card;
        ASSERT_TRUE(e2e_peek(tmux, "Smith,Anna", &card));
        ASSERT_GE(card.size(), 10u);
        EXPECT_EQ(card[0], "aka: (none)");
        EXPECT_EQ(card[1], "Card 0003 Sex:F  Occup: ____________________");
        EXPECT_EQ(card[4], "Birth  :Approx  2 Feb 1830       Place:Salem");
        EXPECT_EQ(card[9], "Comments:");
        ASSERT_TRUE(e2e_wait(tmux, "Card by full name: \"Smith\""));
        tmux.send_keys({"Down"});
        ASSERT_TRUE(e2e_peek(tmux, "Smith,John Paul", &card));
        ASSERT_GE(card.size(), 5u);
        EXPECT_EQ(card[1], "Card 0001 Sex:M  Occup: ____________________");
        EXPECT_EQ(card[4], "Birth   Date:  12 Mar 1821       Place:Boston");

        // Nothing chosen: back through the search menu to Files, nothing deleted.
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Search by full name"));
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5-Get New File"));
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "ESC - Exit Program"));
        tmux.send_keys({"Escape"});
        EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
    }
    Stamps after;
    ASSERT_TRUE(read_stamps(dir, &after));
    EXPECT_EQ(after.cards, after.keys);
    EXPECT_GT(after.cards, before.cards);

    // The next run opens the pair as it is and still finds every card.
    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_open_number_list(tmux));
    for (const char* name : {"Smith,John Paul                    1", "Jones,Mary                         2",
                             "Smith,Anna                         3"})
        EXPECT_TRUE(e2e_wait(tmux, name));
    EXPECT_EQ(tmux.capture().find("rebuilding index"), std::string::npos) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F2 - See cards on desk"));
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0);
    Stamps last;
    ASSERT_TRUE(read_stamps(dir, &last));
    EXPECT_EQ(last.cards, last.keys);
}

} // namespace
