// The display attributes screen: the chart, moving an attribute over it with
// its limits, the live sample, handing one choice on to the next, and the
// cancel question.

#include "setup_fixture.h"

using namespace kinfolio;

namespace {

using DisplayAttributesTest = SetupTest;

// The window's text area starts at row 3, column 11.
constexpr int CHART_ROW = 3 + ATTRIBUTE_CHART_LINE;
constexpr int CHART_COL = 11 + ATTRIBUTE_CHART_COL;

ColourSet default_colours() {
    return ColourSet{0x70, 0x07, 0x0F, 0x70, 0x70, 0x0F};
}

bool same(const ColourSet& a, const ColourSet& b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(DisplayAttributesTest, ChartShowsEveryAttributeAndTheSixChoices) {
    FlowResult r = run_flow([] { display_attributes_screen(session()); }, {});
    ASSERT_TRUE(r.keys_ran_out); // waiting for the first key
    EXPECT_TRUE(screen_contains("Display Attributes")) << r.screen;
    for (int b = 0; b < 8; b++) {
        EXPECT_EQ(screen_text(CHART_ROW + b, CHART_COL, 16), std::string(16, '*')) << r.screen;
        for (int f = 0; f < 16; f++) EXPECT_EQ(screen_attr(CHART_ROW + b, CHART_COL + f), b * 16 + f);
    }
    EXPECT_EQ(screen_text(CHART_ROW, 33, 19), "F2 - Change Borders");
    EXPECT_EQ(screen_text(CHART_ROW + 5, 33, 30), "F7 - Change bottom line prompt");
}

TEST_F(DisplayAttributesTest, EscAsTheFirstKeyLeavesWithoutAsking) {
    std::vector<std::string> screens;
    FlowResult r = run_flow_watching([] { display_attributes_screen(session()); }, {KEY_ESC}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(window_top, 0);
    EXPECT_FALSE(screen_contains("Cancel color changes?"));
    EXPECT_TRUE(same(colours, default_colours()));
}

// Moves over the chart stop at its edges; the choice ends with Return and the
// cancel question is answered No, so the change stays.
TEST_F(DisplayAttributesTest, ArrowsMoveTheAttributeInsideTheChart) {
    struct Case {
        const char* what;
        std::vector<int> moves;
        int function_key;
        ColourSet expected;
    };
    ColourSet d = default_colours();
    const Case cases[] = {
        // Border 0x70 is background 7, foreground 0: Down changes nothing.
        {"right three, down at 7",
         {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_DOWN},
         KEY_F2,
         {0x73, d.panel_attr, d.text_attr, d.entry_attr, d.top_line_attr, d.bottom_line_attr}},
        // Text 0x0F is foreground 15: Right changes nothing, Up at 0 neither.
        {"right at 15, up at 0",
         {KEY_RIGHT, KEY_UP, KEY_DOWN},
         KEY_F4,
         {d.border_attr, d.panel_attr, 0x1F, d.entry_attr, d.top_line_attr, d.bottom_line_attr}},
        // Border 0x70 is foreground 0: Left changes nothing; other keys neither.
        {"left at 0",
         {KEY_LEFT, KEY_UP, 'x'},
         KEY_F2,
         {0x60, d.panel_attr, d.text_attr, d.entry_attr, d.top_line_attr, d.bottom_line_attr}},
        {"bottom line",
         {KEY_LEFT, KEY_DOWN, KEY_DOWN},
         KEY_F7,
         {d.border_attr, d.panel_attr, d.text_attr, d.entry_attr, d.top_line_attr, 0x2E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        colours = d;
        std::vector<int> keys = {c.function_key};
        keys.insert(keys.end(), c.moves.begin(), c.moves.end());
        keys.insert(keys.end(), {KEY_ENTER, KEY_ENTER});
        run_whole([] { display_attributes_screen(session()); }, keys);
        EXPECT_TRUE(same(colours, c.expected));
    }
}

TEST_F(DisplayAttributesTest, SampleAndMarkersShowTheChoiceAtOnce) {
    // Text colour 0x0F, one down: 0x1F.
    FlowResult r = run_flow([] { display_attributes_screen(session()); }, {KEY_F4, KEY_DOWN});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_EQ(colours.text_attr, 0x1F);
    EXPECT_EQ(screen_text(4, CHART_COL, 29), "SELECTION: Change Text Colors") << r.screen;
    EXPECT_EQ(screen_attr(4, CHART_COL), 0x70); // the entry attribute the screen began with
    // Markers: above foreground 15, left of background 1, in the old text attribute.
    EXPECT_EQ(uint8_t(screen_text(CHART_ROW - 1, CHART_COL + 15, 1)[0]), 25);
    EXPECT_EQ(uint8_t(screen_text(CHART_ROW + 1, CHART_COL - 1, 1)[0]), 26);
    EXPECT_EQ(screen_attr(CHART_ROW + 1, CHART_COL - 1), 0x0F);
    EXPECT_EQ(screen_text(CHART_ROW, CHART_COL - 1, 1), " "); // the old marker is gone
    // The sample folder in the attributes as they now are.
    EXPECT_EQ(screen_text(16, 33, 19), "This is normal text");
    EXPECT_EQ(screen_attr(16, 33), 0x1F);
    EXPECT_EQ(screen_text(17, 33, 14), "An edit field.");
    EXPECT_EQ(screen_attr(17, 33), 0x70);
    EXPECT_EQ(screen_text(14, 34, 6), "Folder");
    EXPECT_NE(screen_row(24).find("Select   RETURN - Accept selection"), std::string::npos);
    EXPECT_NE(screen_row(0).find("ESC - Cancel this selection"), std::string::npos);
}

// F4 while choosing the border ends that choice and starts the text colour.
TEST_F(DisplayAttributesTest, AnotherFunctionKeyHandsOnToItsAttribute) {
    std::vector<std::string> screens;
    FlowResult r = run_flow_watching([] { display_attributes_screen(session()); },
                                     {KEY_F2, KEY_UP, KEY_F4, KEY_DOWN, KEY_ENTER, KEY_ENTER}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(colours.border_attr, 0x60);
    EXPECT_EQ(colours.text_attr, 0x1F);
    ASSERT_EQ(screens.size(), 6u);
    EXPECT_NE(screens[3].find("SELECTION: Change Text Colors"), std::string::npos) << screens[3];
    EXPECT_NE(screens[5].find("Cancel color changes? No"), std::string::npos) << screens[5];
}

TEST_F(DisplayAttributesTest, CancelYesRestoresAllSix) {
    run_whole([] { display_attributes_screen(session()); },
              {KEY_F2, KEY_UP, KEY_F3, KEY_DOWN, KEY_F5, KEY_LEFT, KEY_ESC, 'y', KEY_ENTER});
    EXPECT_TRUE(same(colours, default_colours()));
    // The frame drawn by the sample is back in the border colour kept.
    EXPECT_EQ(screen_attr(12, 0), 0x70);
}

// From the system setup, colour changes are saved with F5 byte for byte, and
// leaving afterwards asks nothing.
TEST_F(DisplayAttributesTest, ColoursSavedWithTheSystemSetup) {
    std::vector<std::string> screens;
    FlowResult r = run_flow_watching(
        [] { system_setup_menu(session()); },
        {KEY_F2, KEY_F2, KEY_UP, KEY_F3, KEY_RIGHT, KEY_ENTER, KEY_ENTER, KEY_F5, ' ', KEY_ESC}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(window_top, 0);
    EXPECT_FALSE(any_screen_shows(screens, "Save changes?"));

    std::string expected(CONFIG_FILE_SIZE, '\0');
    const uint8_t colour_bytes[6] = {0x60, 0x08, 0x0F, 0x70, 0x70, 0x0F};
    for (int i = 0; i < 6; i++) expected[i] = char(colour_bytes[i]);
    std::string dir = data.path() + "/";
    expected.replace(6, dir.size(), dir);
    expected.replace(71, dir.size(), dir);
    expected[209] = 80;
    expected[211] = 110;
    expected[215] = 1;
    expected[216] = 2;
    expected[217] = 4;
    EXPECT_EQ(work.read("kinfolio.cfg"), expected);
}

} // namespace
