// The chart screen on the virtual console: what the two charts draw, moving
// through them, switching and re-centring, choosing a person into the search
// menu, and the notices for damaged or missing families.
#include "charts_fixture.h"
#include "search/search.h"
#include "form/form.h"

#include <utility>

using namespace kinfolio;

// A chart line from pieces placed at their columns (blanks between).
static std::string line_of(const std::vector<std::pair<int, std::string>>& pieces) {
    // Each piece first pads the line with blanks up to its column and then overwrites from there.
    // A piece starting at the line's end is simply appended, and one starting earlier covers what
    // it overlaps, so pieces are given from left to right.
    std::string line;
    for (const auto& piece : pieces) {
        if (int(line.size()) < piece.first) line.resize(size_t(piece.first), ' ');
        line.replace(size_t(piece.first), piece.second.size(), piece.second);
    }
    return line;
}
static std::string run_of(int n, char ch) {
    return std::string(size_t(n), ch);
}

// Each of these is a single byte, so a screen column equals a string index, which line_of relies
// on.
static const std::string V = "\xB3", RT = "\xB4", X = "\xC5", TL = "\xDA", LT = "\xC3", BL = "\xC0",
                         ARROW = "\x1A";
// One generation's underline. With the connector before it, it spans 25 columns, which is why
// connectors stand at columns 1, 26 and 51 and names one further right.
static const std::string UNDER = run_of(24, '\xC4');

// A family of four generations above Sam. Frank's line goes on through Fred and Felix to Old,
// while Mary has no parents, so the tests have both a branch that continues past the three drawn
// generations and one that stops at once.
class PedigreeTest : public ChartsTest {
public:
    void SetUp() override {
        ChartsTest::SetUp();
        // person returns the card number, which the links below and the checks on the chosen
        // person use.
        s = person("Smith,Sam");
        f = person("Smith,Frank");
        m = person("Jones,Mary");
        ff = person("Smith,Fred");
        fm = person("Brown,Fay");
        fff = person("Smith,Felix");
        ffm = person("Gray,Gina");
        old = person("Smith,Old");
        // The parent linked first is drawn above the other and is the one highlighted when the
        // chart opens.
        parent_of(s, f);
        parent_of(s, m);
        parent_of(f, ff);
        parent_of(f, fm);
        parent_of(ff, fff);
        parent_of(ff, ffm);
        // Old is one generation too far to be drawn; he is there to give Felix the arrow and
        // something to re-centre on.
        parent_of(fff, old);
    }
    int s, f, m, ff, fm, fff, ffm, old;
};

TEST_F(PedigreeTest, AncestorChartDrawsThreeGenerationsWithConnectorsAndArrow) {
    int result = -1;
    std::vector<std::string> screens;
    run_chart(s, KEY_F7, {KEY_ESC}, &result, &screens);
    // One screen is kept for each key read, so a single ESC gives a single screen.
    ASSERT_EQ(screens.size(), 1u);
    // The screen as it stood at the first key.
    const std::vector<std::string> expected = {
        line_of({{52, "Smith,Felix"}}),
        line_of({{27, "Smith,Fred"}, {51, TL + UNDER + ARROW}}),
        line_of({{26, TL + run_of(24, '\xC4') + RT + "Gray,Gina"}}),
        line_of({{2, "Smith,Frank"}, {26, V}, {51, BL + UNDER}}),
        line_of({{1, TL + UNDER + RT + "Brown,Fay"}}),
        line_of({{1, V}, {26, BL + UNDER}}),
        line_of({{1, RT + "Jones,Mary"}}),
        line_of({{1, BL + UNDER}}),
    };
    // Felix's arrow lands in column 76: the corner at 51, then 24 cells of underline. Gina's line
    // has none, as she has no parents.
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(chart_line(screens[0], int(i)), expected[i]) << "line " << i;
    // Title and key line lie outside the rows that chart_line compares, so they are looked for in
    // the whole screen.
    EXPECT_TRUE(shows(screens[0], " Ancestors of Smith,Sam "));
    EXPECT_TRUE(
        shows(screens[0],
              "F7 Anc  F8 Dec  F9 Peek  F10 Print  \x19 Down  \x18 Up  \x1a Right  \x1b Left  RTN Select"));
    EXPECT_EQ(result, KEY_ESC);
}

