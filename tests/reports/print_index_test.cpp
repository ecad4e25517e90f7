// The index by number, surname and first name, as written to a text file:
// the page header with its number, the lines of the main cards (one per name
// in the name orders), the page filled to its length, and ESC stopping it.
#include "print_jobs_fixture.h"

using namespace kinfolio;

namespace {

using IndexTest = PrintJobTest;

// The whole first page of an index holding these entry lines.
std::vector<std::string> index_page(const std::string& header, const std::vector<std::string>& entries) {
    // The fixed top takes three lines, so entries start on the fourth. The layout must match byte
    // for byte, because the tests compare whole pages.
    std::vector<std::string> page = {header, RULE, ""};
    page.insert(page.end(), entries.begin(), entries.end());
    // Pads to the 66-line page; the three index entries of the numeric case, for example, are
    // followed by 60 empty lines. More than 63 entries would be cut off here without notice, so
    // this helper serves one-page indexes only.
    page.resize(66, "");
    return page;
}

TEST_F(IndexTest, EachOrderListsTheMainCardsUnderANumberedHeader) {
    struct Case {
        int key;
        const char* title;
        std::vector<std::string> page;
    };
    // Card 2 carries two names, so it has one line by number but two in either name order, while
    // the deleted card 3 has none. Equal first names are ordered by surname: Mary Ann Brown stands
    // before Mary Ann Smith. The headers expect pages 1, 2 and 3, so the cases depend on running
    // in this order on one print channel.
    const Case cases[] = {
        {KEY_F2, "Print Index - Numeric",
         index_page(" Numerical Index                    Page  1",
                    {"        1     Smith,John (1850 - 1920)", "        2     Brown,Mary Ann(1855 - )",
                     "        4     Jones,Al  ( ? - )"})},
        {KEY_F3, "Print Index - Full Name",
         index_page(" Index by Surname                   Page  2",
                    {"        Brown,Mary Ann(1855 - )                         2",
                     "        Jones,Al  ( ? - )                               4",
                     "        Smith,John (1850 - 1920)                        1",
                     "        Smith,Mary Ann(1855 - )                         2"})},
        {KEY_F4, "Print Index - First Name",
         index_page(" Index by First Name                Page  3",
                    {"        Al  Jones ( ? - )                               4",
                     "        John  Smith(1850 - 1920)                        1",
                     "        Mary Ann Brown(1855 - )                         2",
                     "        Mary Ann Smith(1855 - )                         2"})},
    };
    int job = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string name = "index" + std::to_string(++job) + ".txt";
        std::vector<std::string> screens;
        // Passing true adds a Return that accepts the starting page number offered, which lets the
        // numbering continue from the previous job.
        run_job([] { print_index(session()); }, keys_of({{c.key}, to_text_file(name, true)}), &screens);
        EXPECT_TRUE(any_screen_shows(screens, c.title));
        EXPECT_EQ(file_lines(name), c.page);
        // The page numbers run on from job to job.
        EXPECT_EQ(print_channel.next_page_number, job + 1);
    }
}

TEST_F(IndexTest, ScreenOffersTheThreeOrdersAndRefusesOtherKeys) {
    std::vector<std::string> screens;
    vconsole_clear_tones();
    // Here ESC ends the flow itself, so run_job, which expects the flow to be left waiting for a
    // key, would not fit.
    FlowResult r = run_flow_watching([] { print_index(session()); }, {KEY_F5, KEY_ESC}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_TRUE(any_screen_shows(screens, "   An index is simply an ordered list of the cards"));
    EXPECT_TRUE(any_screen_shows(screens, "     o   Alphabetical by First Name"));
    EXPECT_TRUE(any_screen_shows(screens, "F2 - Number   F3 - Surname   F4 - First Name"));
    EXPECT_TRUE(any_screen_shows(screens, "ESC - Reports"));
    EXPECT_EQ(vconsole_tones(), std::vector<int>{ATTENTION_TONE});
}

TEST_F(IndexTest, ReportsMenuLeadsToTheThreeScreensAndBack) {
    std::vector<std::string> screens;
    vconsole_clear_tones();
    // One screen is recorded per key read: even indexes show the menu, odd ones the screen just
    // entered, and the last ESC leaves the menu.
    FlowResult r = run_flow_watching([] { reports_menu(session()); },
                                     {KEY_F2, KEY_ESC, KEY_F3, KEY_ESC, KEY_F5, KEY_ESC, KEY_ESC}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    ASSERT_EQ(screens.size(), 7u);
    EXPECT_NE(screens[1].find("Print Cards"), std::string::npos) << screens[1];
    EXPECT_NE(screens[3].find("Print Index"), std::string::npos) << screens[3];
    EXPECT_NE(screens[5].find("Worksheet"), std::string::npos) << screens[5];
    EXPECT_NE(screens[5].find("   6 - Done"), std::string::npos) << screens[5];
    EXPECT_NE(screens[6].find("REPORTS"), std::string::npos) << screens[6];
    EXPECT_TRUE(vconsole_tones().empty());
}

TEST_F(IndexTest, EscapeStopsTheListAndTheNextJobPrintsInFull) {
    // Every byte sent polls the keyboard once: the ESC that follows the 44
    // keys taken by the header line and its line end stops the output there.
    std::vector<int> keys = keys_of({{KEY_F2}, to_text_file("cut.txt", true)});
    // The header has 43 characters, so these keys last through its CR; the ESC is read with the
    // LF, which still reaches the file. A change in the header's length changes this count.
    keys.insert(keys.end(), 44, 'x');
    keys.push_back(KEY_ESC);
    run_job([] { print_index(session()); }, keys);
    // A stopped page is not filled up to 66 lines.
    EXPECT_EQ(tmp.read("cut.txt"), " Numerical Index                    Page  1\r\n");

    // Runs on the same channel without a reset, so a stop left over from the first job would
    // shorten this file.
    run_job([] { print_index(session()); }, keys_of({{KEY_F2}, to_text_file("full.txt", true)}));
    EXPECT_EQ(file_lines("full.txt").size(), 66u);
}

TEST_F(IndexTest, AfterACardJobTheIndexStillNumbersItsPages) {
    report_list_add(session().family, 1);
    run_job([] { print_cards(session()); },
            keys_of({{KEY_F4, KEY_ENTER, KEY_ENTER}, to_text_file("card.txt", false)}));
    // The test rests on this state: the card job leaves no page number column, and the index has
    // to set its own for the number to appear in its header.
    ASSERT_EQ(print_channel.page_number_column, 0);

    std::vector<std::string> screens;
    run_job([] { print_index(session()); }, keys_of({{KEY_F2}, to_text_file("after.txt", true)}), &screens);
    // The card job has not advanced the page numbering.
    EXPECT_TRUE(any_screen_shows(screens, " Starting page number:1"));
    std::vector<std::string> lines = file_lines("after.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], " Numerical Index                    Page  1");
}

} // namespace
