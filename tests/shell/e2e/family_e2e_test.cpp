// A family built on the card form: a couple with their marriage, two children
// whose birth dates are entered from the child rows, an adopted child and a
// grandchild. After saving and starting again, every card shows its relatives
// on the right lines, children in birth order, and both halves of every link.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

// Image line n of an unscrolled card window is on screen row 3 + n.
constexpr int CARD_ROW0 = 3;

// At an offer to add a child: a new card, linked with relation_key ("" keeps
// Biological); cross_link answers the offer to link it to the spouse too ("",
// when there is no spouse). Ends at the next offer to add a child.
::testing::AssertionResult add_new_child(Tmux& tmux, const E2eCard& child, const std::string& relation_key,
                                         const std::string& cross_link) {
    ::testing::AssertionResult r = e2e_press(tmux, {"Y", "Enter"}, "Is there already a card for this child?");
    if (r) r = e2e_press(tmux, {"N", "Enter"}, "Enter Surname");
    if (r) r = e2e_fill_new_card(tmux, child);
    if (r) r = e2e_wait(tmux, "Relationship:");
    std::vector<std::string> keys;
    if (!relation_key.empty()) keys.push_back(relation_key);
    keys.push_back("Enter");
    if (r && !cross_link.empty()) {
        r = e2e_press(tmux, keys, "and " + child.name + " ?");
        if (r && cross_link == "Y") {
            r = e2e_press(tmux, {"Enter"}, "Relationship:");
            if (r) tmux.send_keys({"Enter"});
        } else if (r) {
            tmux.send_keys({"N", "Enter"});
        }
    } else if (r) {
        tmux.send_keys(keys);
    }
    if (r) r = e2e_wait(tmux, "Enter data for additional child? No");
    return r;
}

// On a child's birth row (screen row): No to the question, Yes to revising
// the birth, then the date and place; ends when the row shows new_text.
::testing::AssertionResult revise_child_birth(Tmux& tmux, int row, const std::string& date,
                                              const std::string& place, int new_row,
                                              const std::string& new_text) {
    ::testing::AssertionResult r = e2e_wait_row(tmux, row, "<- Is this entry OK? Yes");
    if (r) tmux.send_keys({"N"});
    if (r) r = e2e_wait_row(tmux, row, "<- Is this entry OK? No");
    if (r) r = e2e_press(tmux, {"Enter"}, "Do you wish to revise the birth date? No");
    if (r) tmux.send_keys({"Y", "Enter"});
    if (r) r = e2e_wait_cursor_row(tmux, row);
    if (r) r = e2e_enter_date(tmux, date, "");
    if (r) {
        tmux.send_text(place);
        tmux.send_keys({"Enter"});
        r = e2e_wait_row(tmux, new_row, new_text);
    }
    return r;
}

// Up from line to line over "Is this entry OK?" questions, to screen row.
::testing::AssertionResult up_to_question(Tmux& tmux, int from_row, int to_row) {
    ::testing::AssertionResult r = ::testing::AssertionSuccess();
    for (int row = from_row - 1; r && row >= to_row; --row) {
        tmux.send_keys({"Up"});
        r = e2e_wait_row(tmux, row, "<- Is this entry OK? Yes");
    }
    return r;
}

