// The one-line entry field: typing in both modes, the cursor keys, deleting,
// the keys that end a field and what is written back.
#include "screen_fixture.h"

#include <cstring>
#include <vector>

using namespace kinfolio;

namespace {

using EntryFieldTest = ScreenTest;

// The window every field test types in: inner columns 11..39, rows 6..9.
void open_form() {
    // The rectangle is left, top, right, bottom, with the border on it. Row 1, column 2 of the
    // window is therefore screen row 7, column 13, where the tests below look for the field.
    open_window(ScreenRect{10, 5, 40, 10});
}

// One field edited from start to end. insert is the mode the field starts in, and want_key is what
// edit_field returns, which can differ from the key pressed: Tab comes back as Enter.
struct FieldCase {
    const char* name;
    const char* initial;
    int width;
    bool insert;
    std::vector<int> keys;
    const char* want_text;
    int want_key;
    int refusals;      // REFUSAL_TONE sounded
    bool want_changed; // text_changed afterwards
};

TEST_F(EntryFieldTest, KeysEditTheTextAndEndTheField) {
    // The cursor may stand one place past the last cell, where typing is refused but Delete takes
    // the last character: in a field of width 2, Right moves twice and is refused the third time.
    // End stops after the last character, yet at least one place in, so q in a blank field lands
    // behind one blank. Code 255 is refused as no character, while 254 is typed like a letter.
    const FieldCase cases[] = {
        {"overwrite then End", "ab", 5, false, {'x', KEY_END, KEY_ENTER}, "xb", KEY_ENTER, 0, true},
        {"insert pushes out the last", "abcde", 5, true, {'x', KEY_ENTER}, "xabcd", KEY_ENTER, 0, true},
        {"insert in the middle", "abc", 5, true, {KEY_RIGHT, 'x', KEY_ENTER}, "axbc", KEY_ENTER, 0, true},
        {"typing past the end", "abc", 3, false, {KEY_END, 'z', KEY_ENTER}, "abc", KEY_ENTER, 1, false},
        {"backspace at the start", "ab", 5, false, {KEY_BACKSPACE, KEY_ENTER}, "ab", KEY_ENTER, 1, false},
        {"backspace mid-field",
         "abc",
         5,
         false,
         {KEY_RIGHT, KEY_RIGHT, KEY_BACKSPACE, KEY_ENTER},
         "ac",
         KEY_ENTER,
         0,
         true},
        {"delete at the start", "ab", 5, false, {KEY_DEL, KEY_ENTER}, "b", KEY_ENTER, 0, true},
        {"delete after the last",
         "abcde",
         5,
         false,
         {KEY_END, KEY_DEL, KEY_ENTER},
         "abcd",
         KEY_ENTER,
         0,
         true},
        {"erased to blanks", "ab", 5, false, {KEY_DEL, KEY_DEL, KEY_ENTER}, "", KEY_ENTER, 0, true},
        {"home after typing",
         "abc",
         5,
         false,
         {'x', 'y', KEY_HOME, 'z', KEY_ENTER},
         "zyc",
         KEY_ENTER,
         0,
         true},
        {"left at the start, right at the end",
         "ab",
         2,
         false,
         {KEY_LEFT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ENTER},
         "ab",
         KEY_ENTER,
         2,
         false},
        {"end of a blank field", "", 4, false, {KEY_END, 'q', KEY_ENTER}, " q", KEY_ENTER, 0, true},
        {"insert toggles", "ab", 5, false, {KEY_INS, 'x', KEY_ENTER}, "xab", KEY_ENTER, 0, true},
        {"keys that are no characters",
         "ab",
         5,
         false,
         {KEY_F2, KEY_PGDN, CONSOLE_KEY_NO_CHARACTER, 7, 255, 256 + 0x81, KEY_ENTER},
         "ab",
         KEY_ENTER,
         6,
         false},
        // The code page's letters and signs beyond ASCII are typed like any
        // other (ü ë Å ñ, a box line, the top and bottom of the range).
        {"letters beyond ASCII",
         "",
         10,
         false,
         {'M', 0x81, 'l', 0x89, 0x8F, 0xA4, 0xC4, 128, 254, KEY_ENTER},
         "M\x81l\x89\x8F\xA4\xC4\x80\xFE",
         KEY_ENTER,
         0,
         true},
        {"a letter beyond ASCII inserted",
         "Mller",
         8,
         true,
         {KEY_RIGHT, 0x81, KEY_ENTER},
         "M\x81ller",
         KEY_ENTER,
         0,
         true},
        {"a long text is cut", "abcdefgh", 5, false, {'x', KEY_ENTER}, "xbcde", KEY_ENTER, 0, true},
        {"tab ends as enter", "ab", 5, false, {KEY_TAB}, "ab", KEY_ENTER, 0, false},
        {"shift+tab ends as up", "ab", 5, false, {KEY_SHIFT_TAB}, "ab", KEY_UP, 0, false},
        {"down ends the field", "ab", 5, false, {KEY_DOWN}, "ab", KEY_DOWN, 0, false},
        {"up ends the field", "ab", 5, false, {KEY_UP}, "ab", KEY_UP, 0, false},
        {"esc keeps what was typed", "ab", 5, false, {'q', KEY_ESC}, "qb", KEY_ESC, 0, true},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        harness_reset();
        screen_init();
        open_form();
        // Both are globals shared by the fields of a form, so each case sets them itself after the
        // reset rather than inheriting what the case before left.
        insert_mode = c.insert;
        text_changed = false;
        // Sized for the widest field and not for c.width, as one initial text is longer than its
        // field: abcdefgh in width 5.
        char text[FIELD_MAX_WIDTH + 1] = "";
        std::strcpy(text, c.initial);
        int key = 0;
        FlowResult r = run_flow([&] { key = edit_field(1, 2, text, c.width, colours.entry_attr); }, c.keys);
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u);
        EXPECT_EQ(key, c.want_key);
        EXPECT_STREQ(text, c.want_text);
        EXPECT_EQ(text_changed, c.want_changed);
        // The whole list of tones is compared, so any sound besides the expected refusals fails
        // the case too.
        EXPECT_EQ(vconsole_tones(), std::vector<int>(c.refusals, REFUSAL_TONE));
        close_window();
    }
}

