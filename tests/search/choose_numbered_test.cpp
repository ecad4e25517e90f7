// The numbered in-place choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/cards.h"
#include "screen/screen.h"
#include "support/harness.h"

using namespace kinfolio;

namespace {

// Runs choose_numbered with scripted keys in an open window and checks the index, the ending key,
// the change flag, the tones and the text left behind. The fixture opens the window first, because
// choose writes the question at its cursor and the items follow below. The index goes in as the
// start and comes out as the result, while text_changed is shared state that choose resets before
// a run and copies after it.
const char* const ITEMS[] = {"Biological", "Adopted", "Step"};

// Window rows 6..15 from column 11; the question on line 0, the items below.
constexpr ScreenRect WINDOW = {10, 5, 70, 16};

struct Choice {
    // Stays -1 when the keys run out before choose_numbered returns.
    int key = -1;
    int index = -1;
    bool changed = false;
    FlowResult flow;
};

Choice choose(int start, const std::vector<int>& keys, int count = 3) {
    Choice c;
    c.index = start;
    // Cleared first, so that a true value afterwards comes from this run and not from an earlier
    // one.
    text_changed = false;
    c.flow = run_flow(
        [&] {
            put_text("Relation?", colours.text_attr);
            c.key = choose_numbered(ITEMS, count, &c.index);
        },
        keys);
    c.changed = text_changed;
    return c;
}

class ChooseNumberedTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_reset();
        screen_init();
        open_window(WINDOW);
    }
    void TearDown() override {
        while (window_top > 0) close_window();
    }
};

// The change flag compares items, not key presses: '2' on index 1 leaves it false, and so does a
// start of 5 or -1 that falls back to item 0.
TEST_F(ChooseNumberedTest, MovesWrapAndNumberKeysChoose) {
    struct Case {
        int start;
        std::vector<int> keys;
        int index;
        int key;
        bool changed;
    } cases[] = {
        {5, {KEY_ENTER}, 0, KEY_ENTER, false}, // outside the items: the first
        {-1, {KEY_ENTER}, 0, KEY_ENTER, false},
        {0, {KEY_UP, KEY_ENTER}, 2, KEY_ENTER, true},             // up from the first: the last
        {2, {KEY_DOWN, KEY_ENTER}, 0, KEY_ENTER, true},           // down from the last: the first
        {0, {'3', KEY_TAB}, 2, KEY_ENTER, true},                  // Tab counts as Return
        {1, {'2', KEY_ESC}, 1, KEY_ESC, false},                   // the item already chosen
        {1, {KEY_SHIFT_TAB}, 1, KEY_UP, false},                   // Shift+Tab steps back
        {0, {'4', '0', KEY_DOWN, KEY_ENTER}, 1, KEY_ENTER, true}, // beyond the items: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", " << c.keys.size() << " keys");
        vconsole_clear_tones();
        Choice got = choose(c.start, c.keys);
        ASSERT_FALSE(got.flow.keys_ran_out) << got.flow.screen;
        EXPECT_EQ(got.flow.keys_left, 0u);
        EXPECT_EQ(got.index, c.index);
        EXPECT_EQ(got.key, c.key);
        EXPECT_EQ(got.changed, c.changed);
        // Empties the window and brings its cursor back to the top, so the next case draws on the
        // same rows.
        clear_window();
    }
}

TEST_F(ChooseNumberedTest, OtherKeysSoundTheRefusalTone) {
    vconsole_clear_tones();
    // The first three keys are refused with one tone each; Return ends the choice without one.
    Choice got = choose(0, {'0', 'x', KEY_F2, KEY_ENTER});
    EXPECT_EQ(got.index, 0);
    std::vector<int> tones = vconsole_tones();
    EXPECT_EQ(tones, (std::vector<int>{REFUSAL_TONE, REFUSAL_TONE, REFUSAL_TONE}));
}

TEST_F(ChooseNumberedTest, ShowsTheItemsAndLeavesTheChosenText) {
    Choice got = choose(1, {});
    ASSERT_TRUE(got.flow.keys_ran_out);
    EXPECT_EQ(screen_text(7, 11, 16), "   1 - Biologica");
    EXPECT_EQ(screen_text(8, 11, 14), "   2 - Adopted");
    EXPECT_EQ(screen_text(9, 11, 11), "   3 - Step");
    // The chosen item's text in the entry-field attribute, its number not.
    EXPECT_EQ(screen_attr(8, 18), colours.entry_attr);
    // The prefix "   2 - " fills columns 11 to 17, so the number is at column 14 and the item's
    // text starts at 18.
    EXPECT_EQ(screen_attr(8, 14), colours.text_attr);
    EXPECT_EQ(screen_attr(7, 18), colours.text_attr);
    clear_window();

    got = choose(0, {KEY_DOWN, KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(got.index, 2);
    EXPECT_EQ(screen_text(6, 11, 9), "Relation?");
    // The chosen text replaces the first item line, indented by two, and the other item lines are
    // blanked.
    EXPECT_EQ(screen_text(7, 11, 10), "  Step    ");
    EXPECT_EQ(screen_text(8, 11, 20), std::string(20, ' '));
    EXPECT_EQ(screen_text(9, 11, 20), std::string(20, ' '));
}

TEST_F(ChooseNumberedTest, MoreThanNineItemsContinueTheNumberingWithColon) {
    const char* const many[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    int index = 0;
    int key = 0;
    FlowResult r = run_flow([&] { key = choose_numbered(many, 11, &index); }, {':', KEY_ENTER});
    EXPECT_FALSE(r.keys_ran_out);
    // Keys follow the character codes on from '1': ':' is '1' + 9, so index 9, and ';' gives 10.
    // With 11 items '<' would be index 11, so it is refused.
    EXPECT_EQ(index, 9);
    EXPECT_EQ(key, KEY_ENTER);
    r = run_flow([&] { key = choose_numbered(many, 11, &index); }, {';', KEY_ENTER});
    EXPECT_EQ(index, 10);
    vconsole_clear_tones();
    r = run_flow([&] { key = choose_numbered(many, 11, &index); }, {'<', KEY_ENTER});
    EXPECT_EQ(index, 10);
    EXPECT_EQ(vconsole_tones(), (std::vector<int>{REFUSAL_TONE}));
}

} // namespace
