// The text editor: word wrap while typing, the reflow of a paragraph, the
// command keys, what is written back into a buffer or a card's comments, and
// memory trouble.
#include "screen_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cards/desk_fixture.h"
#include "cardform/cardform.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

using TextEditorTest = ScreenTest;

// A boxed window whose inner area (columns 3..75, rows 4..19) gives W = 70.
void open_editor_window() {
    open_window(ScreenRect{2, 3, 76, 20});
}

// The key codes of a text, as typed.
std::vector<int> typed(const std::string& text) {
    std::vector<int> keys;
    for (unsigned char c : text) keys.push_back(c);
    return keys;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int> repeat(int n, int key) {
    return std::vector<int>(static_cast<size_t>(n), key);
}

struct Edited {
    int key = 0;
    std::string text;
    FlowResult flow;
};

// Edits `initial` in a buffer of max_length bytes (guarded by bytes that must
// stay untouched) from window line 0; the keys must all be read.
Edited edit(const std::string& initial, const std::vector<int>& keys, bool insert = false,
            int max_length = 400) {
    std::vector<char> buffer(static_cast<size_t>(max_length) + 8, '#');
    std::memcpy(buffer.data(), initial.c_str(), initial.size() + 1);
    editor_insert = insert;
    Edited out;
    out.flow = run_flow([&] { out.key = edit_text(0, 0, buffer.data(), max_length); }, keys);
    EXPECT_FALSE(out.flow.keys_ran_out) << out.flow.screen;
    EXPECT_EQ(out.flow.keys_left, 0u) << out.flow.screen;
    for (size_t i = static_cast<size_t>(max_length); i < buffer.size(); i++)
        EXPECT_EQ(buffer[i], '#') << "written past the buffer at " << i;
    out.text = std::string(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(max_length)));
    return out;
}

// Runs the editor until its keys run out, so that the screen shows what the
// refresh drew while no key waited; the lines it leaves are released after.
std::string screen_after(const std::string& initial, const std::vector<int>& keys, bool insert) {
    static char buffer[400];
    std::strcpy(buffer, initial.c_str());
    editor_insert = insert;
    FlowResult r = run_flow([] { edit_text(0, 0, buffer, sizeof buffer); }, keys);
    EXPECT_TRUE(r.keys_ran_out);
    editor_release();
    return r.screen;
}

const char SENTENCE[] = "Margaret Ellen Whitcombe was born at Upper Farm in the parish of Saint Mary";

TEST_F(TextEditorTest, TypingPastWidthWrapsAtTheLastBlankBeforeIt) {
    ASSERT_EQ(std::strlen(SENTENCE), 75u);
    for (bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "insert" : "overwrite");
        open_editor_window();
        // The cursor goes on on the next line: "!" lands after "Mary".
        Edited e = edit("", typed(SENTENCE) + typed("!") + std::vector<int>{KEY_ESC}, insert);
        EXPECT_EQ(e.key, KEY_ESC);
        EXPECT_EQ(e.text, "Margaret Ellen Whitcombe was born at Upper Farm in the parish of\nSaint Mary!");
        EXPECT_TRUE(text_changed);
        close_window();
    }
}

TEST_F(TextEditorTest, TheWrappedSentenceIsOnScreenWithTheCursorAfterIt) {
    open_editor_window();
    std::string screen = screen_after("", typed(SENTENCE), true);
    EXPECT_EQ(cells(4, 3, 75),
              std::string("Margaret Ellen Whitcombe was born at Upper Farm in the parish of") +
                  std::string(9, ' '))
        << screen;
    EXPECT_EQ(cells(5, 3, 15), "Saint Mary   ") << screen;
    int row, col;
    console_get_cursor(&row, &col);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 3 + 10);
    EXPECT_EQ(console_cursor_shape(), CONSOLE_CURSOR_BLOCK);
}

