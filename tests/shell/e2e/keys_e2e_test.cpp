// The keyboard of the built program in tmux under the terminal types people
// run it with: TERM=xterm inside tmux (which sends Home as ESC [1~ where
// xterm's description names ESC OH), and TERM=linux (whose description names
// F1 as ESC [[A where tmux sends ESC OP). Also letters beyond ASCII typed as
// UTF-8 into a card's name, kept in the card file as code page 437 bytes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

// Starts the program in dir with the terminal type, LANG=C.UTF-8 and more
// variables.
bool start(Tmux& tmux, const TempDir& dir, const std::string& term, const std::string& args,
           const std::vector<std::pair<std::string, std::string>>& env = {}) {
    TmuxOptions options;
    options.term = term;
    options.cwd = dir.path();
    options.env.push_back({"LANG", "C.UTF-8"});
    for (const auto& variable : env) options.env.push_back(variable);
    return tmux.start(shell_quote(kinfolio_binary()) + " " + args, options);
}

// The first row holding text, or -1.
int row_of(Tmux& tmux, const std::string& text) {
    std::vector<std::string> rows = e2e_rows(tmux);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        if (rows[row].find(text) != std::string::npos) return row;
    return -1;
}

// The row below "Enter Surname", where its field is, without the frames.
std::string surname_field(Tmux& tmux) {
    int row = row_of(tmux, "Enter Surname");
    if (row < 0) return "";
    std::string text = e2e_rows(tmux)[row + 1];
    // Inside the search window: the text after the second vertical line.
    const std::string bar = "│";
    size_t first = text.find(bar);
    size_t second = first == std::string::npos ? first : text.find(bar, first + bar.size());
    if (second == std::string::npos) return "";
    std::string inside = text.substr(second + bar.size());
    size_t end = inside.find(bar);
    inside = inside.substr(0, end);
    size_t last = inside.find_last_not_of(' ');
    return last == std::string::npos ? "" : inside.substr(0, last + 1);
}

