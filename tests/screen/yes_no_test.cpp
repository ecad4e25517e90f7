// The yes/no answer, the "is this entry OK?" question of a card line and the
// rule for moving between the fields of a form.
#include "screen_fixture.h"

#include <vector>

using namespace kinfolio;

namespace {

using YesNoTest = ScreenTest;

TEST_F(YesNoTest, DefaultShowsAtOnceAndLettersChangeTheAnswer) {
    set_cell_pos(30, 12);
    int answer = 0;
    FlowResult r = run_flow([&] { ask_yes_no('Y', &answer); }, {});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_EQ(screen_text(12, 30, 3), "Yes");
    EXPECT_EQ(screen_attr(12, 30), colours.entry_attr);

    harness_reset();
    screen_init();
    set_cell_pos(30, 12);
    int key = 0;
    r = run_flow([&] { key = ask_yes_no('Y', &answer); }, {'n', 'x', KEY_ENTER});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(key, KEY_ENTER);
    EXPECT_EQ(answer, 'N');
    EXPECT_EQ(screen_text(12, 30, 3), "No ");
    EXPECT_EQ(screen_attr(12, 30), colours.text_attr); // normal text once answered
    EXPECT_EQ(vconsole_tones(), std::vector<int>{REFUSAL_TONE});
}

TEST_F(YesNoTest, EndingKeys) {
    struct Case {
        std::vector<int> keys;
        int default_answer;
        int want_key;
        int want_answer;
    };
    const Case cases[] = {
        {{KEY_TAB}, 'N', KEY_ENTER, 'N'},    {{KEY_SHIFT_TAB}, 'N', KEY_UP, 'N'},
        {{'y', KEY_ESC}, 'N', KEY_ESC, 'Y'}, {{'N', 'Y', KEY_DOWN}, 'N', KEY_DOWN, 'Y'},
        {{KEY_UP}, 'Y', KEY_UP, 'Y'},        {{KEY_F2, 'n', KEY_ENTER}, 'Y', KEY_ENTER, 'N'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want_key);
        set_cell_pos(5, 5);
        int answer = 0;
        int key = 0;
        FlowResult r = run_flow([&] { key = ask_yes_no(c.default_answer, &answer); }, c.keys);
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u);
        EXPECT_EQ(key, c.want_key);
        EXPECT_EQ(answer, c.want_answer);
        EXPECT_EQ(screen_text(5, 5, 3), c.want_answer == 'Y' ? "Yes" : "No ");
    }
}

TEST_F(YesNoTest, ConfirmEntryAsksAtColumn52AndPutsTheLineBack) {
    open_window(ScreenRect{0, 2, 79, 20}); // inner columns 1..78
    move_to(3, 0);
    put_text(std::string(78, '.').c_str(), colours.text_attr);
    std::string before = screen_row(6);

    FlowResult r = run_flow([] { confirm_entry(3); }, {});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_EQ(screen_text(6, 53, 24), "<- Is this entry OK? Yes");
    EXPECT_EQ(screen_attr(6, 53), colours.entry_attr);
    EXPECT_EQ(screen_text(6, 1, 52), std::string(52, '.'));
    move_to(3, 0); // the flow above stopped with the question on screen
    put_text(std::string(78, '.').c_str(), colours.text_attr);

    struct Case {
        std::vector<int> keys;
        int want;
    };
    const Case cases[] = {
        {{KEY_ENTER}, KEY_ENTER}, {{'n', KEY_ESC}, 'N'}, // a no stays a no, whatever ends it
        {{'n', KEY_ENTER}, 'N'},  {{'n', 'y', KEY_UP}, KEY_UP}, {{KEY_ESC}, KEY_ESC}, {{KEY_TAB}, KEY_ENTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        int result = 0;
        r = run_flow([&] { result = confirm_entry(3); }, c.keys);
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(result, c.want);
        EXPECT_EQ(screen_row(6), before);
    }
}

TEST_F(YesNoTest, NextFieldIndex) {
    struct Case {
        int key, index, want;
    };
    const Case cases[] = {
        {KEY_ENTER, 1, 2}, {KEY_UP, 1, 0}, {KEY_UP, 3, 2}, {KEY_DOWN, 2, -1}, {KEY_ESC, 2, 0}, {'N', 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(next_field_index(c.key, c.index), c.want) << c.key << " " << c.index;
}

// An answer asked for at the window's cursor stays when the window's next
// text begins a new line there: the cursor stands after the answer.
TEST_F(YesNoTest, AnswerStaysWhenTheNextQuestionFollows) {
    open_window(ScreenRect{10, 5, 50, 15});
    put_text("\n Check printer setup? ", colours.text_attr);
    int answer = 0;
    FlowResult r = run_flow(
        [&] {
            ask_yes_no('N', &answer);
            put_text("\n Starting page number:", colours.text_attr);
        },
        {KEY_ENTER});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(screen_text(7, 11, 24), " Check printer setup? No");
    EXPECT_EQ(screen_text(8, 11, 22), " Starting page number:");

    // A question written elsewhere (a message box's) leaves the cursor alone.
    move_to(4, 2);
    set_cell_pos(30, 12);
    r = run_flow([&] { ask_yes_no('Y', &answer); }, {KEY_ENTER});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    int line, col;
    get_position(&line, &col);
    EXPECT_EQ(line, 4);
    EXPECT_EQ(col, 2);
    close_window();
}

} // namespace