TEST_F(TextEditorTest, ReflowWhileNoKeyWaitsIsDrawn) {
    // Deleting at the start of the first line, the refresh re-wraps the
    // paragraph and draws it before the next key.
    open_editor_window();
    std::string first = std::string(60, 'a');
    std::string screen = screen_after(first + "\nbbbbbbbbb cccc dd", repeat(5, KEY_DEL), false);
    EXPECT_EQ(cells(4, 3, 75), std::string(55, 'a') + " bbbbbbbbb cccc" + std::string(3, ' ')) << screen;
    EXPECT_EQ(cells(5, 3, 6), "dd  ") << screen;
}

TEST_F(TextEditorTest, TheCursorMovesDownWithAPushedWord) {
    open_editor_window();
    std::string screen =
        screen_after(std::string(60, 'a') + " zzzzzzz", repeat(65, KEY_RIGHT) + typed("QRSa"), true);
    EXPECT_EQ(cells(4, 3, 64), std::string(60, 'a') + "  ") << screen;
    EXPECT_EQ(cells(5, 3, 14), "zzzzQRSazzz ") << screen;
    int row, col;
    console_get_cursor(&row, &col);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 3 + 8);
}

TEST_F(TextEditorTest, AReflowBrokenOffByAKeyGoesOnWhereItStopped) {
    // Four full lines of one paragraph; "XXXXX " typed at its start pushes a
    // word down every line. Between the keys, three Alt+M boxes give the
    // refresh time for the cursor, the line and the paragraph's first line:
    // the key that follows breaks the reflow off at its second line.
    std::string line = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu";
    std::string text = line + "\n" + line + "\n" + line + "\n" + line;
    std::vector<int> keys = typed("XXXXX ");
    std::vector<int> pause = {KEY_ALT_M, 'm', KEY_ALT_M, 'm', KEY_ALT_M, 'm'};
    open_editor_window();
    Edited straight = edit(text, keys + std::vector<int>{KEY_HOME, KEY_ESC}, true);
    Edited broken = edit(text, keys + pause + std::vector<int>{KEY_HOME, KEY_ESC}, true);
    EXPECT_EQ(broken.text, straight.text);
    std::string wrapped = "mu nu alpha beta gamma delta epsilon zeta eta theta iota kappa lambda\n";
    EXPECT_EQ(straight.text, "XXXXX alpha beta gamma delta epsilon zeta eta theta iota kappa lambda\n" +
                                 wrapped + wrapped + wrapped + "mu nu");
}

