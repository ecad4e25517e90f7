// Windows, boxes, prompt lines and the message and wait boxes, read back from
// the virtual screen.
#include "screen_fixture.h"

#include "files/files.h"
#include "form/form.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace kinfolio;

namespace {

// Every cell of the screen, characters and attributes.
struct Snapshot {
    // One string of 80 cells for each of the 25 rows, top to bottom.
    std::vector<std::string> rows;
    // Row by row in one run of 25 * 80 = 2000 entries, so the attribute of cell (row, col) is at
    // row * 80 + col.
    std::vector<uint8_t> attrs;
};

Snapshot snapshot() {
    Snapshot s;
    for (int row = 0; row < 25; row++) {
        s.rows.push_back(screen_row(row));
        for (int col = 0; col < 80; col++) s.attrs.push_back(screen_attr(row, col));
    }
    return s;
}

// Rows are compared one at a time so that a failure names the row, while the attributes get a
// single verdict. Both are EXPECT checks, so a caller goes on after a mismatch.
void expect_same_screen(const Snapshot& a, const Snapshot& b) {
    for (int row = 0; row < 25; row++) EXPECT_EQ(a.rows[row], b.rows[row]) << "row " << row;
    EXPECT_TRUE(a.attrs == b.attrs) << "attributes differ";
}

// A screen full of distinct characters in distinct attributes, so that any
// cell put back wrongly shows.
void fill_pattern() {
    // Characters run from '!' to 'z', so no cell is a blank and a wiped cell cannot pass for a
    // restored one. Each row starts 7 further on than the one above, so a row put back one line
    // off shows too: cell (1, 0) is '!' + 7 = '('. Attributes start at 1, so 0 does not occur.
    for (int row = 0; row < 25; row++)
        for (int col = 0; col < 80; col++)
            console_write_cell(row, col, static_cast<uint8_t>('!' + (row * 7 + col) % 90),
                               static_cast<uint8_t>((row + col) % 0x7F + 1));
}

// The base window with its frame and both prompt lines, as the program shows it.
void draw_frame() {
    // The order matters: the box takes the window's full rectangle, and only then does the
    // rectangle shrink so that later output stays off the frame. The prompt lines come last
    // because they write over the box's top and bottom rows.
    draw_box(current_window->inner, &DOUBLE_BOX, colours.border_attr);
    shrink_rect(&current_window->inner, OUTER_MARGIN);
    show_top_line("ESC - Main Menu", colours.top_line_attr);
    show_bottom_line("F2 - Get Card", colours.bottom_line_attr);
}

using WindowTest = ScreenTest;

TEST_F(WindowTest, ScreenInitClearsTheBaseWindowAndHidesTheCursor) {
    // A window opened and closed, a full screen and a visible cursor give screen_init something to
    // undo; on a fresh screen the checks below would prove little.
    open_window(ScreenRect{10, 5, 20, 8});
    close_window();
    fill_pattern();
    set_cursor_shape(CURSOR_BLOCK);
    screen_init();
    EXPECT_EQ(window_top, 0);
    EXPECT_EQ(current_window, &window_stack[0]);
    EXPECT_EQ(current_window->inner.right, 79);
    EXPECT_EQ(current_window->inner.bottom, 24);
    EXPECT_EQ(console_cursor_shape(), CONSOLE_CURSOR_HIDDEN);
    for (int row = 0; row < 25; row++) {
        EXPECT_EQ(screen_row(row), std::string(80, ' ')) << row;
        // One attribute is sampled per row along a slanting line, from column 0 in row 0 to column
        // 72 in row 24, so the sample stays on the screen.
        EXPECT_EQ(screen_attr(row, row * 3), colours.text_attr) << row;
    }
}

TEST_F(WindowTest, TopLineLaysOutHelpFrameAndText) {
    show_top_line("ESC - Main Menu", colours.top_line_attr);
    EXPECT_EQ(cells(0, 2, 10), "F1 - HELP");
    // The text is set flush right, ending at column 77: 15 characters start at 77 - 15 + 1 = 63.
    // The frame run fills what lies between the help text and that column, 11 to 62, which is 52
    // cells.
    EXPECT_EQ(cells(0, 11, 62), run_of(52, 0xCD));
    EXPECT_EQ(cells(0, 63, 77), "ESC - Main Menu");
    EXPECT_EQ(screen_attr(0, 2), 0x70);
    EXPECT_EQ(screen_attr(0, 30), colours.border_attr);
    EXPECT_EQ(screen_attr(0, 77), colours.top_line_attr);
    EXPECT_STREQ(top_line_text, "ESC - Main Menu");

    // Putting the remembered text back draws the same line.
    show_top_line("ESC - Exit", colours.top_line_attr);
    show_top_line("ESC - Main Menu", colours.top_line_attr);
    // The argument is the very buffer in which show_top_line keeps its text, so the function has
    // to cope with being handed its own store.
    show_top_line(top_line_text, colours.top_line_attr);
    EXPECT_EQ(cells(0, 11, 77), run_of(52, 0xCD) + "ESC - Main Menu");
}

TEST_F(WindowTest, BottomLineCentresTextBetweenFrameRuns) {
    show_bottom_line("F2 - Get Card", 0x1E); // 13 characters: e = 64
    // Columns 1 to 77 are shared out: 77 - 13 = 64 cells are left beside the text, 32 on each
    // side, which puts the text at column 33.
    EXPECT_EQ(cells(24, 1, 32), run_of(32, 0xCD));
    EXPECT_EQ(cells(24, 33, 45), "F2 - Get Card");
    EXPECT_EQ(cells(24, 46, 77), run_of(32, 0xCD));
    EXPECT_EQ(screen_attr(24, 33), 0x1E);
    EXPECT_EQ(screen_attr(24, 1), colours.border_attr);
    EXPECT_STREQ(bottom_line_text, "F2 - Get Card");
}

struct MessageBoxCase {
    std::string text;
    // Counts both border columns.
    int width;
    std::string shown; // the text as the box shows it
};

TEST_F(WindowTest, MessageBoxWidthPlaceAndPrompt) {
    // The width is the text plus two borders, but at least 31, which is the 29 characters of the
    // key prompt plus two borders. Ten characters would give 12 and so get 31; 40 give 42. At 76
    // characters the box reaches 78, the widest row that does not wrap.
    const MessageBoxCase cases[] = {
        {"Ten chars!", 31, "Ten chars!"},
        {std::string(40, 'a'), 42, std::string(40, 'a')},
        {std::string(76, 'x'), 78, std::string(76, 'x')},
    };
    for (const MessageBoxCase& c : cases) {
        SCOPED_TRACE(c.width);
        harness_reset();
        screen_init();
        // With no keys supplied the flow stops where the box waits for one, so the box is still up
        // for the checks that follow.
        FlowResult r = run_flow([&] { message_box("%s", c.text.c_str()); }, {});
        ASSERT_TRUE(r.keys_ran_out);
        // A width of 31 gives left = 49 / 2 = 24 and right = 54; the halving rounds down, so an
        // odd remainder goes to the right side.
        int left = (80 - c.width) / 2;
        int right = left + c.width - 1;
        EXPECT_EQ(cells(10, left, right), "\xC9" + run_of(c.width - 2, 0xCD) + "\xBB");
        EXPECT_EQ(cells(13, left, right), "\xC8" + run_of(c.width - 2, 0xCD) + "\xBC");
        EXPECT_EQ(cells(11, left, left), "\xBA");
        EXPECT_EQ(cells(11, right, right), "\xBA");
        EXPECT_EQ(screen_text(11, left + 1, static_cast<int>(c.shown.size())), c.shown);
        // The prompt is centred by the same rounding: at width 42 the box starts at 19 and the
        // prompt at 11 / 2 + 19 + 1 = 25.
        EXPECT_EQ(screen_text(12, (c.width - 31) / 2 + left + 1, 29), "--Press any key to continue--");
        EXPECT_EQ(screen_attr(10, left), colours.border_attr);
        EXPECT_EQ(screen_attr(11, left + 1), colours.text_attr);
        EXPECT_EQ(message_box_level, 1);
        // Comparing the whole list also rules out a second tone. It depends on harness_reset at
        // the top of the loop, or tones from the earlier cases would still be counted.
        EXPECT_EQ(vconsole_tones(), std::vector<int>{ATTENTION_TONE});
    }
}

TEST_F(WindowTest, MessageBoxTakesAnyKeyWholeAndPutsTheScreenBack) {
    fill_pattern();
    Snapshot before = snapshot();
    int key = 0;
    FlowResult r = run_flow([&] { key = message_box("Ten chars!"); }, {KEY_ALT_M});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(key, KEY_ALT_M); // no hot keys inside the box
    EXPECT_EQ(message_box_level, 0);
    expect_same_screen(before, snapshot());
}

// A text longer than a row of the box.
struct LongTextCase {
    const char* name;
    // Modes from 6 up are questions, which need room for an answer and so make the expected box
    // wider.
    int mode;                      // 0: message_box, else the wait box mode
    std::string text;              // as formatted
    std::vector<std::string> rows; // the rows of text the box shows from row 11
};

// A text longer than a row wraps at the last blank that fits (inside a word
// when none does) and the box grows downwards; what cannot be shown at all
// ends in "...". Nothing is cut silently, and taking the box down puts back
// every row it covered.
TEST_F(WindowTest, LongTextsWrapOntoMoreRowsAndACutShows) {
    // 77 characters, one more than a row holds. The break falls at the blank before "cleared",
    // which leaves 69 characters in the first row.
    const std::string loops = "Free card list damaged (card # 5 comes twice: the list loops) - it is cleared";
    std::string words;
    // Each word takes 6 characters with its blank. Twelve words end at 71 and a thirteenth would
    // reach 77, past the limit of 76, so rows start at 0, 72, 144 and 216. The blank at a break is
    // dropped, hence substr(72, 71) after substr(0, 71).
    for (int i = 0; i < 40; i++) words += "word" + std::to_string(i % 10) + " "; // 240 characters
    std::string longest;
    // Fifteen groups of 5 fill a row, 74 characters and the dropped blank, so rows start at 0, 75,
    // 150 and 225. The fourth row shows 24 characters and then "...", so the text is cut after 249
    // of its 300 characters.
    for (int i = 0; i < 60; i++) longest += "abcd "; // 300 characters
    const LongTextCase cases[] = {
        {"the loop message",
         0,
         loops,
         {"Free card list damaged (card # 5 comes twice: the list loops) - it is", "cleared"}},
        {"no blank to break at", 0, std::string(100, 'x'), {std::string(76, 'x'), std::string(24, 'x')}},
        {"four rows of words",
         0,
         words,
         {words.substr(0, 71), words.substr(72, 71), words.substr(144, 71), words.substr(216, 23)}},
        {"longer than the text buffer",
         0,
         longest,
         {longest.substr(0, 74), longest.substr(75, 74), longest.substr(150, 74),
          longest.substr(225, 24) + "..."}},
        {"a question",
         7,
         loops,
         {"Free card list damaged (card # 5 comes twice: the list loops) - it is", "cleared"}},
        {"work in progress", 2, std::string(90, 'w'), {std::string(76, 'w'), std::string(14, 'w')}},
    };
    for (const LongTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        harness_reset();
        screen_init();
        fill_pattern();
        Snapshot before = snapshot();
        size_t widest = 0;
        for (const std::string& row : c.rows) widest = std::max(widest, row.size());
        // Two columns are the borders; a question gets three more for the answer. The question's
        // longest row of 69 gives 69 + 5 = 74, where the same text in a message box gives 71.
        int width = int(widest) + (c.mode >= 6 ? 5 : 2);
        // The floor is that of a message box, set by its key prompt. No case here reaches it, the
        // smallest value of widest being 69; wait boxes can be narrower than this, so a short one
        // added to the table would need its own floor.
        if (width < 31) width = 31;
        int left = (80 - width) / 2;
        int right = left + width - 1;
        // Below the top border in row 10 come the text rows, one prompt row and the bottom border.
        // Four rows of text put the bottom at 10 + 4 + 2 = 16.
        int bottom = 10 + int(c.rows.size()) + 2;
        FlowResult r;
        if (c.mode == 0) {
            r = run_flow([&] { message_box("%s", c.text.c_str()); }, {});
            EXPECT_TRUE(r.keys_ran_out);
        } else {
            wait_box(c.mode, "%s", c.text.c_str());
        }
        EXPECT_EQ(cells(10, left, right), "\xC9" + run_of(width - 2, 0xCD) + "\xBB");
        for (size_t i = 0; i < c.rows.size(); i++) {
            int row = 11 + int(i);
            EXPECT_EQ(cells(row, left, left), "\xBA") << row;
            // The expected row is padded to the full inside width, so pattern characters left over
            // after a short row would fail the comparison.
            std::string shown = c.rows[i] + std::string(size_t(width - 2) - c.rows[i].size(), ' ');
            EXPECT_EQ(screen_text(row, left + 1, width - 2), shown) << row;
            EXPECT_EQ(cells(row, right, right), "\xBA") << row;
        }
        if (c.mode == 0) {
            EXPECT_EQ(screen_text(bottom - 1, (width - 31) / 2 + left + 1, 29),
                      "--Press any key to continue--");
        } else if (c.mode == 2) {
            EXPECT_EQ(screen_text(bottom - 1, (width - 15) / 2 + left + 1, 15), "--Please Wait--");
        } else {
            // The answer goes right after the last row, inside the box.
            int row = 0, col = 0;
            get_cell_pos(&row, &col);
            // The row below the last text row belongs to the prompt in the other boxes, so the
            // last text row is bottom - 2. After "cleared" in a box with left = 3 the cursor is at
            // 3 + 1 + 7 = 11.
            EXPECT_EQ(row, bottom - 2);
            EXPECT_EQ(col, left + 1 + int(c.rows.back().size()));
            // Three cells, enough for "Yes", must fit between the cursor and the right border.
            EXPECT_LE(col + 3, right);
        }
        EXPECT_EQ(cells(bottom, left, right), "\xC8" + run_of(width - 2, 0xCD) + "\xBC");
        if (c.mode == 0) {
            // The flow stopped at the box's key: the same box again, over
            // itself, takes the key and puts back what lay under the first.
            run_flow([&] { message_box("%s", c.text.c_str()); }, {KEY_ENTER});
        } else {
            // Mode 0 draws nothing: it takes down the box that is up.
            wait_box(0);
        }
        expect_same_screen(before, snapshot());
    }
}

struct WaitBoxCase {
    int mode;
    std::string text;
    int width;
    bool please_wait;
    bool tone;
};

TEST_F(WindowTest, WaitBoxModes) {
    // Width is the text plus two borders with a floor of 15, so "x" and "Copying" both get 15.
    // Mode 6 adds three more cells for the answer: 15 + 5 = 20. Modes 1, 3 and 5 sound the tone,
    // while 2, 4 and 6 stay silent.
    const WaitBoxCase cases[] = {
        {2, " Building Chart ", 18, true, false},
        {1, "rebuilding index", 18, true, true},
        {3, "x", 15, true, true},
        {5, "Copying", 15, false, true},
        {4, "Twenty characters...", 22, false, false},
        {6, "Is this right? ", 20, false, false},
    };
    for (const WaitBoxCase& c : cases) {
        SCOPED_TRACE(c.mode);
        harness_reset();
        screen_init();
        fill_pattern();
        Snapshot before = snapshot();
        wait_box(c.mode, "%s", c.text.c_str());
        int left = (80 - c.width) / 2;
        EXPECT_EQ(cells(10, left, left + c.width - 1), "\xC9" + run_of(c.width - 2, 0xCD) + "\xBB");
        EXPECT_EQ(screen_text(11, left + 1, static_cast<int>(c.text.size())), c.text);
        // In a box 15 wide the 15 characters do not fit between the borders: with left = 32 they
        // run from column 33 to 47, over the right border at 46 and one cell beyond. The screen
        // comparison below therefore also checks that this outer cell is put back.
        if (c.please_wait)
            EXPECT_EQ(screen_text(12, (c.width - 15) / 2 + left + 1, 15), "--Please Wait--");
        else
            EXPECT_EQ(screen_text(12, left + 1, c.width - 2), std::string(c.width - 2, ' '));
        EXPECT_EQ(vconsole_tones(), c.tone ? std::vector<int>{ATTENTION_TONE} : std::vector<int>{});
        // While a wait box is up the level holds its mode, not a count of open boxes.
        EXPECT_EQ(message_box_level, c.mode);
        wait_box(0);
        EXPECT_EQ(message_box_level, 0);
        expect_same_screen(before, snapshot());
    }
}

TEST_F(WindowTest, QuestionBoxTakesTheAnswerAfterItsText) {
    const char* question = "Warning! Both are same sex.  Is this correct spouse? ";
    // The columns below are worked out from this length, so the test stops here if it changes: 53
    // + 5 = 58 wide, box in columns 11 to 68, text in 12 to 64, answer in 65 to 67.
    ASSERT_EQ(std::strlen(question), 53u);
    wait_box(7, "%s", question);
    EXPECT_EQ(cells(10, 11, 68), "\xC9" + run_of(56, 0xCD) + "\xBB"); // 58 wide
    int answer = 0;
    int key = 0;
    // The answer starts as 'N'; 'y' switches it and Enter ends the question. The switched answer
    // comes back as a capital and is shown as the full word "Yes".
    FlowResult r = run_flow([&] { key = ask_yes_no('N', &answer); }, {'y', KEY_ENTER});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(key, KEY_ENTER);
    EXPECT_EQ(answer, 'Y');
    EXPECT_EQ(screen_text(11, 12, 53), question);
    EXPECT_EQ(screen_text(11, 65, 3), "Yes");
    EXPECT_EQ(cells(11, 68, 68), "\xBA");
    EXPECT_EQ(vconsole_tones(), std::vector<int>{ATTENTION_TONE});
    wait_box(0);
    EXPECT_EQ(screen_text(11, 11, 58), std::string(58, ' '));
}

TEST_F(WindowTest, MessageBoxOverANarrowerWaitBoxPutsBackWhatLayUnderBoth) {
    fill_pattern();
    Snapshot before = snapshot();
    wait_box(2, " Building Chart ");
    // The wait box covers columns 31 to 48 and this one 9 to 70, so it hides the wait box
    // completely and reaches past it on both sides. Cells outside the smaller box have to come
    // back as well as those under it.
    FlowResult r = run_flow([] { message_box("%s", std::string(60, 'm').c_str()); }, {'k'});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    wait_box(0);
    expect_same_screen(before, snapshot());
}

TEST_F(WindowTest, ClosingWindowsPutsBackBordersAndPromptLines) {
    draw_frame();
    open_window(ScreenRect{5, 3, 50, 15});
    put_text("first window", colours.text_attr);
    Snapshot with_first = snapshot();

    // A second window over the first one's border and over both prompt lines.
    open_window(ScreenRect{30, 0, 79, 24});
    // The base window is entry 0 of the stack, so two opened windows make the top 2.
    EXPECT_EQ(window_top, 2);
    EXPECT_EQ(cells(0, 30, 30), "\xDA");
    put_text("second window", 0x1F);
    close_window();
    expect_same_screen(with_first, snapshot());
    EXPECT_EQ(window_top, 1);
    EXPECT_EQ(current_window, &window_stack[1]);

    // The first window's cursor is back where its output left it.
    put_text("!", colours.text_attr);
    EXPECT_EQ(screen_text(4, 6, 13), "first window!");
    close_window();
    EXPECT_EQ(window_top, 0);
}

TEST_F(WindowTest, OpenWindowDrawsSingleBoxAndClearsInside) {
    fill_pattern();
    // The rectangle is left, top, right, bottom with both ends included and the border inside it:
    // columns 10 to 20 are 11 cells, 9 of them usable, and the inner area runs from column 11 to
    // 19 and row 6 to 7.
    open_window(ScreenRect{10, 5, 20, 8});
    EXPECT_EQ(cells(5, 10, 20), "\xDA" + run_of(9, 0xC4) + "\xBF");
    EXPECT_EQ(cells(6, 10, 20), "\xB3" + std::string(9, ' ') + "\xB3");
    EXPECT_EQ(cells(8, 10, 20), "\xC0" + run_of(9, 0xC4) + "\xD9");
    EXPECT_EQ(screen_attr(5, 10), colours.border_attr);
    EXPECT_EQ(screen_attr(6, 11), colours.text_attr);
    EXPECT_EQ(current_window->inner.left, 11);
    EXPECT_EQ(current_window->inner.bottom, 7);
}

TEST_F(WindowTest, TabWindowSitsOnTheBoxOfTheWindowBelow) {
    open_window(ScreenRect{10, 5, 69, 20});
    Snapshot under = snapshot();
    // The tab takes two rows below the lower window's top border, rows 6 and 7, so text starts in
    // row 8. The sides and the bottom fall on the border columns and row of the window below.
    open_tab_window("Edit");
    // A reference to the current window's own rectangle, not a copy, so it is used only before
    // close_window.
    const ScreenRect& in = current_window->inner;
    EXPECT_EQ(in.left, 11);
    EXPECT_EQ(in.top, 8);
    EXPECT_EQ(in.right, 68);
    EXPECT_EQ(in.bottom, 19);
    EXPECT_EQ(cells(5, 10, 69), under.rows[5].substr(10, 60)); // the row above the tab stays
    EXPECT_EQ(cells(6, 10, 17), "\xDA" + run_of(6, 0xC4) + "\xBF");
    EXPECT_EQ(cells(6, 18, 47), std::string(30, ' '));
    EXPECT_EQ(cells(7, 10, 17), "\xB3 Edit \xC0");
    EXPECT_EQ(cells(7, 18, 69), run_of(51, 0xC4) + "\xBF");
    EXPECT_EQ(cells(20, 10, 69), "\xC0" + run_of(58, 0xC4) + "\xD9");
    EXPECT_EQ(screen_attr(6, 10), colours.panel_attr);
    EXPECT_EQ(screen_attr(7, 12), colours.text_attr);
    EXPECT_EQ(screen_attr(20, 10), colours.panel_attr);

    // A shorter tab wipes the longer one.
    draw_tab_title(in, &SINGLE_BOX, "A much longer title", colours.text_attr);
    draw_tab_title(in, &SINGLE_BOX, "Edit", colours.text_attr);
    // The long title's tab reached column 32 (two borders, two blanks and 19 characters from
    // column 10). The new one ends at 17, and the 30 blanks after it run to column 47, well past
    // the old end.
    EXPECT_EQ(cells(6, 18, 47), std::string(30, ' '));
    EXPECT_EQ(cells(7, 10, 69), "\xB3 Edit \xC0" + run_of(51, 0xC4) + "\xBF");

    close_window();
    expect_same_screen(under, snapshot());
}

TEST_F(WindowTest, TabBlanksStayInsideTheWindow) {
    fill_pattern();
    open_window(ScreenRect{50, 5, 75, 15});
    Snapshot under = snapshot();
    // The tab takes columns 50 to 58, so 30 blanks would run from 59 to 88, past the box and even
    // the screen. Up to column 75 there is room for 17.
    open_tab_window("Title");
    // The 30 wiping blanks would run past the box; they stop at its right side.
    EXPECT_EQ(cells(6, 59, 75), std::string(17, ' '));
    EXPECT_EQ(cells(6, 76, 79), under.rows[6].substr(76, 4));
    close_window();
    expect_same_screen(under, snapshot());
}

TEST_F(WindowTest, WindowTitleWipesALongerTitle) {
    open_window(ScreenRect{10, 5, 50, 10});
    set_window_title("A much longer title", colours.top_line_attr);
    set_window_title("Short", colours.top_line_attr);
    // The title starts two columns in, at 12, and the rest of the border is drawn anew behind it:
    // 17 to 49 is 33 cells, then the corner at 50.
    EXPECT_EQ(cells(5, 10, 50), "\xDA\xC4Short" + run_of(33, 0xC4) + "\xBF");
    EXPECT_EQ(screen_attr(5, 12), colours.top_line_attr);
    EXPECT_EQ(screen_attr(5, 20), colours.border_attr);
}

TEST_F(WindowTest, InfoWindowShowsTitleAndText) {
    show_info_window("Card", "Number %d", 42);
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, the "Ca" of "Card" would become part of the escape after \xC4.
    EXPECT_EQ(cells(3, 37, 42), "\xDA\xC4"
                                "Card");
    EXPECT_EQ(screen_text(4, 38, 9), "Number 42");
    close_window();
}

TEST_F(WindowTest, TextWrapsScrollsAndMovesBack) {
    open_window(ScreenRect{10, 5, 19, 8}); // inside: columns 11..18, rows 6..7
    put_text("ABCDEFGHIJ", colours.text_attr);
    EXPECT_EQ(cells(6, 11, 18), "ABCDEFGH");
    EXPECT_EQ(cells(7, 11, 18), "IJ      ");

    put_text("\nKLM", colours.text_attr); // line 2 is below the window
    EXPECT_EQ(current_window->scroll, 1);
    EXPECT_EQ(cells(6, 11, 18), "IJ      ");
    EXPECT_EQ(cells(7, 11, 18), "KLM     ");
    int line, col;
    get_position(&line, &col);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(col, 3);

    EXPECT_EQ(move_to(0, 0), -1); // back above the visible area
    EXPECT_EQ(current_window->scroll, 0);
    EXPECT_EQ(cells(6, 11, 18), "        ");
    EXPECT_EQ(cells(7, 11, 18), "IJ      ");
    EXPECT_EQ(move_to(5, 0), 4);
    EXPECT_EQ(cells(6, 11, 18), std::string(8, ' '));
    EXPECT_EQ(cells(5, 10, 19), "\xDA" + run_of(8, 0xC4) + "\xBF"); // the box is not scrolled
}

TEST_F(WindowTest, MoveToClampsLineAndWrapsColumn) {
    open_window(ScreenRect{10, 5, 19, 10}); // 8 columns, 4 lines
    struct Case {
        int line, col, want_line, want_col;
    };
    // A negative line gives the very start, whatever the column. Otherwise a column outside 0 to 7
    // on either side means column 0 of the next line: both (2, 8) and (1, -1) move down one line.
    const Case cases[] = {
        {-1, 5, 0, 0}, {2, 7, 2, 7}, {2, 8, 3, 0}, {1, -1, 2, 0}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        move_to(c.line, c.col);
        int line, col;
        get_position(&line, &col);
        EXPECT_EQ(line, c.want_line) << c.line << "," << c.col;
        EXPECT_EQ(col, c.want_col) << c.line << "," << c.col;
    }
}

TEST_F(WindowTest, ClearingKeepsTheCursorAndTheWindowEdges) {
    open_window(ScreenRect{10, 5, 19, 9}); // inside rows 6..8
    // Each text is one character short of the 8 columns, so none of them wraps and the line count
    // stays predictable.
    static const char* const lines[] = {"ABCDEFG", "IJKLMNO", "QRSTUVW", ""};
    put_lines(lines);
    // put_lines starts every string on a new line: line 0 stays blank and
    // scrolls out.
    EXPECT_EQ(current_window->scroll, 1);
    EXPECT_EQ(cells(6, 11, 18), "ABCDEFG ");
    EXPECT_EQ(cells(8, 11, 18), "QRSTUVW ");
    move_to(2, 3);
    clear_to_window_end();
    EXPECT_EQ(cells(6, 11, 18), "ABCDEFG ");
    EXPECT_EQ(cells(7, 11, 18), "IJK     ");
    EXPECT_EQ(cells(8, 11, 18), std::string(8, ' '));
    EXPECT_EQ(cells(8, 19, 19), "\xB3");
    int line, col;
    get_position(&line, &col);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(col, 3);
}

TEST_F(WindowTest, AnEleventhWindowEndsTheProgramWithAMessage) {
    // The base window already holds entry 0, so WINDOW_STACK_SIZE - 1 more fill the stack up to
    // index 9. The next one has no entry to go to.
    for (int i = 0; i < WINDOW_STACK_SIZE - 1; i++)
        open_window(ScreenRect{static_cast<uint8_t>(i), static_cast<uint8_t>(i), 60, 20});
    ASSERT_EQ(window_top, 9);
    FlowResult r = run_flow([] { open_window(ScreenRect{20, 10, 30, 15}); }, {});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_NE(r.screen.find("Program aborted   Too many windows open"), std::string::npos) << r.screen;

    // The first flow was stopped at the message, with the stack still full, so the second half
    // starts from a new screen.
    harness_reset();
    screen_init();
    for (int i = 0; i < WINDOW_STACK_SIZE - 1; i++)
        open_window(ScreenRect{static_cast<uint8_t>(i), static_cast<uint8_t>(i), 60, 20});
    // The same limit holds for push_window called directly. This time a key is supplied, so the
    // flow gets past the message and ends with exit code 1.
    r = run_flow([] { push_window(ScreenRect{20, 10, 30, 15}); }, {KEY_ENTER});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 1);
}

