// How two people are related, as a user asks it in a real terminal: the Old
// family is imported by kinged, a card is opened from the search menu, F6
// names a second person through the search menu again, and the window shows
// the ways they are related, closest first, with the path card by card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

// The Old family in the test's folder as the pair OLD.
::testing::AssertionResult import_old_family(const TempDir& dir) {
    std::string command = "cd " + shell_quote(dir.path()) + " && " + shell_quote(build_dir() + "/kinged") +
                          " import " + shell_quote(source_dir() + "/tests/kinship/data/old_family.ged") +
                          " OLD >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return ::testing::AssertionFailure() << "kinged could not import";
    return ::testing::AssertionSuccess();
}

// From the search menu: a full-name search for `name`, the first entry taken.
::testing::AssertionResult choose_by_name(Tmux& tmux, const std::string& name, const std::string& then) {
    ::testing::AssertionResult r = e2e_press(tmux, {"F5"}, "Name to look for:");
    if (r) r = e2e_type(tmux, name, {"Enter"}, "Card by full name");
    if (r) r = e2e_press(tmux, {"Enter"}, then);
    return r;
}

// The rows of the How Related window from its first text row, frame removed.
std::vector<std::string> window_rows(Tmux& tmux) {
    std::vector<std::string> rows = e2e_rows(tmux), inside;
    for (int row = 3; row < 22; row++) {
        std::string text = e2e_inside_frame(rows[size_t(row)]);
        // The window sits inside the card's frame: take the inner frame off too.
        inside.push_back(e2e_inside_frame(text));
    }
    return inside;
}

bool shows(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

TEST(HowRelated, MarriedThirdCousinsShowBothWaysAndTheLongPathCardByCard) {
    TempDir dir;
    ASSERT_TRUE(import_old_family(dir));
    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, dir, "OLD"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F5 - Search by full name"));
    ASSERT_TRUE(choose_by_name(tmux, "Old,Ivan", "F6 - How Related"));
    ASSERT_TRUE(e2e_press(tmux, {"F6"}, "F5 - Search by full name"));
    ASSERT_TRUE(choose_by_name(tmux, "Vale,Lena", "How Related"));

    std::vector<std::string> rows = window_rows(tmux);
    EXPECT_EQ(rows[0], " Way 1 of 2, 1 link") << tmux.capture();
    EXPECT_EQ(rows[1], " Lena Vale is Ivan Old's wife.");
    EXPECT_TRUE(shows(rows, " husband of         Lena Vale (b. 1950)")) << tmux.capture();

    ASSERT_TRUE(e2e_press(tmux, {"PgDn"}, "Way 2 of 2"));
    rows = window_rows(tmux);
    EXPECT_EQ(rows[1], " Lena Vale is Ivan Old's third cousin twice removed.") << tmux.capture();
    EXPECT_EQ(rows[2], " Common ancestors: Abel Old and Bess Old");
    const std::vector<std::string> path = {
        "                    Ivan Old (b. 1900)",   " son of             Gus Old (b. 1875)",
        " son of             Elsa Old (b. 1850)",   " daughter of        Carl Old (1825-1890)",
        " son of             Abel Old (1800-1870)", " and                Bess Old (1802-1880)",
        " parents of         Dora Old (1827-1899)", " mother of          Fritz Vale (b. 1852)",
        " father of          Hilda Vale (b. 1877)", " mother of          Jon Vale (b. 1902)",
        " father of          Kurt Vale (b. 1925)",  " father of          Lena Vale (b. 1950)",
    };
    for (size_t i = 0; i < path.size(); i++)
        EXPECT_EQ(rows[4 + i].substr(0, path[i].size()), path[i]) << tmux.capture();

    // ESC goes back to the card form.
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F6 - How Related"));
    EXPECT_TRUE(e2e_wait_gone(tmux, "How Related─"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0);
}

TEST(HowRelated, AHalfBrotherHasOneCommonAncestorAndTheWayPrintsIntoAFile) {
    TempDir dir;
    ASSERT_TRUE(import_old_family(dir));
    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, dir, "OLD"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F5 - Search by full name"));
    ASSERT_TRUE(choose_by_name(tmux, "Old,Carl", "F6 - How Related"));
    ASSERT_TRUE(e2e_press(tmux, {"F6"}, "F5 - Search by full name"));
    ASSERT_TRUE(choose_by_name(tmux, "Old,Otto", "How Related"));

    std::vector<std::string> rows = window_rows(tmux);
    EXPECT_EQ(rows[0], " Way 1 of 1, 2 links") << tmux.capture();
    EXPECT_EQ(rows[1], " Otto Old is Carl Old's half-brother.");
    EXPECT_EQ(rows[2], " Common ancestor: Abel Old");
    EXPECT_EQ(rows[4].substr(0, 38), "                    Carl Old (1825-189");
    EXPECT_EQ(rows[5].substr(0, 40), " son of             Abel Old (1800-1870)");
    EXPECT_EQ(rows[6].substr(0, 38), " father of          Otto Old (b. 1835)");

    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Where should file be printed?"));
    ASSERT_TRUE(e2e_press(tmux, {"2", "Enter"}, "Enter desired file name:"));
    ASSERT_TRUE(e2e_type(tmux, "way.txt", {"Enter"}, "Character Translation:"));
    ASSERT_TRUE(e2e_press(tmux, {"1", "Enter"}, "Way 1 of 1"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F6 - How Related"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0);

    std::string printed = dir.read("way.txt");
    EXPECT_NE(printed.find("Otto Old is Carl Old's half-brother.\r\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("son of             Abel Old (1800-1870)"), std::string::npos) << printed;
}

} // namespace