TEST_F(TextEditorTest, ReflowPullsUpAndPushesDownWithinTheParagraph) {
    std::string sixty(60, 'a');
    struct Case {
        const char* name;
        std::string initial;
        bool insert;
        std::vector<int> keys;
        std::string want;
    };
    const Case cases[] = {
        {"deleting pulls the next line's first word up", sixty + "\nbbbbbbbbb cccc dd", false,
         repeat(5, KEY_DEL) + std::vector<int>{KEY_ESC}, std::string(55, 'a') + " bbbbbbbbb cccc\ndd"},
        {"a word that does not fit stays", sixty + "\nbbbbbbbbbbbb cc", false,
         repeat(1, KEY_DEL) + std::vector<int>{KEY_ESC}, std::string(59, 'a') + "\nbbbbbbbbbbbb cc"},
        {"a word that ends on W comes up", sixty + "\nbbbbbbbbbbb cc", false,
         repeat(1, KEY_DEL) + std::vector<int>{KEY_ESC}, std::string(59, 'a') + " bbbbbbbbbbb\ncc"},
        {"an empty line stops the re-wrapping", "short line\nnext\n\nthird\nfourth", false,
         std::vector<int>{KEY_DEL, KEY_ESC}, "hort line next\n \nthird\nfourth"},
        {"a line beginning with a blank starts a paragraph", "short\n  indented\nmore", false,
         std::vector<int>{KEY_DEL, KEY_ESC}, "hort\n  indented\nmore"},
        {"inserting pushes the last word down onto the next line", sixty + " zzzzzzzz\nnext words", true,
         typed("XXX") + std::vector<int>{KEY_ESC}, "XXX" + sixty + "\nzzzzzzzz next words"},
        {"one long word is split after W characters", std::string(80, 'w'), true,
         typed("v") + std::vector<int>{KEY_ESC}, "v" + std::string(69, 'w') + "\n" + std::string(11, 'w')},
        {"a word typed across W wraps with the cursor", sixty + " zzzzzzzz", true,
         std::vector<int>{KEY_END} + typed("yx12") + std::vector<int>{KEY_ESC}, sixty + "\nzzzzzzzzyx12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_editor_window();
        Edited e = edit(c.initial, c.keys, c.insert);
        EXPECT_EQ(e.text, c.want);
        close_window();
    }
}

struct KeyCase {
    const char* name;
    const char* initial;
    bool insert;
    std::vector<int> keys;
    const char* want;
    int want_key;
    bool want_changed;
};

TEST_F(TextEditorTest, CommandKeysMoveJoinSplitAndDelete) {
    std::vector<int> to_column_71 = repeat(71, KEY_RIGHT);
    const KeyCase cases[] = {
        {"backspace at column 0 joins onto the previous line",
         "one\ntwo",
         false,
         {KEY_DOWN, KEY_BACKSPACE, 'X', KEY_ESC},
         "oneXwo",
         KEY_ESC,
         true},
        {"backspace deletes before the cursor",
         "abc",
         false,
         {KEY_RIGHT, KEY_RIGHT, KEY_BACKSPACE, KEY_ESC},
         "ac",
         KEY_ESC,
         true},
        {"backspace at the very start does nothing",
         "abc",
         false,
         {KEY_BACKSPACE, KEY_ESC},
         "abc",
         KEY_ESC,
         false},
        {"Ctrl+Backspace deletes the whole line",
         "one\ntwo\nthree",
         false,
         {KEY_DOWN, KEY_RIGHT, 127, 'X', KEY_ESC},
         "one\nXhree",
         KEY_ESC,
         true},
        {"Ctrl+Backspace on the last line goes up",
         "one\ntwo",
         false,
         {KEY_DOWN, 127, 'X', KEY_ESC},
         "Xne",
         KEY_ESC,
         true},
        {"Ctrl+Backspace blanks the only line", "solo", false, {127, KEY_ESC}, "", KEY_ESC, true},
        {"Up on the first line ends editing and keeps the change",
         "abc\ndef",
         false,
         {'x', KEY_UP},
         "xbc\ndef",
         KEY_UP,
         true},
        {"Up and Down keep the column",
         "abc\ndef",
         false,
         {KEY_DOWN, KEY_RIGHT, KEY_UP, 'X', KEY_DOWN, 'Y', KEY_ESC},
         "aXc\ndeY",
         KEY_ESC,
         true},
        {"Down on the last line stays", "abc", false, {KEY_DOWN, 'X', KEY_ESC}, "Xbc", KEY_ESC, true},
        {"Enter in insert mode splits the line",
         "abcdef",
         true,
         {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ENTER, 'X', KEY_ESC},
         "abc\nXdef",
         KEY_ESC,
         true},
        {"Enter in overwrite mode adds a line at the end",
         "ab",
         false,
         {KEY_ENTER, 'c', KEY_ESC},
         "ab\nc",
         KEY_ESC,
         true},
        {"Del at the end of a line joins the next",
         "ab\ncd",
         false,
         {KEY_END, KEY_DEL, KEY_ESC},
         "abcd",
         KEY_ESC,
         true},
        {"Del on an empty line removes it",
         "ab\n\ncd",
         false,
         {KEY_DOWN, KEY_DEL, KEY_ESC},
         "ab\ncd",
         KEY_ESC,
         true},
        {"Tab in insert mode pushes the text to the next stop",
         "abc",
         true,
         {KEY_RIGHT, KEY_TAB, 'X', KEY_ESC},
         "a       Xbc",
         KEY_ESC,
         true},
        {"Tab in overwrite mode only moves",
         "abcdefghij",
         false,
         {KEY_TAB, 'X', KEY_ESC},
         "abcdefghXj",
         KEY_ESC,
         true},
        {"Shift+Tab goes back to the stop, then 8 more",
         "abcdefghijklmnopq",
         false,
         {KEY_TAB, KEY_TAB, KEY_RIGHT, KEY_SHIFT_TAB, 'X', KEY_SHIFT_TAB, KEY_SHIFT_TAB, 'Y', KEY_ESC},
         "abcdefghYjklmnopX",
         KEY_ESC,
         true},
        {"Left at column 0 goes past the end of the previous line",
         "ab\ncd",
         false,
         {KEY_DOWN, KEY_LEFT, 'X', KEY_ESC},
         "abX\ncd",
         KEY_ESC,
         true},
        {"Left on the first line stays in column 0",
         "ab",
         false,
         {KEY_LEFT, 'X', KEY_ESC},
         "Xb",
         KEY_ESC,
         true},
        {"Right past W goes to the next line", "ab\ncd", false, to_column_71 + std::vector<int>{'X', KEY_ESC},
         "ab\nXd", KEY_ESC, true},
        {"Right past W on the last line goes to its column 0", "ab", false,
         to_column_71 + std::vector<int>{'X', KEY_ESC}, "Xb", KEY_ESC, true},
        {"End and Home", "ab  ", false, {KEY_END, 'X', KEY_HOME, 'Y', KEY_ESC}, "YbX", KEY_ESC, true},
        {"Ins switches to insert mode", "abc", false, {KEY_INS, 'X', KEY_ESC}, "Xabc", KEY_ESC, true},
        {"other keys do nothing", "abc", false, {KEY_F2, KEY_PGDN, 1, KEY_ESC}, "abc", KEY_ESC, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        open_editor_window();
        Edited e = edit(c.initial, c.keys, c.insert);
        EXPECT_EQ(e.text, c.want);
        EXPECT_EQ(e.key, c.want_key);
        EXPECT_EQ(text_changed, c.want_changed);
        EXPECT_EQ(console_cursor_shape(), CONSOLE_CURSOR_HIDDEN);
        close_window();
    }
}

TEST_F(TextEditorTest, InsertModeCarriesOverToTheNextEditing) {
    open_editor_window();
    edit("abc", {KEY_INS, KEY_ESC}, false);
    EXPECT_TRUE(editor_insert);
    static char buffer[20] = "abc";
    FlowResult r = run_flow([] { edit_text(0, 0, buffer, sizeof buffer); }, {'X', KEY_ESC});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_STREQ(buffer, "Xabc");
}

// Letters beyond ASCII are typed as their code page bytes, shown and kept.
// The byte of è (138) is the stored text's second line end, and a character
// outside the code page has no byte: both are refused.
TEST_F(TextEditorTest, TakesTheCodePagesLettersAndRefusesTheLineEndByte) {
    open_editor_window();
    Edited e = edit("", {'Z', 'o', 0x89, ' ', 0x8E, 0xA4, 0xE1, 0xFE, 128, 138, CONSOLE_KEY_NO_CHARACTER, 255,
                         256 + 0x81, KEY_ESC});
    EXPECT_EQ(e.text, "Zo\x89 \x8E\xA4\xE1\xFE\x80");
    EXPECT_TRUE(text_changed);
    EXPECT_EQ(vconsole_tones(), std::vector<int>(2, REFUSAL_TONE));
    EXPECT_EQ(screen_text(4, 3, 10), "Zo\x89 \x8E\xA4\xE1\xFE\x80 ");
    close_window();

    // In insert mode too, and after a line break the byte stays a letter.
    open_editor_window();
    e = edit("ab\ncd", {KEY_DOWN, 0x81, KEY_ENTER, 0x94, KEY_ESC}, true);
    EXPECT_EQ(e.text, "ab\n\x81\n\x94"
                      "cd");
    close_window();
}

TEST_F(TextEditorTest, TextIsWrittenBackAsItWasLoaded) {
    struct Case {
        const char* initial;
        const char* want;
    };
    // Overwriting the first character with itself changes nothing but sets
    // text_changed, so that the text is written back.
    const Case cases[] = {
        {"one\ntwo", "one\ntwo"},   {"one\ntwo\n\n\n", "one\ntwo"}, {"one   \ntwo  ", "one\ntwo"},
        {"one\x8atwo", "one\ntwo"}, {"one\n\ntwo", "one\n \ntwo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        open_editor_window();
        Edited e = edit(c.initial, {'o', KEY_ESC}, false);
        EXPECT_EQ(e.text, c.want);
        close_window();
    }
}

TEST_F(TextEditorTest, NothingIsWrittenBackWithoutAChange) {
    open_editor_window();
    Edited e = edit("one\ntwo\n\n", {KEY_DOWN, KEY_END, KEY_LEFT, KEY_ESC}, false);
    EXPECT_EQ(e.text, "one\ntwo\n\n");
    EXPECT_FALSE(text_changed);
}

TEST_F(TextEditorTest, AskedToEndTheProgramItEndsAsEscDoes) {
    // The editor ends itself, so that its caller can keep the text before the
    // orderly exit files the cards.
    open_editor_window();
    platform_request_quit(true);
    Edited e = edit("abc", {}, false);
    platform_request_quit(false);
    EXPECT_FALSE(e.flow.exited);
    EXPECT_EQ(e.key, KEY_ESC);
    EXPECT_EQ(e.text, "abc");
}

TEST_F(TextEditorTest, TheTextIsShownFromTheGivenLineAndScrollsWithTheCursor) {
    open_editor_window();
    put_text("Comments:", colours.text_attr);
    static char buffer[400];
    std::string text;
    for (int i = 0; i < 20; i++) text += "line " + std::to_string(i) + "\n";
    std::strcpy(buffer, text.c_str());
    editor_insert = false;
    FlowResult r = run_flow([] { edit_text(1, 0, buffer, sizeof buffer); }, repeat(19, KEY_DOWN));
    EXPECT_TRUE(r.keys_ran_out);
    editor_release();
    // Line 19 of the text is window line 20: the window scrolled by 5 rows.
    EXPECT_EQ(cells(19, 3, 9), "line 19") << r.screen;
    EXPECT_EQ(cells(4, 3, 9), "line 4 ") << r.screen;
    EXPECT_EQ(current_window->scroll, 5);
}

TEST_F(TextEditorTest, TypingIntoAFullBufferCutsTheTextAndSaysSo) {
    open_editor_window();
    // The box waits for its key: it is on the screen.
    static char buffer[8] = "abc";
    editor_insert = false;
    FlowResult r = run_flow([] { edit_text(0, 0, buffer, 6); }, {KEY_END, 'd', 'e', 'f', 'g', KEY_ESC});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_NE(r.screen.find("Text too long for buffer (6 characters)"), std::string::npos) << r.screen;
    editor_release();
    wait_box(0);
    close_window();
    vconsole_clear_tones();

    open_editor_window();
    Edited e = edit("abc", {KEY_END, 'd', 'e', 'f', 'g', KEY_ESC, KEY_ENTER}, false, 6);
    EXPECT_EQ(e.text, "abcde");
    EXPECT_EQ(vconsole_tones().empty(), false);

    // A text that fits exactly, and trailing lines that need not fit.
    Edited exact = edit("abc", {KEY_END, 'd', 'e', KEY_ENTER, KEY_ENTER, KEY_ESC}, false, 6);
    EXPECT_EQ(exact.text, "abcde");
}

TEST_F(TextEditorTest, MemoryTroubleLeavesTheTextAsItWas) {
    open_editor_window();
    // Room for exactly one line: loading works, a second line cannot be had.
    mem_set_budget(sizeof(EditLine) + (70 + EDIT_LINE_SLACK) * sizeof(uint16_t));
    Edited e = edit("abc", {KEY_ENTER, KEY_ENTER, 'X', KEY_ESC}, true);
    EXPECT_EQ(e.text, "Xabc");
    // Not even one line: the text is left alone and editing ends at once.
    mem_set_budget(16);
    Edited none = edit("abc\ndef", {KEY_ENTER}, true);
    EXPECT_EQ(none.text, "abc\ndef");
    EXPECT_EQ(none.key, KEY_ESC);
    EXPECT_FALSE(text_changed);
}

TEST_F(TextEditorTest, OverlongLinesAreWrittenBackWhole) {
    // A loaded line longer than the window shows is never cut on the way back.
    open_editor_window();
    std::string longer = std::string(120, 'x') + " end";
    Edited e = edit(longer + "\nnext", {KEY_DOWN, 'n', KEY_ESC}, false);
    EXPECT_EQ(e.text, longer + "\nnext");
}

// Random keys over texts with short and long lines, in both modes. Alt+M (a hot
// key: a box that takes the key after it) lets a refresh and a broken-off
// reflow run between two keys. The editor's lines must stay sound throughout,
// and what comes back must fit its buffer.
TEST_F(TextEditorTest, RandomKeysKeepTheLinesSound) {
    // Up ends the editing on the first line: it is rare here, so that most
    // rounds run until their keys are used up.
    const int keys_pool[] = {
        'a',     'b',       'c',       ' ',      ' ',           'x',           'y',      ' ',
        'z',     'q',       'r',       's',      't',           ' ',           'u',      'v',
        'w',     ' ',       KEY_ENTER, KEY_TAB,  KEY_SHIFT_TAB, KEY_BACKSPACE, KEY_DEL,  KEY_DEL,
        127,     KEY_HOME,  KEY_END,   KEY_LEFT, KEY_RIGHT,     KEY_RIGHT,     KEY_DOWN, KEY_DOWN,
        KEY_INS, KEY_ALT_M, KEY_ALT_M, 'a',      'e',           'i',           'o',      ' '};
    const int pool_size = sizeof keys_pool / sizeof keys_pool[0];
    const std::string texts[] = {
        "", "one\ntwo", std::string(150, 'w') + " " + std::string(75, 'v'),
        "a b c d e f g h i j k l m n o p q r s t u v w x y z aa bb cc dd ee ff gg hh ii\n\n"
        "  indented paragraph\nnext"};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    open_editor_window();
    for (int round = 0; round < 160; round++) {
        SCOPED_TRACE(round);
        std::vector<int> keys;
        int count = 50 + next() % 400;
        for (int i = 0; i < count; i++) {
            int key = next() % 150 == 0 ? KEY_UP : keys_pool[next() % pool_size];
            // Alt+M comes in bursts (each with the key its box takes), so
            // that a refresh gets several rounds before the next key.
            int burst = key == KEY_ALT_M ? 1 + next() % 5 : 1;
            for (int b = 0; b < burst; b++) {
                keys.push_back(key);
                if (key == KEY_ALT_M) keys.push_back('m');
            }
        }
        const std::string& text = texts[round % 4];
        int max_length = round % 3 == 0 ? 40 : 300;
        static char buffer[301];
        std::memset(buffer, '#', sizeof buffer);
        size_t fits = std::min(text.size(), static_cast<size_t>(max_length - 1));
        std::memcpy(buffer, text.c_str(), fits);
        buffer[fits] = 0;
        editor_insert = round % 2 == 0;
        FlowResult r = run_flow([max_length] { edit_text(0, 0, buffer, max_length); }, keys);
        if (r.keys_ran_out) {
            char why[120] = "";
            EXPECT_TRUE(check_text_editor(why, sizeof why)) << why << "\n" << r.screen;
            // Finish as ESC would: the reflow, then the text back.
            vconsole_push_keys(std::vector<int>(4, KEY_ENTER));
            text_changed = true;
            r = run_flow(
                [max_length] {
                    editor_reflow(false);
                    CallerBuffer caller = {buffer, max_length};
                    editor_write_back(
                        {buffer, static_cast<size_t>(max_length), write_back_caller_buffer, &caller});
                },
                {});
            EXPECT_FALSE(r.keys_ran_out) << r.screen;
            vconsole_clear_keys();
        }
        wait_box(0);
        EXPECT_LT(strnlen(buffer, sizeof buffer), static_cast<size_t>(max_length));
        EXPECT_EQ(buffer[300], '#');
        editor_release();
    }
}

// The comments of a card on the desk: the card grows by expansion records as the
// text grows, and nothing else on the card moves or changes.
using TextEditorCardTest = DeskTest;

TEST_F(TextEditorCardTest, LongCommentsGrowTheCardAndKeepEverythingElse) {
    make_cards({"Able,Ann", "Baker,Bob", "Cole,Cy"});
    DeskEntry* card = desk_take(session().family, 1);
    ASSERT_NE(card, nullptr);
    card_set_text(&card->card, CARD_CITY, "Leeds");
    card_set_spouse_count(&card->card, 1);
    ASSERT_TRUE(card_area_resize(card, spouse_link_offset(&card->card, 0), SPOUSE_LINK_SIZE).is_ok());
    SpouseLink spouse = {2, 0x12345678, "York", 3};
    ASSERT_EQ(spouse_link_write(&card->card, 0, &spouse), 1);
    int at = comments_offset(&card->card);
    ASSERT_TRUE(card_area_resize(card, at, 9).is_ok());
    std::memcpy(card->card.bytes + CARD_HEAD_SIZE + at, "Old note.", 9);
    // Everything before the comments, but the link to the first expansion record.
    auto before_comments = [&] {
        std::vector<uint8_t> bytes(card->card.bytes, card->card.bytes + CARD_HEAD_SIZE + at);
        bytes[CARD_NEXT_EXPANSION_AT] = bytes[CARD_NEXT_EXPANSION_AT + 1] = 0;
        return bytes;
    };
    std::vector<uint8_t> head = before_comments();

    session().family.current_card = card;
    open_window(ScreenRect{2, 3, 76, 20});
    // About 1600 characters: past three expansion records.
    std::string words;
    for (int i = 0; i < 160; i++) words += "word" + std::to_string(i % 10) + "abcd ";
    editor_insert = true;
    std::vector<int> keys = std::vector<int>{KEY_END} + typed(" " + words) + std::vector<int>{KEY_ESC};
    int key = 0;
    run_ok([&] { key = edit_card_comments(session(), 0, 0); }, keys);
    EXPECT_EQ(key, KEY_ESC);
    EXPECT_TRUE(text_changed);
    EXPECT_GE(card_entry_expansion_count(card), 3);
    EXPECT_EQ(card_next_expansion(&card->card), expansion_number(card->expansions));
    EXPECT_EQ(card->pin_count, 0);

    // Filed and read back, the card holds the same bytes.
    std::vector<uint8_t> edited(card->card.bytes, card->card.bytes + CARD_HEAD_SIZE + card->card.capacity);
    card_mark_changed(card);
    run_ok([] { ASSERT_TRUE(status_ok(file_cards(session().family))); });
    desk_clear(session().family);
    card = desk_take(session().family, 1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(card->card.bytes, card->card.bytes + CARD_HEAD_SIZE + card->card.capacity),
              edited);
    session().family.current_card = card;

    // What was on the card before its comments is byte for byte the same.
    EXPECT_EQ(before_comments(), head);
    EXPECT_TRUE(status_ok(check_card_layout(&card->card)));
    // The comments are the words, wrapped at W = 70: every character is kept.
    std::string comments = card_comments(&card->card);
    std::string flat = comments;
    for (char& c : flat)
        if (c == '\n') c = ' ';
    std::string want = "Old note. " + words;
    want.pop_back();
    EXPECT_EQ(flat, want);
    size_t line_start = 0;
    for (size_t i = 0; i <= comments.size(); i++) {
        if (i == comments.size() || comments[i] == '\n') {
            EXPECT_LE(i - line_start, 71u);
            line_start = i + 1;
        }
    }

    // Shorter comments give the room back and keep the card sound.
    std::vector<int> cut = std::vector<int>{127} + repeat(30, 127) + std::vector<int>{KEY_ESC};
    run_ok([&] { edit_card_comments(session(), 0, 0); }, cut);
    EXPECT_STREQ(card_comments(&card->card), "");
    EXPECT_EQ(card_area_used(&card->card), at);
    EXPECT_TRUE(status_ok(check_card_layout(&card->card)));
    EXPECT_EQ(before_comments(), head);
    close_window();
    session().family.current_card = nullptr;
}

} // namespace