::testing::AssertionResult build_family(Tmux& tmux) {
    ::testing::AssertionResult r = e2e_wait(tmux, "F5 - Utilities");
    if (r) r = e2e_create_pair(tmux);
    if (r) r = e2e_press(tmux, {"F3"}, "Enter Surname");
    if (r) r = e2e_fill_new_card(tmux, {"Smith,John Paul", "M", "12 mar 1821", "", "Boston"});
    if (r) r = e2e_walk_to_links(tmux);

    // The wife, a new card, and the marriage.
    if (r) r = e2e_press(tmux, {"Y", "Enter"}, "Is there already a card for this spouse? Yes");
    if (r) r = e2e_press(tmux, {"N", "Enter"}, "Enter Surname");
    if (r) r = e2e_fill_new_card(tmux, {"Smith,Mary Ann", "F", "3 jun 1825", "", "Salem"});
    if (r) r = e2e_wait(tmux, "Enter marriage Date");
    if (r) r = e2e_enter_date(tmux, "4 jul 1845", "");
    if (r) r = e2e_wait(tmux, "Enter marriage place");
    if (r) r = e2e_type(tmux, "Boston", {"Enter"}, "Select reason:");
    if (r) r = e2e_press(tmux, {"Enter"}, "Enter data for additional spouse? No");
    if (r) r = e2e_press(tmux, {"Enter"}, "Enter data for a parent? No");
    if (r) r = e2e_press(tmux, {"Enter"}, "Enter data for a child? No");

    // Two children without a birth date, linked to the wife as well, and an
    // adopted son who is his alone.
    if (r) r = add_new_child(tmux, {"Smith,Thomas", "M", "", "", ""}, "", "Y");
    if (r) r = add_new_child(tmux, {"Smith,Sarah", "F", "", "", ""}, "", "Y");
    if (r) r = add_new_child(tmux, {"Brown,Peter", "M", "1860", "2", ""}, "2", "N");
    if (r) tmux.send_keys({"Enter"});
    // Lines: spouse 9-10, children 11-16, "Comments:" 17, the text from 18.
    if (r) r = e2e_wait_cursor_row(tmux, CARD_ROW0 + 18);

    // Up to Sarah's birth row (line 14): her birth; then Thomas's (line 12),
    // born later, which sorts him after her.
    if (r) tmux.send_keys({"Up"});
    if (r) r = e2e_wait(tmux, "Enter data for additional child? No");
    if (r) tmux.send_keys({"Up"});
    if (r) r = e2e_wait_row(tmux, CARD_ROW0 + 16, "<- Is this entry OK? Yes");
    if (r) r = up_to_question(tmux, CARD_ROW0 + 16, CARD_ROW0 + 14);
    if (r)
        r = revise_child_birth(tmux, CARD_ROW0 + 14, "9 feb 1847", "Boston", CARD_ROW0 + 14,
                               "Birth   Date:   9 Feb 1847       Place:Boston");
    if (r) r = e2e_wait_row(tmux, CARD_ROW0 + 16, "<- Is this entry OK? Yes");
    if (r) r = up_to_question(tmux, CARD_ROW0 + 16, CARD_ROW0 + 12);
    if (r)
        r = revise_child_birth(tmux, CARD_ROW0 + 12, "1 may 1850", "Salem", CARD_ROW0 + 11,
                               "Daughter Card 0004:Smith,Sarah");
    if (r) r = e2e_wait_row(tmux, CARD_ROW0 + 13, "Son      Card 0003:Smith,Thomas");

    // The grandchild, from Thomas's card.
    if (r) r = e2e_press(tmux, {"Escape"}, "F5 - Search by full name");
    if (r) r = e2e_press(tmux, {"F5"}, "Name to look for:");
    if (r) r = e2e_type(tmux, "Smith,Thomas", {"Enter"}, "Card by full name: \"Smith,Thomas\"");
    if (r) r = e2e_press(tmux, {"Enter"}, "Smith,Thomas  └");
    if (r) r = e2e_walk_to_links(tmux);
    if (r) tmux.send_keys({"Enter"});
    if (r) r = e2e_wait_row(tmux, CARD_ROW0 + 9, "<- Is this entry OK? Yes"); // his father
    if (r) tmux.send_keys({"Down"});
    if (r) r = e2e_wait_row(tmux, CARD_ROW0 + 10, "<- Is this entry OK? Yes"); // his mother
    if (r) r = e2e_press(tmux, {"Down"}, "Enter data for additional parent? No");
    if (r) r = e2e_press(tmux, {"Enter"}, "Enter data for a child? No");
    if (r) r = add_new_child(tmux, {"Smith,William", "M", "2 jan 1875", "", ""}, "", "");
    if (r) tmux.send_keys({"Enter"});
    if (r) r = e2e_wait_cursor_row(tmux, CARD_ROW0 + 14);

    // Save, then leave.
    if (r) r = e2e_press(tmux, {"Escape"}, "F2 - See cards on desk");
    if (r) r = e2e_press(tmux, {"Escape"}, "ESC - Exit Program");
    if (r) r = e2e_press(tmux, {"F4"}, "F2-Save Changes");
    if (r) r = e2e_press(tmux, {"F2"}, "Filing Cards");
    if (r) r = e2e_wait(tmux, "Card:6: Smith,William");
    if (r) r = e2e_wait(tmux, "PRESS ANY KEY");
    if (r) r = e2e_press(tmux, {"Space"}, "F5-Get New File");
    if (r) r = e2e_wait_gone(tmux, "Filing Cards");
    if (r) r = e2e_press(tmux, {"Escape"}, "ESC - Exit Program");
    if (r) tmux.send_keys({"Escape"});
    return r;
}

// A relation line: "%s Card %04d:%-30s" and, for parents and children, " (%s)".
std::string kin(const char* word, int number, const std::string& name, const char* relation) {
    char buffer[120];
    if (relation == nullptr) {
        std::snprintf(buffer, sizeof buffer, "%s Card %04d:%s", word, number, name.c_str());
    } else {
        std::snprintf(buffer, sizeof buffer, "%s Card %04d:%-30s (%s)", word, number, name.c_str(), relation);
    }
    return buffer;
}