TEST_F(EntryFieldTest, FieldShowsPaddedInEntryColourAndEndsInTextColour) {
    open_form();
    char text[6] = "ab";
    // No keys: the flow stops while the field is still open, so its entry colour and cursor can be
    // seen.
    FlowResult r = run_flow([&] { edit_field(1, 2, text, 5, colours.entry_attr); }, {});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_EQ(screen_text(7, 13, 5), "ab   ");
    for (int col = 13; col < 18; col++) EXPECT_EQ(screen_attr(7, col), colours.entry_attr) << col;
    EXPECT_EQ(screen_attr(7, 18), colours.text_attr);
    int row, col;
    console_get_cursor(&row, &col);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(col, 13); // on the first character, whatever the length
    EXPECT_EQ(console_cursor_shape(), CONSOLE_CURSOR_UNDERLINE);

    text_changed = false;
    r = run_flow([&] { edit_field(1, 2, text, 5, colours.entry_attr); }, {'x', KEY_END});
    ASSERT_TRUE(r.keys_ran_out);
    console_get_cursor(&row, &col);
    EXPECT_EQ(col, 15); // End: after the "b"

    // This run ends the field, which is what brings back the text colour and hides the cursor; the
    // two runs above were stopped while it was still open.
    r = run_flow([&] { edit_field(1, 2, text, 5, colours.entry_attr); }, {'x', KEY_ENTER});
    ASSERT_FALSE(r.keys_ran_out);
    EXPECT_EQ(screen_text(7, 13, 5), "xb   ");
    for (int col2 = 13; col2 < 18; col2++) EXPECT_EQ(screen_attr(7, col2), colours.text_attr) << col2;
    EXPECT_EQ(console_cursor_shape(), CONSOLE_CURSOR_HIDDEN);
}

TEST_F(EntryFieldTest, InsertModeShowsTheBlockCursorAndCarriesToTheNextField) {
    open_form();
    char first[6] = "";
    char second[6] = "ab";
    FlowResult r = run_flow([&] { edit_field(0, 0, first, 5, colours.entry_attr); }, {KEY_INS});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_EQ(console_cursor_shape(), CONSOLE_CURSOR_BLOCK);
    EXPECT_TRUE(vconsole_tones().empty()); // Insert sounds nothing
    // Enter ends the field without touching the mode. The next field then inserts its z before ab
    // and shows zab; in overwrite mode it would show zb.
    r = run_flow([&] { edit_field(0, 0, first, 5, colours.entry_attr); }, {KEY_ENTER});
    EXPECT_TRUE(insert_mode);
    r = run_flow([&] { edit_field(1, 0, second, 5, colours.entry_attr); }, {'z'});
    EXPECT_EQ(console_cursor_shape(), CONSOLE_CURSOR_BLOCK);
    EXPECT_EQ(screen_text(7, 11, 5), "zab  ");
}

