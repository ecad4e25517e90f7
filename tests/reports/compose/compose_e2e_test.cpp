// A report kept from one week to the next, in a real terminal: two charts
// composed on the screen, saved with F6, the program left and started again,
// the file loaded, the same form shown, and the report printed into a file.
#include "compose_fixture.h"

#include "support/e2e_keys.h"
#include "form/form.h"

using namespace kinfolio;

namespace {

// The terminal and the program it runs are found along the PATH the test
// started with.
class ComposeE2eTest : public ComposeTest {
public:
    void SetUp() override {
        ComposeTest::SetUp();
        setenv("PATH", found_place().path.c_str(), 1);
    }
};

// The form lines of the compose window (screen rows 6..11, inside its frame).
std::string form_of(Tmux& tmux) {
    std::vector<std::string> rows = e2e_rows(tmux);
    std::string form;
    for (int row = 6; row <= 11 && row < int(rows.size()); row++) {
        std::string line = rows[row];
        size_t left = line.find("│", line.find("│") + 1); // the compose window's left side
        size_t right = left == std::string::npos ? std::string::npos : line.find("│", left + 1);
        form += left == std::string::npos ? line : line.substr(left, right - left);
        form += "\n";
    }
    return form;
}

// From the compose choice: examine chart `number` and give its form.
::testing::AssertionResult examine(Tmux& tmux, int number, std::string* form) {
    ::testing::AssertionResult r = e2e_press(tmux, {"1", "Enter"}, "Which chart number?");
    if (r) r = e2e_type(tmux, std::to_string(number), {"Enter"}, "Setup (Chart " + std::to_string(number));
    if (r) r = e2e_wait(tmux, "What do you want to do?");
    if (r) *form = form_of(tmux);
    return r;
}

// From the compose choice: the two forms, chart 1 and chart 2.
::testing::AssertionResult examine_both(Tmux& tmux, std::string* forms) {
    std::string one, two;
    ::testing::AssertionResult r = examine(tmux, 1, &one);
    if (r) r = examine(tmux, 2, &two);
    *forms = one + "--\n" + two;
    return r;
}

// At a "Select an individual?" question: Yes, then card 1 by its number.
::testing::AssertionResult choose_card_one(Tmux& tmux) {
    ::testing::AssertionResult r = e2e_press(tmux, {"Enter"}, "F4 - Search for card by number");
    if (r) r = e2e_press(tmux, {"F4"}, "Select card number");
    if (r) r = e2e_type(tmux, "1", {"Enter"}, "Cards by Number");
    if (r) r = e2e_press(tmux, {"Enter"}, "For: Smith,John");
    if (r) r = e2e_wait(tmux, "RTN - Next Field   ↑ - Previous Field");
    return r;
}

// From the main menu with no report composed: a pedigree chart of John for 3
// generations, 12 characters per inch, his card images attached; and a
// descendant chart of him for 2 generations at 8 lines per inch with a page
// header. Ends at the compose choice.
::testing::AssertionResult compose_two_charts(Tmux& tmux) {
    ::testing::AssertionResult r = e2e_press(tmux, {"F3"}, "F4-Full Reports");
    if (r) r = e2e_press(tmux, {"F4"}, "Print Full Reports");
    if (r) r = e2e_press(tmux, {"F3"}, "Do you wish to compose a report? Yes");
    if (r) r = e2e_press(tmux, {"Enter"}, "Select chart type:");
    if (r) r = e2e_press(tmux, {"Enter"}, "Select an individual? Yes");
    if (r) r = choose_card_one(tmux);
    if (r) r = e2e_type(tmux, "3", {"Enter"}, "Y - Yes   N - No   RTN - Next Field");
    if (r) r = e2e_press(tmux, {"Enter"}, "What will be the page format?");
    if (r) r = e2e_press(tmux, {"2", "Enter"}, "Gen/pg:3");
    if (r) r = e2e_press(tmux, {"Enter"}, "Select lines per inch:");
    if (r) r = e2e_press(tmux, {"Enter"}, "Y - Yes   N - No   RTN - Next Field");
    if (r) r = e2e_press(tmux, {"Y", "Enter"}, "Att. Cards(yes)");
    if (r) r = e2e_press(tmux, {"Enter"}, "What do you want to do?");

    if (r) r = e2e_press(tmux, {"2", "Enter"}, "Select chart type:");
    if (r) r = e2e_press(tmux, {"2", "Enter"}, "Select an individual? Yes");
    if (r) r = choose_card_one(tmux);
    if (r) r = e2e_type(tmux, "2", {"Enter"}, "Generations:  2");
    if (r) r = e2e_press(tmux, {"Enter"}, "What will be the page format?");
    if (r) r = e2e_press(tmux, {"Enter"}, "Gen/pg:7");
    if (r) r = e2e_press(tmux, {"Enter"}, "Select lines per inch:");
    if (r) r = e2e_press(tmux, {"2", "Enter"}, "Line/in: 8");
    if (r) r = e2e_press(tmux, {"N", "Enter"}, "Pg Head(No )");
    if (r) r = e2e_press(tmux, {"Y", "Enter"}, "Enter header text");
    if (r) r = e2e_type(tmux, "Smith family page @p@", {"Escape"}, "What do you want to do?");
    return r;
}

// From the compose choice back to the main menu, and out of the program.
::testing::AssertionResult leave_program(Tmux& tmux) {
    ::testing::AssertionResult r = e2e_press(tmux, {"6", "Enter"}, "F2 - Load Report Configuration");
    if (r) r = e2e_press(tmux, {"Escape"}, "F4-Full Reports");
    if (r) r = e2e_press(tmux, {"Escape"}, "ESC - Exit Program");
    if (r) tmux.send_keys({"Escape"});
    return r;
}

TEST_F(ComposeE2eTest, ReportSavedOneWeekLoadsTheSameFormTheNextAndPrints) {
    DeskEntry* john = add_card({"Smith,John"});
    DeskEntry* frank = add_card({"Smith,Frank"});
    DeskEntry* mary = add_card({"Jones,Mary"});
    DeskEntry* kid = add_card({"Smith,Kid"});
    parent_of(john, frank);
    parent_of(john, mary);
    parent_of(kid, john);
    ASSERT_EQ(card_number(&john->card), 1);
    session().family.filing_quietly = true;
    FlowResult closed = run_flow([] { close_data_file_pair(session().family); }, {});
    session().family.filing_quietly = false;
    ASSERT_FALSE(closed.keys_ran_out) << closed.screen;

    std::string composed;
    {
        Tmux tmux;
        ASSERT_TRUE(e2e_start(tmux, tmp, "FAM"));
        ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
        ASSERT_TRUE(compose_two_charts(tmux));
        ASSERT_TRUE(examine_both(tmux, &composed));
        EXPECT_NE(composed.find("For: Smith,John"), std::string::npos) << composed;
        EXPECT_NE(composed.find("Descendant Setup (Chart 2 of 2)"), std::string::npos) << composed;
        // F6 and a new file.
        ASSERT_TRUE(e2e_press(tmux, {"F6"}, "Report Composition Files"));
        ASSERT_TRUE(e2e_press(tmux, {"F2"}, "Enter name for report file"));
        ASSERT_TRUE(e2e_type(tmux, "WEEKLY", {"Enter"}, "Data Saved"));
        ASSERT_TRUE(e2e_press(tmux, {"Space"}, "What do you want to do?"));
        ASSERT_TRUE(leave_program(tmux));
        EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
    }
    ASSERT_TRUE(tmp.exists("WEEKLY.RPD"));

    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, tmp, "FAM"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F3"}, "F4-Full Reports"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Print Full Reports"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "WEEKLY"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Data Loaded"));
    EXPECT_NE(tmux.capture().find("Load Report Data"), std::string::npos) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "F2 - Load Report Configuration"));
    ASSERT_TRUE(e2e_press(tmux, {"F3"}, "What do you want to do?"));
    std::string loaded;
    ASSERT_TRUE(examine_both(tmux, &loaded));
    EXPECT_EQ(loaded, composed);

    // Printed into a text file: the card questions first, as chart 1 attaches
    // the card images.
    ASSERT_TRUE(e2e_press(tmux, {"6", "Enter"}, "F2 - Load Report Configuration"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "How many cards on each page?"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Add blank worksheet entries to each printed card?"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Where should file be printed?"));
    ASSERT_TRUE(e2e_press(tmux, {"2", "Enter"}, "Starting page number"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Enter desired file name:"));
    ASSERT_TRUE(e2e_type(tmux, "WEEKLY.TXT", {"Enter"}, "Character Translation:"));
    ASSERT_TRUE(e2e_press(tmux, {"1", "Enter"}, "Done Processing Reports"));
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "F2 - Load Report Configuration"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F4-Full Reports"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "ESC - Exit Program"));
    tmux.send_keys({"Escape"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();

    std::string printed = tmp.read("WEEKLY.TXT");
    for (const char* part : {" CHART 1-1\r\n", "Smith,Frank", "Jones,Mary", " CHART 2-1\r\n",
                             "Smith family page 1", "Smith,Kid  ( ? - )  #0004", "Reference Data"})
        EXPECT_NE(printed.find(part), std::string::npos) << part << "\n" << printed;
}

} // namespace