TEST_F(PedigreeTest, ParentConnectorsForOneParentAndForFour) {
    int lone = person("Lone,Lou");
    parent_of(lone, m);
    int result = -1;
    std::vector<std::string> screens;
    run_chart(lone, KEY_F7, {KEY_ESC}, &result, &screens);
    // Mary's underline meets Lou's own at the cross.
    ASSERT_EQ(screens.size(), 1u);
    // With a single parent there is nothing to spread over several rows, so the chart takes just a
    // name and its underline.
    EXPECT_EQ(chart_line(screens[0], 0), "  Jones,Mary");
    EXPECT_EQ(chart_line(screens[0], 1), " " + X + UNDER);

    // Four parents (step-parents too): Lou's underline row is line 4.
    int many = person("Many,Max");
    int step = 0;
    // These are new cards that only repeat the fixture's names; the fixture's own Frank would
    // bring Fred and Fay into the chart. The counter gives the first two parents the link value 0
    // and the last two 2.
    for (const char* name : {"Smith,Frank", "Jones,Mary", "Brown,Fay", "Gray,Gina"})
        parent_of(many, person(name), step++ < 2 ? 0 : 2);
    run_chart(many, KEY_F7, {KEY_ESC}, &result, &screens);
    // Still one screen after a second run, because run_chart refills the list and does not add to
    // it.
    ASSERT_EQ(screens.size(), 1u);
    const std::vector<std::string> expected = {
        "  Smith,Frank",        " " + TL + UNDER, " " + V + "Jones,Mary", " " + LT + UNDER,
        " " + RT + "Brown,Fay", " " + LT + UNDER, " " + V + "Gray,Gina",  " " + BL + UNDER,
    };
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(chart_line(screens[0], int(i)), expected[i]) << "line " << i;
}

TEST_F(PedigreeTest, HighlightMovesWithinAGenerationAndAlongTheLinks) {
    struct Case {
        std::vector<int> keys; // before the ending ESC
        int chosen;
        // A move that cannot be made sounds one tone and leaves the highlight where it was.
        int tones; // attention tones sounded on the way
    };
    // The highlight starts on Frank, not on the subject. Right, Right, Left therefore goes to
    // Fred, to Felix and back to Fred.
    const Case cases[] = {
        {{}, f, 0},
        {{KEY_DOWN}, m, 0},
        {{KEY_DOWN, KEY_DOWN}, m, 1}, // nobody below Mary
        {{KEY_UP}, f, 1},             // nobody above Frank
        {{KEY_RIGHT}, ff, 0},         // to the first parent
        {{KEY_RIGHT, KEY_DOWN}, fm, 0},
        {{KEY_RIGHT, KEY_RIGHT, KEY_DOWN}, ffm, 0},
        {{KEY_RIGHT, KEY_RIGHT, KEY_LEFT}, ff, 0}, // back to the child side
        {{KEY_DOWN, KEY_RIGHT}, m, 1},             // Mary has no parents at all
        {{'x'}, f, 1},
    };
    for (const Case& c : cases) {
        std::vector<int> keys = c.keys;
        keys.push_back(KEY_ESC);
        int result = -1;
        CardSummary chosen = run_chart(s, KEY_F7, keys, &result);
        EXPECT_EQ(result, KEY_ESC);
        // ESC ends the chart but still hands back the highlighted person, so each case can read
        // its final position here.
        EXPECT_EQ(chosen.number, c.chosen) << "after " << c.keys.size() << " keys";
        // The count covers one run only; tones from the earlier cases are not carried over.
        EXPECT_EQ(int(vconsole_tones().size()), c.tones) << "after " << c.keys.size() << " keys";
    }
}