std::string born(const std::string& date_and_place) {
    return "    " + date_and_place;
}

// A whole card image: the fixed lines of a card with no address, its birth,
// its relatives, and the empty comments.
std::vector<std::string> image(const std::string& card_line, const std::string& birth,
                               const std::vector<std::string>& relatives) {
    std::vector<std::string> lines = {
        "aka: (none)",
        card_line,
        "Street:_________________________(County:___________)Phone:_______________",
        "City:________________________ State __ ___________",
        birth,
        "Chrstn  Date:  __ ___ ____       Place:________________________",
        "Death   Date:  __ ___ ____       Place:________________________",
        "Burial  Date:  __ ___ ____       Place:________________________",
        "Source :_________________________",
    };
    lines.insert(lines.end(), relatives.begin(), relatives.end());
    lines.push_back("Comments:");
    return lines;
}

TEST(Family, CoupleChildrenAdoptedAndGrandchildAreLinkedOnEveryCard) {
    TempDir dir;
    {
        Tmux tmux;
        ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
        ASSERT_TRUE(build_family(tmux));
        EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
    }

    const std::string john_birth = "Birth   Date:  12 Mar 1821       Place:Boston";
    const std::string mary_birth = "Birth   Date:   3 Jun 1825       Place:Salem";
    const std::string thomas_birth = "Birth   Date:   1 May 1850       Place:Salem";
    const std::string sarah_birth = "Birth   Date:   9 Feb 1847       Place:Boston";
    const std::string peter_birth = "Birth  :Approx __ ___ 1860       Place:________________________";
    const std::string william_birth = "Birth   Date:   2 Jan 1875       Place:________________________";
    const std::string marriage = "    Married Date:   4 Jul 1845       Place:Boston";
    struct Expected {
        std::string name;
        std::vector<std::string> lines;
    } cards[] = {
        {"Smith,John Paul", image("Card 0001 Sex:M  Occup: ____________________", john_birth,
                                  {kin("Wife   ", 2, "Smith,Mary Ann ", nullptr), marriage,
                                   kin("Daughter", 4, "Smith,Sarah ", "Biological"), born(sarah_birth),
                                   kin("Son     ", 3, "Smith,Thomas ", "Biological"), born(thomas_birth),
                                   kin("Son     ", 5, "Brown,Peter ", "Adopted"), born(peter_birth)})},
        {"Smith,Mary Ann", image("Card 0002 Sex:F  Occup: ____________________", mary_birth,
                                 {kin("Husband", 1, "Smith,John Paul ", nullptr), marriage,
                                  kin("Daughter", 4, "Smith,Sarah ", "Biological"), born(sarah_birth),
                                  kin("Son     ", 3, "Smith,Thomas ", "Biological"), born(thomas_birth)})},
        {"Smith,Thomas", image("Card 0003 Sex:M  Occup: ____________________", thomas_birth,
                               {kin("Father", 1, "Smith,John Paul ", "Biological"),
                                kin("Mother", 2, "Smith,Mary Ann ", "Biological"),
                                kin("Son     ", 6, "Smith,William ", "Biological"), born(william_birth)})},
        {"Smith,Sarah", image("Card 0004 Sex:F  Occup: ____________________", sarah_birth,
                              {kin("Father", 1, "Smith,John Paul ", "Biological"),
                               kin("Mother", 2, "Smith,Mary Ann ", "Biological")})},
        {"Brown,Peter", image("Card 0005 Sex:M  Occup: ____________________", peter_birth,
                              {kin("Father", 1, "Smith,John Paul ", "Adopted")})},
        {"Smith,William", image("Card 0006 Sex:M  Occup: ____________________", william_birth,
                                {kin("Father", 3, "Smith,Thomas ", "Biological")})},
    };
    // Trailing blanks are not on the screen.
    for (Expected& card : cards)
        for (std::string& line : card.lines) line.erase(line.find_last_not_of(' ') + 1);

    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_open_number_list(tmux));
    ASSERT_TRUE(e2e_wait(tmux, e2e_list_entry("Smith,William ", 6, "In File")));
    bool first = true;
    for (const Expected& card : cards) {
        SCOPED_TRACE(card.name);
        if (!first) tmux.send_keys({"Down"});
        first = false;
        std::vector<std::string> lines;
        ASSERT_TRUE(e2e_peek(tmux, card.name, &lines));
        EXPECT_EQ(lines, card.lines);
    }
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F2 - See cards on desk"));
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0);
}

} // namespace
