// Card printing: the image of a card on paper with its name tab and
// comments, the slots of a page, the choice of cards (all, a block, the
// report list), the blank worksheet entries, and the questions on the way.
#include "print_jobs_fixture.h"
#include "form/form.h"

#include <algorithm>

using namespace kinfolio;

namespace {

using CardsTest = PrintJobTest;

// The index of the first line equal to `text` from `from` on, or -1.
int line_index(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
    auto at = std::find(lines.begin() + long(std::min(from, lines.size())), lines.end(), text);
    return at == lines.end() ? -1 : int(at - lines.begin());
}

// The keys that print a block of cards from `first` to `last` (the ending
// field is prefilled with the highest number, 4, and one typed digit
// replaces it), one card to a page, without worksheet entries, to a file.
std::vector<int> block_job(int first, int last, const std::string& file) {
    return keys_of({{KEY_F2, '2', KEY_ENTER, '0' + first, KEY_ENTER, '0' + last, KEY_ENTER},
                    {KEY_F4, KEY_ENTER, KEY_ENTER},
                    to_text_file(file, false)});
}

TEST_F(CardsTest, CardImageWithItsNameTabAndCommentsFillsOneSlot) {
    set_comment(john, std::string("one\ntwo   ") + char(138) + "three\n");
    std::vector<std::string> screens;
    run_job([] { print_cards(session()); }, block_job(1, 1, "card.txt"), &screens);
    EXPECT_TRUE(any_screen_shows(screens, "Number of records selected to print: 1"));

    std::vector<std::string> expected(5, ""); // the slot begins on line 4, then a line end
    expected.push_back(std::string(12, '\xC4') + '\xBF');
    expected.push_back("Smith,John  \xB3");
    expected.push_back(std::string(12, ' ') + '\xC0' + std::string(67, '\xC4'));
    expected.push_back("aka: (none)");
    expected.push_back("Card 0001 Sex:_  Occup: ____________________");
    // Street to "Comments:" as the screen shows them, less their trailing blanks.
    char buffer[CARD_LINE_SIZE];
    DeskEntry* kept = session().family.current_card;
    session().family.current_card = john;
    for (int k = 2; k <= comments_line(session()); k++) {
        std::string line = card_image_line(session(), buffer, k);
        line.erase(line.find_last_not_of(' ') + 1);
        expected.push_back(line);
    }
    session().family.current_card = kept;
    ASSERT_EQ(expected.back(), "Comments:");
    expected.insert(expected.end(), {"one", "two", "three"});
    expected.resize(61, "");  // the rest of the slot ...
    expected.push_back(RULE); // ... and its rule line,
    expected.resize(66, "");  // then the page is filled
    std::vector<std::string> lines = file_lines("card.txt");
    EXPECT_EQ(lines, expected);
}

TEST_F(CardsTest, ThreeCardsToAPageStartOnLinesFourTwentyFourAndFortyFour) {
    // All cards: 1, 2 and 4; the deleted card 3 is passed over.
    std::vector<std::string> screens;
    run_job([] { print_cards(session()); },
            keys_of({{KEY_F2, KEY_ENTER, KEY_ENTER},
                     {KEY_F4, '3', KEY_ENTER, KEY_ENTER},
                     to_text_file("all.txt", false)}),
            &screens);
    EXPECT_TRUE(any_screen_shows(screens, "   Number of cards selected to print: All"));
    EXPECT_TRUE(any_screen_shows(screens, "How many cards on each page? 3  "));
    std::vector<std::string> lines = file_lines("all.txt");
    ASSERT_EQ(lines.size(), 66u);
    const char* names[] = {"Smith,John  \xB3", "Brown,Mary Ann \xB3", "Jones,Al  \xB3"};
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(lines[size_t(4 + 20 * k)], "");
        EXPECT_EQ(lines[size_t(4 + 20 * k + 2)], names[k]); // the tab's roof is on line 4 + 20k + 1
    }
    EXPECT_EQ(line_index(lines, RULE), 23);
    EXPECT_EQ(line_index(lines, RULE, 24), 43);
    EXPECT_EQ(line_index(lines, RULE, 44), 61);
    EXPECT_EQ(tmp.read("all.txt").find("Adams"), std::string::npos);
    EXPECT_EQ(session().reports.cards_per_page, 3);
}

TEST_F(CardsTest, EscapeStopsTheJobWhichStillEndsAndClosesItsFile) {
    // The keyboard is polled before each card: an ESC waiting there stops the
    // job before the first one.
    FlowResult r = run_job([] { print_cards(session()); }, keys_of({{KEY_F2, KEY_ENTER, KEY_ENTER},
                                                                    {KEY_F4, KEY_ENTER, KEY_ENTER},
                                                                    to_text_file("none.txt", false),
                                                                    {KEY_ESC}}));
    EXPECT_TRUE(tmp.exists("none.txt"));
    EXPECT_EQ(tmp.read("none.txt"), "");
    EXPECT_FALSE(print_channel.output_active);
    EXPECT_STREQ(top_line_text, "ESC - Reports");
    EXPECT_NE(r.screen.find("   Cards are printed as they appear on the screen,"), std::string::npos)
        << r.screen;
}