// The attributes of Frank's and Mary's first letters as each key was read.
static std::vector<std::pair<uint8_t, uint8_t>> attrs_at_keys;
static void note_attrs(int) {
    attrs_at_keys.push_back({screen_attr(4, 3), screen_attr(7, 3)});
}

TEST_F(PedigreeTest, HighlightIsTheNameInTheEntryColour) {
    // The vector is static and would otherwise keep the entries of an earlier run.
    attrs_at_keys.clear();
    vconsole_set_key_observer(note_attrs);
    CardSummary subject = summary_of(s);
    FlowResult r = run_flow([&] { show_family_chart(session(), &subject, KEY_F7); }, {KEY_DOWN, KEY_ESC});
    // Removed before the first assertion, since a failing ASSERT leaves the test at once and the
    // observer would stay installed.
    vconsole_set_key_observer(nullptr);
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    // The first entry is the screen before Down was read, the second the one before ESC, so the
    // two must show the colours swapped.
    ASSERT_EQ(attrs_at_keys.size(), 2u);
    EXPECT_EQ(attrs_at_keys[0].first, colours.entry_attr);
    EXPECT_EQ(attrs_at_keys[0].second, colours.text_attr);
    EXPECT_EQ(attrs_at_keys[1].first, colours.text_attr);
    EXPECT_EQ(attrs_at_keys[1].second, colours.entry_attr);
}

TEST_F(PedigreeTest, RightOnAGreatGrandparentRecentresTheChartOnHim) {
    int result = -1;
    std::vector<std::string> screens;
    CardSummary chosen =
        run_chart(s, KEY_F7, {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ESC}, &result, &screens);
    // Two moves reach Felix in the last column drawn, and the third makes him the subject with Old
    // highlighted. Old has no parents, so the fourth Right changes nothing.
    ASSERT_EQ(screens.size(), 5u);
    EXPECT_NE(screens[4].find(" Ancestors of Smith,Felix "), std::string::npos) << screens[4];
    EXPECT_NE(screens[4].find("Smith,Old"), std::string::npos);
    EXPECT_EQ(chosen.number, old);
    EXPECT_EQ(result, KEY_ESC);
}

TEST_F(PedigreeTest, LeftOnAParentShowsTheDescendantsOfTheSameSubject) {
    // Sam has no children in the fixture, so this one is needed for a descendant chart to exist.
    int kid = person("Smith,Kid", 1990);
    parent_of(kid, s);
    int result = -1;
    std::vector<std::string> screens;
    CardSummary chosen = run_chart(s, KEY_F7, {KEY_LEFT, KEY_ENTER}, &result, &screens);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[1].find(" Descendants of Smith,Sam "), std::string::npos) << screens[1];
    EXPECT_NE(screens[1].find("F7 Ancst   F8 Decnd   F9 - Peek"), std::string::npos);
    EXPECT_EQ(result, KEY_ENTER);
    // The descendant chart opens with the first child highlighted, not the subject, so Return
    // alone picks the kid.
    EXPECT_EQ(chosen.number, kid);
    // The name must come back without the indentation and the dates of its chart line.
    EXPECT_STREQ(chosen.name, "Smith,Kid");
}

TEST_F(PedigreeTest, NoDescendantsIsToldAndEndsTheChart) {
    int result = -1;
    std::vector<std::string> screens;
    CardSummary chosen = run_chart(s, KEY_F8, {KEY_ENTER}, &result, &screens);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0].find("   No Descendants of Smith,Sam in file"), std::string::npos) << screens[0];
    EXPECT_NE(screens[0].find("   PRESS ANY KEY"), std::string::npos);
    // Zero, not a key code, tells the caller that no chart was shown; the Enter only answered the
    // notice.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(chosen.number, s) << "the subject is kept";
    EXPECT_EQ(int(vconsole_tones().size()), 1);
}

