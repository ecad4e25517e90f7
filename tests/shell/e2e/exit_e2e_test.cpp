// Nothing typed is lost on the way out: a card edited and never saved is filed
// when the program is shut down (SIGTERM), when its terminal goes away
// (SIGHUP) and when the user leaves with ESC; the next run finds it.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

enum class WayOut { TERMINATE, HANGUP, ESCAPE };

const char* way_name(WayOut way) {
    switch (way) {
        case WayOut::TERMINATE: return "SIGTERM";
        case WayOut::HANGUP: return "SIGHUP";
        case WayOut::ESCAPE: return "ESC";
    }
    return "?";
}

// The card window puts image line n on screen row 3 + n while it is not
// scrolled; the tab with the card's name is row 2.
constexpr int CARD_ROW0 = 3;

const E2eCard JOHN = {"Smith,John Paul", "M", "12 mar 1821", "", "Boston"};

// A new pair and card, then the occupation typed and the field left; the
// card is changed and nothing has been saved.
::testing::AssertionResult make_unsaved_card(Tmux& tmux) {
    ::testing::AssertionResult r = e2e_wait(tmux, "F5 - Utilities");
    if (r) r = e2e_create_pair(tmux);
    if (r) r = e2e_press(tmux, {"F3"}, "Enter Surname");
    if (r) r = e2e_fill_new_card(tmux, JOHN);
    if (r) r = e2e_wait_row(tmux, 2, "<- Is this entry OK? Yes");
    if (r) tmux.send_keys({"Enter"});
    if (r) r = e2e_wait_row(tmux, CARD_ROW0, "<- Is this entry OK? Yes");
    if (r) tmux.send_keys({"Enter"});
    if (r) r = e2e_wait_cursor_row(tmux, CARD_ROW0 + 1); // the sex field
    if (r) tmux.send_keys({"Enter"});                    // on to the occupation
    if (r) r = e2e_type(tmux, "Weaver", {"Enter"}, "Occup: Weaver");
    if (r) r = e2e_wait_cursor_row(tmux, CARD_ROW0 + 2); // the street field
    return r;
}

bool process_gone(pid_t pid, int timeout_ms) {
    for (int waited = 0; waited <= timeout_ms; waited += 40) {
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return false;
}

// The disk marker files (eight digits, ".tmp") left in the directory.
std::string markers_left(const TempDir& dir) {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension().string() == ".tmp") names += entry.path().filename().string() + " ";
    return names;
}

TEST(WayOut, UnsavedCardIsFiledOnTerminateHangupAndEsc) {
    for (WayOut way : {WayOut::TERMINATE, WayOut::HANGUP, WayOut::ESCAPE}) {
        SCOPED_TRACE(way_name(way));
        TempDir dir;
        {
            Tmux tmux;
            ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
            ASSERT_TRUE(make_unsaved_card(tmux));
            pid_t pid = e2e_pid(tmux);
            ASSERT_GT(pid, 0);

            switch (way) {
                case WayOut::TERMINATE: ASSERT_EQ(kill(pid, SIGTERM), 0); break;
                case WayOut::HANGUP:
                    // The terminal goes away under the program.
                    tmux.run("kill-server");
                    break;
                case WayOut::ESCAPE:
                    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F2 - See cards on desk"));
                    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "ESC - Exit Program"));
                    tmux.send_keys({"Escape"});
                    ASSERT_TRUE(e2e_wait(tmux, "Filing Cards"));
                    EXPECT_TRUE(e2e_wait(tmux, "Card:1: Smith,John Paul"));
                    ASSERT_TRUE(e2e_wait(tmux, "PRESS ANY KEY"));
                    tmux.send_keys({"Space"});
                    break;
            }
            EXPECT_EQ(tmux.exit_code(10000), 0);
            EXPECT_TRUE(process_gone(pid, 5000));
        }
        ASSERT_TRUE(dir.exists("FAM.CRD"));
        ASSERT_TRUE(dir.exists("FAM.KEY"));
        EXPECT_EQ(markers_left(dir), "");

        Tmux tmux;
        ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
        ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
        ASSERT_TRUE(e2e_open_number_list(tmux));
        ASSERT_TRUE(e2e_wait(tmux, "In File"));
        std::vector<std::string> rows = e2e_rows(tmux);
        EXPECT_NE(rows[10].find("│ Smith,John Paul                    1      In File   │"), std::string::npos)
            << tmux.capture();
        std::vector<std::string> card;
        ASSERT_TRUE(e2e_peek(tmux, "Smith,John Paul", &card));
        ASSERT_GE(card.size(), 5u);
        EXPECT_EQ(card[0], "aka: (none)");
        EXPECT_EQ(card[1], "Card 0001 Sex:M  Occup: Weaver");
        EXPECT_EQ(card[4], "Birth   Date:  12 Mar 1821       Place:Boston");
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F2 - See cards on desk"));
        ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
        EXPECT_EQ(tmux.exit_code(), 0);
    }
}

