// The Worksheet screen: the blank entry counts, saving them with the
// configuration, and the blank worksheet on paper.
#include "print_jobs_fixture.h"
#include "form/form.h"

#include <algorithm>

using namespace kinfolio;

namespace {

using WorksheetTest = PrintJobTest;

TEST_F(WorksheetTest, BlankWorksheetCarriesTheConfiguredEntries) {
    // Spouses 2 (typed over the 1), parents 3, children 0, then print.
    std::vector<std::string> screens;
    run_job([] { worksheet_menu(session()); },
            keys_of({{'1', KEY_ENTER, '2', KEY_ENTER},
                     {'2', KEY_ENTER, '3', KEY_ENTER},
                     {'3', KEY_ENTER, '0', KEY_ENTER},
                     {'4', KEY_ENTER},
                     to_text_file("ws.txt", false)}),
            &screens);
    EXPECT_TRUE(any_screen_shows(screens, "Blank entries - Spouses: 1  Parents: 2  Children: 4"));
    EXPECT_TRUE(any_screen_shows(screens, "Change number of blank entries for Spouses:"));
    EXPECT_TRUE(any_screen_shows(screens, "   6 - Done"));
    EXPECT_TRUE(screen_contains("Blank entries - Spouses: 2  Parents: 3  Children: 0"));
    EXPECT_EQ(session().reports.cards_per_page, 1);
    EXPECT_TRUE(session().reports.add_worksheet_entries);
    EXPECT_EQ(session().family.current_card, nullptr);

    const std::string name = "Name:______________________________";
    std::vector<std::string> expected(5, "");
    expected.push_back(std::string(name.size() + 1, '\xC4') + '\xBF');
    expected.push_back(name + " \xB3");
    expected.push_back(std::string(name.size() + 1, ' ') + '\xC0' +
                       std::string(80 - name.size() - 2, '\xC4'));
    expected.push_back("aka: (none)");
    expected.push_back("Card ____ Sex:_  Occup: ____________________");
    std::vector<std::string> lines = file_lines("ws.txt");
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), expected);
    // The five event lines, then the blank entries, "Comments:", three line ends.
    std::vector<std::string> entries(lines.begin() + 17, lines.begin() + 26);
    EXPECT_EQ(entries,
              (std::vector<std::string>{BLANK_SPOUSE_LINES[0], BLANK_SPOUSE_LINES[1], BLANK_SPOUSE_LINES[0],
                                        BLANK_SPOUSE_LINES[1], BLANK_PARENT_LINES[0], BLANK_PARENT_LINES[0],
                                        BLANK_PARENT_LINES[0], "Comments:", ""}));
    EXPECT_EQ(lines[16].substr(0, 6), "Source");
    EXPECT_EQ(lines[61], RULE);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(BLANK_CHILD_LINES[0])), 0);
}

TEST_F(WorksheetTest, CountsAreSavedToTheConfigurationModulo256) {
    FlowResult r =
        run_flow([] { worksheet_menu(session()); },
                 keys_of({{'3', KEY_ENTER, KEY_DEL, '2', '6', '1', KEY_ENTER}, {'5', KEY_ENTER}, {KEY_ESC}}));
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(session().configuration.worksheet.children, 5);
    std::string cfg = tmp.read(CONFIG_FILE_NAME);
    ASSERT_EQ(cfg.size(), size_t(CONFIG_FILE_SIZE));
    EXPECT_EQ(cfg.substr(215, 3), std::string("\x01\x02\x05", 3));

    // "Done" leaves as ESC does.
    r = run_flow([] { worksheet_menu(session()); }, {KEY_ENTER});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
}

} // namespace
