// The searches beyond number and name, as a user runs them in a real
// terminal: by the sound of a surname on cards typed in at the search menu,
// and by place and by a range of years on the sample family.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

// Creates a card from the search menu and leaves its form at once.
::testing::AssertionResult add_card(Tmux& tmux, const E2eCard& card) {
    ::testing::AssertionResult r = e2e_press(tmux, {"F3"}, "Enter Surname");
    // Each step runs only if the one before succeeded, so the first failure, with its message, is
    // what the caller's ASSERT_TRUE reports.
    if (r) r = e2e_fill_new_card(tmux, card);
    if (r) r = e2e_wait_row(tmux, 2, "<- Is this entry OK? Yes");
    // Escape at the question ends the form. Waiting for the menu text matters because the next
    // call begins with F3, which has to reach the search menu.
    if (r) r = e2e_press(tmux, {"Escape"}, "F2 - See cards on desk");
    return r;
}

// The entries of the list under the row that holds its title.
std::vector<std::string> list_under(Tmux& tmux, const std::string& title) {
    // The screen is read once, so the title and the entries come from the same moment.
    std::vector<std::string> rows = e2e_rows(tmux), entries;
    int at = -1;
    // There is no break, so the lowest row holding the title wins; with no match, at stays -1.
    for (int row = 0; row < 25; row++)
        if (rows[size_t(row)].find(title) != std::string::npos) at = row;
    // Without the test of at, a missing title would start the reading at row 0 instead of giving
    // an empty list. Row 24, the last, is left out: with the title in row 4, rows 5 to 23 are
    // read.
    for (int row = at + 1; at >= 0 && row < 24; row++) {
        std::string entry = e2e_inside_frame(e2e_inside_frame(rows[size_t(row)]));
        // The first empty row or horizontal rule ends the list, so nothing below a gap is
        // returned.
        if (entry.empty() || entry.find("───") != std::string::npos) break;
        entries.push_back(entry);
    }
    return entries;
}

std::string file_bytes(const std::string& path) {
    // Binary mode keeps line ends untranslated. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(SearchBySound, SmythListsSmithAndSchmidtButNotJones) {
    TempDir dir;
    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_create_pair(tmux));
    ASSERT_TRUE(add_card(tmux, {"Smith,John", "M", "", "", ""}));
    ASSERT_TRUE(add_card(tmux, {"Jones,Mary", "F", "", "", ""}));
    ASSERT_TRUE(add_card(tmux, {"Schmidt,Anna", "F", "", "", ""}));

    ASSERT_TRUE(e2e_press(tmux, {"F9"}, "Surname that sounds like:"));
    ASSERT_TRUE(e2e_type(tmux, "Smyth", {"Enter"}, "Sounds like: \"Smyth\""));
    // Comparing the whole vector also proves that Jones is absent. Schmidt, made third, is
    // expected ahead of Smith, made first, so this list is not in rising card number order.
    EXPECT_EQ(list_under(tmux, "Sounds like"),
              (std::vector<std::string>{e2e_list_entry("Schmidt,Anna", 3, "New"),
                                        e2e_list_entry("Smith,John", 1, "New")}))
        << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F9 - Search by sound of surname"));
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0);
}

TEST(SearchByPlaceAndDate, ThePlaceAndTheYearsOfTheSampleFamilyFindTheirCards) {
    TempDir dir;
    // The program works on copies in the temporary directory, which leaves the sample in the build
    // directory as it was.
    for (const char* ext : {".CRD", ".KEY"})
        dir.write(std::string("SAMPLE") + ext, file_bytes(build_dir() + "/sample/SAMPLE" + ext));
    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, dir, "SAMPLE"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F10 - Search by place and date"));

    // Every event at Harlow Bay, in card number order.
    ASSERT_TRUE(e2e_press(tmux, {"F10"}, "Place contains:"));
    // The first Enter ends the place and the other two pass both year fields empty, so no range of
    // years is set.
    ASSERT_TRUE(e2e_type(tmux, "harlow bay", {"Enter", "Enter", "Enter"}, "Which event:"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Events at \"harlow bay\""));
    std::vector<std::string> found = list_under(tmux, "Events at");
    // This has to stop the test on failure, because found[1] and back() below need entries to
    // exist. The number of entries between the second and the last is left open.
    ASSERT_GE(found.size(), 3u) << tmux.capture();
    EXPECT_EQ(found[0], e2e_list_entry("Hollenbeck,Josiah Amos", 1, "In File"));
    EXPECT_EQ(found[1], e2e_list_entry("Dunmore,Clara Beth", 3, "In File"));
    EXPECT_EQ(found.back(), e2e_list_entry("Okafor,David Peter", 34, "In File"));
    std::vector<std::string> card;
    ASSERT_TRUE(e2e_peek(tmux, "Hollenbeck,Josiah Amos", &card));
    bool at_harlow = false;
    // The card spells the place with capitals while the search text was typed in small letters, so
    // a match also shows that case does not matter.
    for (const std::string& line : card)
        at_harlow = at_harlow || line.find("Place:Harlow Bay") != std::string::npos;
    EXPECT_TRUE(at_harlow);
    // The list has to be back after the peek before Escape is sent, so that the key leaves the
    // list.
    ASSERT_TRUE(e2e_wait(tmux, "Events at \"harlow bay\""));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F10 - Search by place and date"));

    // Births from 1880 to 1889, anywhere.
    ASSERT_TRUE(e2e_press(tmux, {"F10"}, "Place contains:"));
    // Enter on the empty place sets no limit by place.
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Years from:"));
    ASSERT_TRUE(e2e_type(tmux, "1880", {"Enter"}, "Years from:"));
    ASSERT_TRUE(e2e_type(tmux, "1889", {"Enter"}, "Which event:"));
    // Two Downs move from the first choice, taken by a plain Enter in the search above, to the
    // third, which the title shows to be births.
    ASSERT_TRUE(e2e_press(tmux, {"Down", "Down", "Enter"}, "Birth 1880-1889"));
    found = list_under(tmux, "Birth 1880-1889");
    // The cards come in rising number order with gaps, such as 9 and 13; an extra, missing or
    // misplaced card fails the comparison.
    EXPECT_EQ(found, (std::vector<std::string>{e2e_list_entry("Hollenbeck,Samuel Josiah", 6, "In File"),
                                               e2e_list_entry("Hollenbeck,Ada Mae", 7, "In File"),
                                               e2e_list_entry("Hollenbeck,Walter", 8, "In File"),
                                               e2e_list_entry("Marwood,Eliza Jane", 10, "In File"),
                                               e2e_list_entry("Marwood,George Henry", 11, "In File"),
                                               e2e_list_entry("Fenwick,Robert", 12, "In File"),
                                               e2e_list_entry("Royce,Agnes", 14, "In File")}))
        << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F10 - Search by place and date"));
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0);
}

} // namespace