TEST_F(EntryFieldTest, TextChangedByAnEarlierFieldWritesBackTrimmed) {
    open_form();
    text_changed = true; // set by another field of the same form
    char text[8] = "ab   ";
    // Nothing is typed here, so the flag alone makes the field write its text back without the
    // trailing blanks, and leaving with ESC does not prevent it.
    FlowResult r = run_flow([&] { edit_field(0, 0, text, 7, colours.entry_attr); }, {KEY_ESC});
    ASSERT_FALSE(r.keys_ran_out);
    EXPECT_STREQ(text, "ab");
}

TEST_F(EntryFieldTest, FileNameFieldsTakeOnlyFileNameCharacters) {
    open_form();
    // This global switch narrows what edit_field accepts. Thirteen of the keys get in; the full
    // stop, the blank, the two wildcards, the three path signs and the two letters beyond ASCII
    // make the nine refusals.
    file_name_chars = true;
    char text[FIELD_MAX_WIDTH + 1] = "";
    FlowResult r = run_flow([&] { edit_field(0, 0, text, 20, colours.entry_attr); },
                            {'A', 'z', '9', '_', '!', '-', '#',  '$', '%',  '&',  '\'',     '(',
                             ')', '*', '.', ' ', '?', '/', '\\', ':', 0x81, 0x8E, KEY_ENTER});
    ASSERT_FALSE(r.keys_ran_out);
    EXPECT_STREQ(text, "Az9_!-#$%&'()");
    EXPECT_EQ(vconsole_tones(), std::vector<int>(9, REFUSAL_TONE)); // no letter beyond ASCII either
}

TEST_F(EntryFieldTest, CursorAfterAFieldAtTheRightSideStaysOnItsLine) {
    open_form(); // inner columns 11..39: a field of 5 at column 24 ends at 39
    char text[6] = "abcde";
    move_to(0, 0);
    // Row 3 is the last inner row and the field fills screen columns 35 to 39, so End puts the
    // cursor at 35 + 5 = 40, on the border. Treating that as a new line would scroll the window.
    FlowResult r = run_flow([&] { edit_field(3, 24, text, 5, colours.entry_attr); }, {KEY_END});
    ASSERT_TRUE(r.keys_ran_out);
    int row, col;
    console_get_cursor(&row, &col);
    EXPECT_EQ(row, 9);
    EXPECT_EQ(col, 40);
    EXPECT_EQ(current_window->scroll, 0); // the window did not scroll
    // Delete at column 40 takes the e, the last character before the cursor, and redrawing the
    // shorter text must not scroll the window either.
    r = run_flow([&] { edit_field(3, 24, text, 5, colours.entry_attr); }, {KEY_END, KEY_DEL, KEY_ENTER});
    EXPECT_STREQ(text, "abcd");
    EXPECT_EQ(current_window->scroll, 0);
    EXPECT_EQ(screen_text(9, 35, 5), "abcd ");
}

// A field of the card image left empty is drawn as the image draws an empty
// field, underscores; one that holds text shows it, blanks after it.
TEST_F(EntryFieldTest, FormFieldLeftEmptyShowsUnderscoresAgain) {
    struct Case {
        const char* name;
        const char* initial;
        std::vector<int> keys;
        const char* shown; // the 6 cells of the field afterwards
    };
    // What is shown depends on the text at the end, not on the keys: passing over an empty field
    // and deleting both characters of ab each give six underscores, while abc left with Down is
    // padded with blanks.
    const Case cases[] = {
        {"passed over", "", {KEY_ENTER}, "______"},
        {"left with Up", "", {KEY_UP}, "______"},
        {"emptied", "ab", {KEY_DEL, KEY_DEL, KEY_ENTER}, "______"},
        {"typed", "", {'x', 'y', KEY_ENTER}, "xy    "},
        {"kept", "abc", {KEY_DOWN}, "abc   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_form();
        move_to(1, 3);
        put_text("______", colours.text_attr); // as the image shows an empty field
        char text[8];
        std::strcpy(text, c.initial);
        // Starts false, so the fields passed over show that the underscores come back without any
        // change to the text.
        text_changed = false;
        FlowResult r = run_flow([&] { edit_form_field(1, 3, text, 6, colours.entry_attr); }, c.keys);
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(screen_text(7, 14, 6), c.shown);
        EXPECT_EQ(screen_attr(7, 14), colours.text_attr);
        close_window();
    }
}

} // namespace