TEST_F(WindowTest, NoMemoryForAWindowEndsTheProgram) {
    // No card to give up: the memory hook says so, and the program ends.
    mem_set_budget(10);
    std::vector<std::string> screens;
    // The single Enter answers the out of memory message; the abort message after it finds no key
    // left and stops the flow. So the first message is looked for in the first recorded screen and
    // the second in the final one.
    FlowResult r = run_flow_watching([] { open_window(ScreenRect{10, 5, 50, 15}); }, {KEY_ENTER}, &screens);
    EXPECT_TRUE(r.keys_ran_out);
    ASSERT_FALSE(screens.empty());
    EXPECT_NE(screens[0].find("Can't create new window Out of Memory "), std::string::npos) << screens[0];
    EXPECT_NE(r.screen.find("Program aborted   Can't create new window"), std::string::npos) << r.screen;
}

TEST_F(WindowTest, RawCellsSaveAndRestore) {
    fill_pattern();
    Snapshot before = snapshot();
    uint8_t buffer[10 * 3 * 2];
    save_rect(75, 2, 5, 3, buffer);
    // Column first, then row, whereas get_cell_pos gives the row first.
    set_cell_pos(75, 2);
    for (int i = 0; i < 8; i++) // runs on into the next row
        write_cell('#', 0x4E);
    EXPECT_EQ(cells(2, 75, 79), "#####");
    EXPECT_EQ(cells(3, 0, 2), "###");
    int row, col;
    get_cell_pos(&row, &col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 3);
    // Only columns 75 to 79 of rows 2 to 4 come back. The three cells that ran on into row 3 lie
    // outside the rectangle and keep their '#'.
    restore_rect(75, 2, 5, 3, buffer);
    EXPECT_EQ(screen_row(2), before.rows[2]);
    EXPECT_EQ(cells(3, 0, 2), "###");
}