TEST_F(CardsTest, BlockEndingOnADeletedCardPrintsTheMainCardsBeforeIt) {
    run_job([] { print_cards(session()); }, block_job(2, 3, "block.txt"));
    std::string out = tmp.read("block.txt");
    EXPECT_NE(out.find("Brown,Mary Ann \xB3"), std::string::npos);
    EXPECT_EQ(out.find("Adams"), std::string::npos);
    EXPECT_EQ(out.find("Smith,John"), std::string::npos);
    EXPECT_EQ(file_lines("block.txt").size(), 66u);
}

TEST_F(CardsTest, ChosenCardsPrintInNumberOrderWithBlankEntriesAfterEachGroup) {
    marry(john, mary);
    session().configuration.worksheet = WorksheetCounts{1, 2, 1};
    report_list_add(session().family, 4);
    report_list_add(session().family, 1);
    run_job([] { print_cards(session()); },
            keys_of({{KEY_F4, '2', KEY_ENTER, 'Y', KEY_ENTER}, to_text_file("chosen.txt", false)}));
    EXPECT_TRUE(session().reports.add_worksheet_entries);
    std::vector<std::string> lines = file_lines("chosen.txt");
    int smith = line_index(lines, "Smith,John  \xB3");
    int jones = line_index(lines, "Jones,Al  \xB3");
    ASSERT_GE(smith, 0);
    ASSERT_GT(jones, smith);

    // John's spouse pair, then the blank spouse, parent and child entries,
    // then "Comments:" and three empty lines.
    int at = line_index(lines, "Comments:", size_t(smith));
    ASSERT_GT(at, 7);
    const std::vector<std::string> before = {BLANK_SPOUSE_LINES[0], BLANK_SPOUSE_LINES[1],
                                             BLANK_PARENT_LINES[0], BLANK_PARENT_LINES[0],
                                             BLANK_CHILD_LINES[0],  BLANK_CHILD_LINES[1]};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + at - 6, lines.begin() + at), before);
    EXPECT_EQ(lines[size_t(at - 8)].substr(0, 18), "Spouse  Card 0002:");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + at + 1, lines.begin() + at + 4),
              std::vector<std::string>(3, ""));
}

TEST_F(CardsTest, CardsPerPageAreLimitedToOneToFour) {
    struct Case {
        int typed;
        int kept;
    } const cases[] = {{'5', 4}, {'9', 4}, {'0', 1}, {'x', 1}, {'2', 2}};
    report_list_add(session().family, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(char(c.typed));
        session().reports.cards_per_page = 3;
        std::vector<std::string> screens;
        // ESC at the worksheet question goes back without printing.
        run_job([] { print_cards(session()); }, {KEY_F4, c.typed, KEY_ENTER, KEY_ESC}, &screens);
        EXPECT_EQ(session().reports.cards_per_page, c.kept);
        EXPECT_TRUE(
            any_screen_shows(screens, "How many cards on each page? " + std::to_string(c.kept) + "  "));
    }
}

TEST_F(CardsTest, NothingChosenIsRefusedAndBlockNumbersOutsideTheFileAreAskedAgain) {
    std::vector<std::string> screens;
    run_job([] { print_cards(session()); }, {KEY_F4, 'x'}, &screens);
    EXPECT_TRUE(any_screen_shows(screens, "    No Cards Selected to Print"));
    EXPECT_TRUE(any_screen_shows(screens, "          PRESS ANY KEY"));
    EXPECT_EQ(screen_find_row("   Cards are printed as they appear on the screen,") >= 0, true);

    // 9 is beyond the highest card (4), and 1 below the beginning (2).
    vconsole_clear_tones();
    FlowResult r = run_job(
        [] { print_cards(session()); },
        {KEY_F2, '2', KEY_ENTER, '9', KEY_ENTER, '2', KEY_ENTER, '1', KEY_ENTER, '3', KEY_ENTER}, &screens);
    EXPECT_TRUE(any_screen_shows(screens, "Beginning card number (1 to 4):"));
    EXPECT_TRUE(any_screen_shows(screens, "Ending card number (2 to 4):"));
    EXPECT_NE(r.screen.find("   Number of records selected to print: 2"), std::string::npos) << r.screen;
    EXPECT_EQ(vconsole_tones(), std::vector<int>(2, ATTENTION_TONE));
}

} // namespace