// A shutdown in the middle of making a link, on a card read from the file
// (not changed before): the new card is filed with its half of the link, so
// the old card must be filed with the other half. Neither card may point at
// the other alone.
TEST(WayOut, ShutdownInsideALinkDialogueKeepsBothHalvesOfTheLink) {
    struct Case {
        const char* what;
        const char* wait_for; // the dialogue step at which the shutdown comes
        bool spouse;
    } cases[] = {
        {"new wife, at the marriage date", "Enter marriage Date", true},
        {"new son, at his relationship", "Relationship:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        {
            Tmux tmux;
            ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
            ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
            ASSERT_TRUE(e2e_create_pair(tmux));
            ASSERT_TRUE(e2e_press(tmux, {"F3"}, "Enter Surname"));
            ASSERT_TRUE(e2e_fill_new_card(tmux, JOHN));
            ASSERT_TRUE(e2e_wait_row(tmux, 2, "<- Is this entry OK? Yes"));
            ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F2 - See cards on desk"));
            ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
            ASSERT_EQ(tmux.exit_code(), 0);
        }
        {
            Tmux tmux;
            ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
            ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
            ASSERT_TRUE(e2e_open_number_list(tmux));
            ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Smith,John Paul  └"));
            ASSERT_TRUE(e2e_walk_to_links(tmux));
            if (c.spouse) {
                ASSERT_TRUE(e2e_press(tmux, {"Y", "Enter"}, "Is there already a card for this spouse?"));
            } else {
                ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Enter data for a parent? No"));
                ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Enter data for a child? No"));
                ASSERT_TRUE(e2e_press(tmux, {"Y", "Enter"}, "Is there already a card for this child?"));
            }
            ASSERT_TRUE(e2e_press(tmux, {"N", "Enter"}, "Enter Surname"));
            ASSERT_TRUE(e2e_fill_new_card(
                tmux, {c.spouse ? "Smith,Mary Ann" : "Smith,Thomas", c.spouse ? "F" : "M", "", "", ""}));
            ASSERT_TRUE(e2e_wait(tmux, c.wait_for));
            ASSERT_EQ(kill(e2e_pid(tmux), SIGTERM), 0);
            EXPECT_EQ(tmux.exit_code(10000), 0);
        }
        Tmux tmux;
        ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
        ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
        // Both cards were filed: the file holds every card its header counts.
        tmux.send_keys({"F2"});
        for (int waited = 0;
             waited < 5000 && tmux.capture().find("F4 - Search for card by number") == std::string::npos;
             waited += 40) {
            if (tmux.capture().find("Card file is short") != std::string::npos) {
                ADD_FAILURE() << "the new card was not filed:\n" << tmux.capture();
                tmux.send_keys({"Space"});
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        ASSERT_TRUE(e2e_wait(tmux, "F4 - Search for card by number"));
        ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Select card number"));
        ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Cards by Number"));
        std::vector<std::string> john, other;
        ASSERT_TRUE(e2e_peek(tmux, "Smith,John Paul", &john));
        tmux.send_keys({"Down"});
        ASSERT_TRUE(e2e_peek(tmux, c.spouse ? "Smith,Mary Ann" : "Smith,Thomas", &other));
        auto lists = [](const std::vector<std::string>& lines, const std::string& card) {
            for (const std::string& line : lines)
                if (line.find(card) != std::string::npos) return true;
            return false;
        };
        EXPECT_EQ(lists(john, "Card 0002:"), lists(other, "Card 0001:"))
            << "John:\n"
            << ::testing::PrintToString(john) << "\nother:\n"
            << ::testing::PrintToString(other);
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F2 - See cards on desk"));
        ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
        EXPECT_EQ(tmux.exit_code(), 0);
    }
}

// The terminal closed or a shutdown while the way out shows its filing
// window: the cards are already written, and the pair must still be closed
// as on any orderly exit: both files carry the same stamp and no disk marker
// is left behind.
TEST(WayOut, SignalAtTheExitFilingWindowStillClosesThePair) {
    for (int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number == SIGTERM ? "SIGTERM" : "SIGHUP");
        TempDir dir;
        {
            Tmux tmux;
            ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
            ASSERT_TRUE(make_unsaved_card(tmux));
            ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F2 - See cards on desk"));
            ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "ESC - Exit Program"));
            tmux.send_keys({"Escape"});
            ASSERT_TRUE(e2e_wait(tmux, "Card:1: Smith,John Paul"));
            ASSERT_TRUE(e2e_wait(tmux, "PRESS ANY KEY"));
            if (signal_number == SIGTERM)
                ASSERT_EQ(kill(e2e_pid(tmux), SIGTERM), 0);
            else
                tmux.run("kill-server");
            EXPECT_EQ(tmux.exit_code(10000), 0);
        }
        const std::string cards = dir.read("FAM.CRD"), keys = dir.read("FAM.KEY");
        ASSERT_GE(cards.size(), 19u);
        ASSERT_GE(keys.size(), 20u);
        EXPECT_EQ(cards.substr(15, 4), keys.substr(16, 4)) << "the stamps of the two files differ";
        EXPECT_EQ(markers_left(dir), "");

        Tmux tmux;
        ASSERT_TRUE(e2e_start(tmux, dir, "FAM"));
        ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
        ASSERT_TRUE(e2e_open_number_list(tmux));
        std::vector<std::string> card;
        ASSERT_TRUE(e2e_peek(tmux, "Smith,John Paul", &card));
        ASSERT_GE(card.size(), 2u);
        EXPECT_EQ(card[1], "Card 0001 Sex:M  Occup: Weaver");
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F2 - See cards on desk"));
        ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
        EXPECT_EQ(tmux.exit_code(), 0);
    }
}

} // namespace