TEST_F(WindowTest, TopLineNamesTheOpenDataFile) {
    session().family.pair_is_open = true;
    std::strcpy(session().family.data_file_name, "SMITH");
    show_top_line("ESC - Main Menu", colours.top_line_attr);
    // g = 52: the name goes at column (52 - 5) / 2 + 6 = 29.
    EXPECT_EQ(cells(0, 11, 28), run_of(18, 0xCD));
    // "File:" and the name take 10 of the 52 cells between help and text. The frame keeps the
    // other 42, 18 before and 24 after, so the right-hand text does not move.
    EXPECT_EQ(cells(0, 29, 38), "File:SMITH");
    EXPECT_EQ(screen_attr(0, 29), colours.top_line_attr);
    EXPECT_EQ(cells(0, 39, 62), run_of(24, 0xCD));
    EXPECT_EQ(cells(0, 63, 77), "ESC - Main Menu");
    // The session is shared state, so the open file is taken back out before other tests draw a
    // top line.
    session().family.pair_is_open = false;
    session().family.data_file_name[0] = '\0';
}

TEST_F(WindowTest, BoxesOfOtherWidthsComeDownWithoutLeavingAnything) {
    struct Step {
        int mode; // 0 = message box (closed by a key)
        std::string text;
    };
    const std::vector<std::vector<Step>> sequences = {
        {{2, std::string(60, 'w')}, {2, "short"}},  // a narrower wait box replaces a wider one
        {{2, "short"}, {2, std::string(60, 'w')}},  // and the other way round
        {{2, std::string(60, 'w')}, {0, "narrow"}}, // a message box over a wider wait box
        {{1, "ok"}},                                // "--Please Wait--" is wider than the box
    };
    for (const std::vector<Step>& steps : sequences) {
        SCOPED_TRACE(steps[0].text);
        harness_reset();
        screen_init();
        fill_pattern();
        Snapshot before = snapshot();
        for (const Step& step : steps) {
            // In a Step 0 means a message box, but wait_box(0) takes a box down, so this value
            // must not be passed on to wait_box.
            if (step.mode == 0) {
                FlowResult r = run_flow([&] { message_box("%s", step.text.c_str()); }, {'k'});
                ASSERT_FALSE(r.keys_ran_out);
            } else {
                wait_box(step.mode, "%s", step.text.c_str());
            }
        }
        // Needed after every sequence: the message box is closed by its key, but a wait box stays
        // until it is taken down.
        wait_box(0);
        expect_same_screen(before, snapshot());
        EXPECT_EQ(message_box_level, 0);
    }
}