TEST_F(PedigreeTest, PeekShowsTheHighlightedCardAndComesBack) {
    int result = -1;
    std::vector<std::string> screens;
    CardSummary chosen = run_chart(s, KEY_F7, {KEY_DOWN, KEY_F9, 'k', KEY_ENTER}, &result, &screens);
    // The screens are the opening chart, Mary highlighted, the peek, and the chart again. The 'k'
    // is used up by closing the peek.
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_NE(screens[2].find("PEEK at Card: Jones,Mary"), std::string::npos) << screens[2];
    EXPECT_NE(screens[3].find(" Ancestors of Smith,Sam "), std::string::npos) << screens[3];
    // Mary is still highlighted after the peek, so Return picks her and not Frank.
    EXPECT_EQ(chosen.number, m);
    EXPECT_EQ(result, KEY_ENTER);
}

TEST_F(PedigreeTest, ChosenPersonComesBackIntoTheSearchMenu) {
    DeskEntry* chosen = nullptr;
    std::vector<std::string> screens;
    FlowResult r = run_noting([&] { chosen = pick_card(session(), 0, desk_find(session().family, s)); },
                              {KEY_F7, KEY_DOWN, KEY_ENTER});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(card_number(&chosen->card), m);
    // ESC in the chart keeps the menu open, with the highlighted person shown.
    r = run_noting([&] { chosen = pick_card(session(), 0, desk_find(session().family, s)); },
                   {KEY_F7, KEY_DOWN, KEY_ESC, KEY_ESC});
    screens = key_screens();
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    // The first ESC closes only the chart. Had it closed the menu as well, the second one would be
    // left over here.
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(chosen, nullptr);
    ASSERT_EQ(screens.size(), 4u);
    // The last screen is the menu as it stood when the second ESC was read, already showing Mary
    // in place of Sam.
    EXPECT_TRUE(shows(screens[3], "Jones,Mary")) << screens[3];
    EXPECT_TRUE(shows(screens[3], "F7 - Search by ancestors")) << screens[3];
}

// A family below George: his wife Grace, their child Alan with a single line of descent under him,
// and Beth, who is linked to George alone. The line is one generation deeper than the chart lists,
// so its last children appear only as a count.
class DescendantTest : public ChartsTest {
public:
    void SetUp() override {
        ChartsTest::SetUp();
        g = person("Gray,George", 1850, 1920);
        grace = person("Gray,Grace");
        married(g, grace);
        a = person("Gray,Alan", 1875);
        parent_of(a, g);
        parent_of(a, grace);
        // Each new card becomes the child of the one before, so Al1, Al2 and Al3 stand two, three
        // and four generations below George.
        int up = a;
        for (int i = 1; i <= 3; i++) {
            // A birth year of 0 means unknown and is printed as a question mark.
            int next = person("Gray,Al" + std::to_string(i), 0, 1990 + i);
            parent_of(next, up);
            chain.push_back(next);
            up = next;
        }
        for (int i = 0; i < 2; i++) parent_of(person("Gray,Hidden" + std::to_string(i)), up);
        // Linked to George after Alan, so Beth is listed after Alan's whole branch.
        b = person("Gray,Beth");
        parent_of(b, g);
    }
    int g, grace, a, b;
    std::vector<int> chain;
};

TEST_F(DescendantTest, DescendantListIndentsGenerationsWithSpousesAndHiddenChildren) {
    int result = -1;
    std::vector<std::string> seen;
    run_chart(g, KEY_F8, {KEY_ESC}, &result, &seen);
    ASSERT_EQ(seen.size(), 1u);
    // Alan is linked to both parents but gets one line. Al3 is the deepest person listed, and his
    // two children are given as a number at the end of his line.
    const std::vector<std::string> expected = {
        "Gray,George (1850 - 1920)",      "+Gray,Grace  ( ? - )",
        ":  Gray,Alan (1875 - )",         ":  .  Gray,Al1  ( ? - 1991)",
        ":  .  .  Gray,Al2  ( ? - 1992)", ":  .  .  .  Gray,Al3  ( ? - 1993) (2 children)",
        ":  Gray,Beth  ( ? - )",
    };
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(chart_line(seen[0], int(i)), expected[i]) << "line " << i;
    EXPECT_TRUE(shows(seen[0], " Descendants of Gray,George "));
}