// Under TERM=xterm in tmux the name is typed with Home, Insert and End, which
// tmux sends in its own forms; overwrite ("M" over "M") and insert ("Mü"
// before "ller") both show they arrived. The card is saved, and the next run
// finds it by the name typed with its letters, and shows it so. The card file
// holds ü and ë as their code page bytes 0x81 and 0x89, and the comments'
// letters likewise.
TEST(KeysInTmux, AccentedNameTypedWithHomeEndInsertIsSavedFoundAndShown) {
    TempDir dir;
    {
        Tmux tmux;
        ASSERT_TRUE(start(tmux, dir, "xterm", "FAM"));
        ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
        ASSERT_TRUE(e2e_create_pair(tmux));
        ASSERT_TRUE(e2e_press(tmux, {"F3"}, "Enter Surname"));
        ASSERT_TRUE(e2e_wait_cursor_row(tmux, row_of(tmux, "Enter Surname") + 1));
        tmux.send_text("ller,Zo");
        ASSERT_TRUE(e2e_wait(tmux, " ller,Zo"));
        tmux.send_keys({"Home", "IC"});
        tmux.send_text("Mü");
        ASSERT_TRUE(e2e_wait(tmux, " Müller,Zo"));
        tmux.send_keys({"End"});
        tmux.send_text("ë");
        ASSERT_TRUE(e2e_wait(tmux, " Müller,Zoë"));
        tmux.send_keys({"IC", "Home"});
        tmux.send_text("M");
        tmux.send_keys({"End"});
        tmux.send_text("!");
        ASSERT_TRUE(e2e_wait(tmux, " Müller,Zoë!"));
        tmux.send_keys({"BSpace"});
        ASSERT_TRUE(e2e_wait_gone(tmux, "Zoë!"));
        EXPECT_EQ(surname_field(tmux), " Müller,Zoë") << tmux.capture();

        ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Enter Middle Name"));
        ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Sex: "));
        ASSERT_TRUE(e2e_type(tmux, "F", {"Enter"}, "Enter birth"));
        tmux.send_keys({"Enter"});
        ASSERT_TRUE(e2e_wait(tmux, "Enter birth place"));
        tmux.send_keys({"Enter"});
        ASSERT_TRUE(e2e_wait_row(tmux, 2, "<- Is this entry OK? Yes"));
        EXPECT_NE(e2e_rows(tmux)[2].find("│ Müller,Zoë  └"), std::string::npos) << tmux.capture();
        // The comments take the letters too, but not è: its byte is a stored
        // text's line end.
        ASSERT_TRUE(e2e_walk_to_links(tmux));
        ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Enter data for a parent? No"));
        ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Enter data for a child? No"));
        tmux.send_keys({"Enter"});
        ASSERT_TRUE(e2e_wait_cursor_row(tmux, 3 + 10));
        ASSERT_TRUE(e2e_type(tmux, "Née à Zürich, Ålesund è.", {}, "Née à Zürich, Ålesund ."));
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F2 - See cards on desk"));
        ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
        ASSERT_EQ(tmux.exit_code(), 0) << tmux.capture();
    }
    std::string cards = dir.read("FAM.CRD");
    EXPECT_NE(cards.find("M\x81ller,Zo\x89"), std::string::npos);
    EXPECT_NE(cards.find("N\x82"
                         "e \x85 Z\x81rich, \x8F"
                         "lesund ."),
              std::string::npos);
    EXPECT_EQ(cards.find("\xC3"), std::string::npos) << "no UTF-8 in the card file";

    Tmux tmux;
    ASSERT_TRUE(start(tmux, dir, "xterm", "FAM"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_press(tmux, {"F5"}, "Name to look for:"));
    ASSERT_TRUE(e2e_type(tmux, "Müller", {"Enter"}, "Card by full name: \"Müller\""));
    // The list pads the name to its column by cells, not by bytes.
    std::string entry = e2e_list_entry("M_ller,Zo_", 1, "In File");
    entry.replace(entry.find('_'), 1, "ü");
    entry.replace(entry.find('_'), 1, "ë");
    EXPECT_TRUE(e2e_wait(tmux, entry));
    std::vector<std::string> card;
    ASSERT_TRUE(e2e_peek(tmux, "Müller,Zoë", &card));
    ASSERT_GE(card.size(), 2u);
    EXPECT_EQ(card[1], "Card 0001 Sex:F  Occup: ____________________");
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
}

// Under TERM=linux every function key the menus use opens what it names: F1
// help, F12 the screen print, F2 to F5 the main menu's choices, F3 to F8 the
// search menu's, F2 the desk list and F9 its peek.
TEST(KeysInTmux, FunctionKeysWorkAtTheMenusUnderTermLinux) {
    TempDir dir;
    TempDir spool;
    dir.write("kinfolio.hlp", ".main\nThe main menu opens the others.\n");
    Tmux tmux;
    ASSERT_TRUE(start(tmux, dir, "linux", "FAM", {{"KINFOLIO_LPT1", spool.file("lpt1.txt")}}));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));

    ASSERT_TRUE(e2e_press(tmux, {"F1"}, "The main menu opens the others."));
    tmux.send_keys({"Escape"});
    ASSERT_TRUE(e2e_wait_gone(tmux, "The main menu opens the others."));

    tmux.send_keys({"F12"});
    std::string printed;
    for (int i = 0; i < 100 && std::count(printed.begin(), printed.end(), '\n') < 25; i++) {
        usleep(50 * 1000);
        printed = spool.read("lpt1.txt");
    }
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 25) << printed;
    EXPECT_NE(printed.find("FAMILY RELATIONSHIP DATA BASE"), std::string::npos) << printed;

    const struct {
        const char* key;
        const char* shows;
    } main_menu[] = {{"F3", "REPORTS"}, {"F4", "F5-Get New File"}, {"F5", "F2 - System Setup"}};
    for (const auto& c : main_menu) {
        ASSERT_TRUE(e2e_press(tmux, {c.key}, c.shows)) << c.key;
        tmux.send_keys({"Escape"});
        ASSERT_TRUE(e2e_wait_gone(tmux, c.shows)) << c.key;
        ASSERT_TRUE(e2e_wait(tmux, "F2 - Get Card")) << c.key;
    }

    ASSERT_TRUE(e2e_create_pair(tmux)); // F2
    ASSERT_TRUE(e2e_press(tmux, {"F3"}, "Enter Surname"));
    ASSERT_TRUE(e2e_fill_new_card(tmux, {"Smith,Ann", "F", "", "", ""}));
    ASSERT_TRUE(e2e_wait_row(tmux, 2, "<- Is this entry OK? Yes"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F2 - See cards on desk"));
    const struct {
        const char* key;
        const char* shows;
        const char* leave;
    } search_menu[] = {
        {"F4", "Select card number", "Escape"},         {"F5", "Search for full name", "Escape"},
        {"F6", "Search for first name", "Escape"},      {"F7", "No Ancestors of Smith,Ann", "Space"},
        {"F8", "No Descendants of Smith,Ann", "Space"},
    };
    for (const auto& c : search_menu) {
        ASSERT_TRUE(e2e_press(tmux, {c.key}, c.shows)) << c.key;
        tmux.send_keys({c.leave});
        ASSERT_TRUE(e2e_wait_gone(tmux, c.shows)) << c.key;
        ASSERT_TRUE(e2e_wait(tmux, "F8 - Search by descendents")) << c.key;
    }
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "Cards on Desk"));
    std::vector<std::string> card;
    ASSERT_TRUE(e2e_peek(tmux, "Smith,Ann", &card)); // F9
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F8 - Search by descendents"));
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
}

} // namespace