TEST_F(WindowTest, CellWritersAndScrollCounts) {
    open_window(ScreenRect{10, 5, 19, 9}); // inside: columns 11..18, rows 6..8
    move_to(0, 6);
    put_cell('a', colours.text_attr);
    put_cell('b', colours.text_attr);
    put_cell('c', 0x1E); // no wrapping: lands on the border column
    EXPECT_EQ(cells(6, 17, 19), "abc");
    EXPECT_EQ(screen_attr(6, 19), 0x1E);

    move_to(1, 0);
    // repeat_cell leaves the cursor where it was, so the next output starts on the first star.
    // "xy" and "42!" then cover five of the seven, and two stay.
    repeat_cell(7, '*', 0x4F);
    EXPECT_EQ(cells(7, 11, 18), "******* ");
    int line, col;
    get_position(&line, &col);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(col, 0);
    put_text_n("xyz", colours.text_attr, 2);
    put_formatted(colours.text_attr, "%d!", 42);
    EXPECT_EQ(cells(7, 11, 17), "xy42!**");

    // Counts of zero or less scroll nothing and give 0.
    EXPECT_EQ(scroll_window_up(0), 0);
    EXPECT_EQ(scroll_window_down(-2), 0);
    EXPECT_EQ(cells(7, 11, 17), "xy42!**");
    EXPECT_EQ(scroll_window_up(1), 1);
    EXPECT_EQ(cells(6, 11, 17), "xy42!**");
    EXPECT_EQ(scroll_window_down(2), 2);
    EXPECT_EQ(cells(8, 11, 17), "xy42!**");
    // The return value is the count asked for, 7, although the window has only three rows.
    EXPECT_EQ(scroll_window_up(7), 7); // more than the window holds: blanked
    for (int row = 6; row <= 8; row++) EXPECT_EQ(cells(row, 11, 18), std::string(8, ' ')) << row;
    EXPECT_EQ(screen_attr(7, 11), colours.text_attr);

    // "\n" blanks the rest of the line.
    move_to(0, 0);
    put_text("12345678", colours.text_attr);
    // The cursor goes back into the middle of a full line, so that there is text behind it for the
    // newline to blank.
    move_to(0, 2);
    put_char('\n', colours.text_attr);
    EXPECT_EQ(cells(6, 11, 18), "12      ");
    get_position(&line, &col);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(col, 0);
}

} // namespace