TEST_F(DescendantTest, ReturnOnASpouseLineSelectsTheSpouseWithoutThePlus) {
    int result = -1;
    CardSummary chosen = run_chart(g, KEY_F8, {KEY_UP, KEY_ENTER}, &result);
    EXPECT_EQ(result, KEY_ENTER);
    EXPECT_EQ(chosen.number, grace);
    EXPECT_STREQ(chosen.name, "Gray,Grace");
}

TEST_F(DescendantTest, EscapeAlsoLeavesTheHighlightedPersonInTheSubject) {
    int result = -1;
    CardSummary chosen = run_chart(g, KEY_F8, {KEY_DOWN, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_ESC}, &result);
    EXPECT_EQ(result, KEY_ESC);
    // Two steps down from Alan pass Al1 and end on Al2, which is chain[1].
    EXPECT_EQ(chosen.number, chain[1]);
    EXPECT_EQ(int(vconsole_tones().size()), 2) << "Left and Right are refused on the descendant chart";
}

TEST_F(DescendantTest, F7OnAChildShowsThatChildsAncestors) {
    int result = -1;
    std::vector<std::string> screens;
    CardSummary chosen = run_chart(g, KEY_F8, {KEY_F7, KEY_DOWN, KEY_ENTER}, &result, &screens);
    // F7 takes the highlighted Alan as the new subject. George is his first parent, and Down moves
    // on to Grace.
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_NE(screens[1].find(" Ancestors of Gray,Alan "), std::string::npos) << screens[1];
    EXPECT_EQ(chosen.number, grace);
    EXPECT_EQ(result, KEY_ENTER);
}

TEST_F(DescendantTest, LongListScrollsAndRedrawsTheLinesComingIntoView) {
    int big = person("Many,Mother");
    std::vector<int> kids;
    for (int i = 0; i < 30; i++) {
        kids.push_back(person("Many,Kid" + std::to_string(i)));
        parent_of(kids.back(), big);
    }
    std::vector<int> keys(25, KEY_DOWN);
    keys.push_back(KEY_ESC);
    int result = -1;
    std::vector<std::string> seen;
    CardSummary chosen = run_chart(big, KEY_F8, keys, &result, &seen);
    EXPECT_EQ(chosen.number, kids[25]);
    // At the last key: Kid25 (line 26) on the bottom row, Kid3 (line 4) on the top.
    const std::string& last = seen.back();
    EXPECT_EQ(chart_line(last, 0), ":  Many,Kid3  ( ? - )");
    EXPECT_EQ(chart_line(last, 22), ":  Many,Kid25  ( ? - )");
    // Back up to the top: the lines come into view again, the subject first.
    keys.assign(26, KEY_DOWN);
    keys.resize(26 + 27, KEY_UP);
    keys.push_back(KEY_ESC);
    chosen = run_chart(big, KEY_F8, keys, &result, &seen);
    EXPECT_EQ(chosen.number, big);
    EXPECT_EQ(chart_line(seen.back(), 0), "Many,Mother  ( ? - )");
    EXPECT_EQ(chart_line(seen.back(), 1), ":  Many,Kid0  ( ? - )");
}

TEST_F(ChartsTest, NoMemberSelectedIsRefused) {
    // An all-zero summary stands for no person chosen; it must be refused before any chart is
    // built.
    CardSummary none = {};
    int result = -1;
    std::vector<std::string> seen;
    FlowResult r =
        run_flow_watching([&] { result = show_family_chart(session(), &none, KEY_F7); }, {KEY_ENTER}, &seen);
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("Display Ancestors, No member selected"), std::string::npos) << seen[0];
    EXPECT_EQ(result, 0);
    // The notice has closed its window too, so the caller gets the screen back as it was.
    EXPECT_EQ(window_top, 0);
}

TEST_F(ChartsTest, SubjectWithoutParentsIsTold) {
    int s = person("Alone,Amy");
    int result = -1;
    std::vector<std::string> seen;
    run_chart(s, KEY_F7, {KEY_ENTER}, &result, &seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("   No Ancestors of Alone,Amy in file"), std::string::npos) << seen[0];
    // The same result as for missing descendants: the one key answered the notice and no chart was
    // opened.
    EXPECT_EQ(result, 0);
}

TEST_F(ChartsTest, DamagedFamiliesGiveAClearNoticeAndNoCrash) {
    // A link to a card beyond the file.
    int s = person("Broken,Sue");
    // The link names a number above the highest in the file, so there is no card for the chart to
    // read.
    raw_link(s, PARENTS, session().family.highest_number + 5);
    int result = -1;
    std::vector<std::string> seen;
    run_chart(s, KEY_F7, {KEY_ENTER}, &result, &seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("Can not display this chart."), std::string::npos) << seen[0];
    EXPECT_EQ(result, 0);

    // A loop of parent links: shown, ending at the generation limit.
    int a = person("Loop,Ann"), b = person("Loop,Bob");
    // Each is now the other's parent, so following the links alone would never come to an end.
    parent_of(a, b);
    parent_of(b, a);
    // Ann is her own grandparent there, without more; Right on her starts
    // her chart again.
    CardSummary chosen = run_chart(a, KEY_F7, {KEY_RIGHT, KEY_RIGHT, KEY_ESC}, &result, &seen);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(chart_line(seen[1], 0), line_of({{2, "Loop,Bob"}, {27, "Loop,Ann"}}));
    // Each of them has one parent, hence crosses at columns 1 and 26. The arrow shows that Ann's
    // line goes on.
    EXPECT_EQ(chart_line(seen[1], 1), line_of({{1, X + UNDER + X + UNDER + ARROW}}));
    EXPECT_TRUE(shows(seen[2], " Ancestors of Loop,Ann "));
    EXPECT_EQ(chosen.number, b);
    // Both moves were accepted: Right from Bob to Ann, then from Ann to her own chart with Bob
    // highlighted again.
    EXPECT_EQ(int(vconsole_tones().size()), 0);

    // A family too wide for a tree is cut, said, and still shown.
    int w = person("Wide,W"), c1 = person("Wide,C"), c2 = person("Wide,D");
    // Repeated links make a huge tree from three cards: multiplied out it is 1 + 255 + 255 * 255 =
    // 65,281 lines.
    for (int i = 0; i < 255; i++) {
        raw_link(w, CHILDREN, c1);
        raw_link(c1, CHILDREN, c2);
    }
    chosen = run_chart(w, KEY_F8, {KEY_ENTER, KEY_DOWN, KEY_ENTER}, &result, &seen);
    // The first Enter answers the notice; Down and the second Enter then reach the shortened
    // chart, which still works.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0].find("Chart too large - only part of it is shown"), std::string::npos) << seen[0];
    EXPECT_EQ(chosen.number, c1);
}

TEST_F(ChartsTest, ShortMemoryShowsCanNotDisplayAndFreesEverything) {
    int s = person("Mem,Sam"), f = person("Mem,Frank");
    parent_of(s, f);
    CardSummary subject = summary_of(s);
    // Room for the chart window, not for the tree.
    mem_set_budget(SCREEN_COLS * SCREEN_ROWS * 2 + 40);
    std::vector<std::string> seen;
    int result = -1;
    // More keys than the notice alone needs, because memory messages may come up on the way and
    // take keys too.
    FlowResult r = run_flow_watching([&] { result = show_family_chart(session(), &subject, KEY_F7); },
                                     std::vector<int>(12, KEY_ENTER), &seen);
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    // Looked for in all the screens, as the number of messages before it is not fixed.
    EXPECT_TRUE(any_screen_shows(seen, "Can not display this chart.")) << r.screen;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window_top, 0);
    // Pinned cards are kept in memory when room is short, so a pin left behind by the failed chart
    // would hold its card there.
    for (int i = 0; i < session().family.desk_count; i++) EXPECT_EQ(session().family.desk[i]->pin_count, 0);
}
