// Drawing the card image into windows: how far it draws, scrolling, the top
// rows alone, the comments, and lines as wide as the window.
#include "image_fixture.h"

#include "shell/shell.h"
#include "form/form.h"

using namespace kinfolio;

namespace {

class CardDrawing : public ImageTest {
protected:
    // A family card: lines 0-8 head and events, spouse lines 9-10, parent 11,
    // "Comments:" on 12 and `comments` from 13.
    DeskEntry* family(const std::string& comments, int spouse = 2) {
        DeskEntry* card = add_card(1, SEX_MALE, {"Smith,John Paul", "Smythe,Jack "});
        add_card(2, SEX_FEMALE, {"Brown,Mary "});
        add_card(3, SEX_FEMALE, {"Smith,Ann "});
        add_spouse(card, spouse);
        add_parent(card, 3);
        if (!comments.empty()) set_comments(card, comments);
        session().family.current_card = card;
        return card;
    }

    // The text of window row `row` (0 = the first inner row) of the current
    // window, trailing blanks removed.
    std::string row_text(int row) {
        const Window* w = current_window;
        std::string text = screen_text(w->inner.top + row, w->inner.left, w->inner.right - w->inner.left + 1);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    // Writes a mark on every inner row, so that what a drawing leaves alone shows.
    void mark_rows() {
        const Window* w = current_window;
        for (int row = w->inner.top; row <= w->inner.bottom; row++)
            for (int col = w->inner.left; col <= w->inner.right; col++)
                console_write_cell(row, col, '#', colours.text_attr);
    }
};

// What line n of current_card reads.
std::string image_line(int n) {
    char buffer[CARD_LINE_SIZE];
    std::string text = card_image_line(session(), buffer, n);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST_F(CardDrawing, CardScreenShowsTheNameOnTheTabAndTheImage) {
    family("one\ntwo\x8athree");
    draw([] {
        // The program's frame, then the card window over it.
        draw_box(current_window->inner, &DOUBLE_BOX, colours.border_attr);
        shrink_rect(&current_window->inner, OUTER_MARGIN);
        open_tab_window("CARD");
    });
    ASSERT_NE(screen_row(2).find(" CARD "), std::string::npos) << screen_trimmed();
    draw([] { show_card_image(session()); });
    EXPECT_NE(screen_row(2).find(" Smith,John Paul "), std::string::npos) << screen_trimmed();
    EXPECT_EQ(screen_row(2).find("CARD"), std::string::npos);
    EXPECT_EQ(current_window->scroll, 0);
    for (int n = 0; n <= 12; n++) EXPECT_EQ(row_text(n), image_line(n)) << "line " << n;
    EXPECT_EQ(row_text(13), "one");
    EXPECT_EQ(row_text(14), "two");
    EXPECT_EQ(row_text(15), "three");
    EXPECT_EQ(row_text(16), "");
    EXPECT_EQ(screen_attr(current_window->inner.top + 1, current_window->inner.left), colours.text_attr);
}

TEST_F(CardDrawing, DrawingStopsAtTheWindowBottom) {
    // Card 77 cannot be fetched: drawing its line would stop at a message.
    family("", 77);
    draw([] {
        open_window({0, 0, 79, 9}); // eight rows: lines 0-7
        draw_card_image(session(), 0);
    });
    for (int n = 0; n <= 7; n++) EXPECT_EQ(row_text(n), image_line(n)) << "line " << n;
    EXPECT_EQ(current_window->scroll, 0);
    EXPECT_NE(screen_row(9).find("\xc4\xc4\xc4"), std::string::npos); // the border below is intact
}

TEST_F(CardDrawing, DrawingFromAFirstLineLeavesTheRowsAboveAndBlanksTheRest) {
    family("");
    draw([] { open_window({0, 0, 79, 24}); });
    mark_rows();
    draw([] { draw_card_image(session(), 5); });
    EXPECT_EQ(row_text(4), std::string(78, '#'));
    for (int n = 5; n <= 12; n++) EXPECT_EQ(row_text(n), image_line(n)) << "line " << n;
    EXPECT_EQ(row_text(13), ""); // the empty comment text
    EXPECT_EQ(row_text(20), "");
}

TEST_F(CardDrawing, DrawingAboveTheFirstVisibleLineScrollsBackToIt) {
    family("");
    draw([] {
        open_window({0, 0, 79, 9});
        move_to(12, 0); // the window now shows lines 5-12
    });
    ASSERT_EQ(current_window->scroll, 5);
    draw([] { draw_card_image(session(), 2); });
    EXPECT_EQ(current_window->scroll, 2);
    for (int n = 2; n <= 9; n++) EXPECT_EQ(row_text(n - 2), image_line(n)) << "line " << n;

    // A negative first line means line 0.
    draw([] { draw_card_image(session(), -3); });
    EXPECT_EQ(current_window->scroll, 0);
    EXPECT_EQ(row_text(0), "aka: Smythe,Jack ;");
}

TEST_F(CardDrawing, RedrawTopLinesRedrawsOnlyTheFirstNPlusTwoRows) {
    family("");
    draw([] { open_window({0, 0, 79, 24}); });
    mark_rows();
    const ScreenRect inner = current_window->inner;
    draw([] { redraw_top_lines(session(), 1); });
    for (int n = 0; n <= 2; n++) EXPECT_EQ(row_text(n), image_line(n)) << "line " << n;
    EXPECT_EQ(row_text(3), std::string(78, '#'));
    EXPECT_EQ(current_window->inner.bottom, inner.bottom);

    // From the window's scroll: scrolled to line 4, the rows show lines 4-7.
    draw([] {
        move_to(26, 0);
        redraw_top_lines(session(), 2);
    });
    ASSERT_EQ(current_window->scroll, 4);
    for (int n = 4; n <= 7; n++) EXPECT_EQ(row_text(n - 4), image_line(n)) << "line " << n;
}

TEST_F(CardDrawing, CommentLinesEndAtEitherLineEnd) {
    family("");
    draw([] { open_window({0, 0, 79, 24}); });
    mark_rows();
    draw([] { draw_comments(2, "one\ntwo\x8athree"); });
    EXPECT_EQ(row_text(1), std::string(78, '#'));
    EXPECT_EQ(row_text(2), "one");
    EXPECT_EQ(row_text(3), "two");
    EXPECT_EQ(row_text(4), "three");
    EXPECT_EQ(row_text(5), std::string(78, '#')); // nothing after the text's end

    // A text that ends with a line end has an empty last line; an empty text one.
    draw([] { draw_comments(5, "four\n"); });
    EXPECT_EQ(row_text(5), "four");
    EXPECT_EQ(row_text(6), "");
    EXPECT_EQ(row_text(7), std::string(78, '#'));
}

TEST_F(CardDrawing, CommentsScrolledIntoAreDrawnFromTheRightLine) {
    std::string comments;
    for (int i = 1; i <= 12; i++) comments += "c" + std::to_string(i) + (i < 12 ? "\n" : "");
    family(comments);
    draw([] {
        open_window({0, 0, 79, 9}); // eight rows
        move_to(22, 0);             // lines 15-22: comment lines 3-10
    });
    ASSERT_EQ(current_window->scroll, 15);
    mark_rows();
    draw([] { draw_card_image(session(), 17); });
    EXPECT_EQ(current_window->scroll, 15);
    for (int row = 0; row < 8; row++)
        EXPECT_EQ(row_text(row), "c" + std::to_string(row + 3)) << "row " << row;

    // Further down, the text ends inside the window and the rest is blanked.
    draw([] { move_to(26, 0); }); // lines 19-26: comment lines 7-12, then nothing
    mark_rows();
    draw([] { draw_card_image(session(), 19); });
    EXPECT_EQ(row_text(0), "c7");
    EXPECT_EQ(row_text(5), "c12");
    EXPECT_EQ(row_text(6), "");
    EXPECT_EQ(row_text(7), "");
}

TEST_F(CardDrawing, LinesAsWideAsTheWindowNeverScrollIt) {
    // An inner area 45 columns wide and two rows high: line 1 is exactly 45
    // characters, line 0 longer than the window.
    DeskEntry* card =
        add_card(1, SEX_MALE, {"Smith,John ", "Smythe,Jack Peter", "Smithson,Johann Paul", "J,"});
    session().family.current_card = card;
    ASSERT_EQ(image_line(1).size() + 1, size_t(45)); // its last character is a blank
    draw([] {
        open_window({0, 0, 46, 3});
        draw_card_image(session(), 0);
    });
    EXPECT_EQ(current_window->scroll, 0);
    EXPECT_EQ(row_text(0), "aka: Smythe,Jack Peter; Smithson,Johann Paul;");
    EXPECT_EQ(row_text(1), image_line(1));
    EXPECT_NE(screen_row(3).find("\xc4\xc4\xc4"), std::string::npos); // bottom border intact

    // A long comment line on the last row is cut at the window's last cell.
    set_comments(card, std::string(100, 'x'));
    draw([] {
        move_to(10, 0); // lines 9-10: "Comments:" and the text
        draw_card_image(session(), 9);
    });
    EXPECT_EQ(current_window->scroll, 9);
    EXPECT_EQ(row_text(0), "Comments:");
    EXPECT_EQ(row_text(1), std::string(45, 'x'));
}

TEST_F(CardDrawing, NamesAboveCode127AreShownAsTheirCharacters) {
    DeskEntry* card = add_card(1, SEX_FEMALE, {"M\x81ller,J\x94rg ", "Gr\xfc\xdf,J\xe9r\xf4me "});
    add_card(2, SEX_MALE,
             {"\xc7"
              "elik,\xdcmit "});
    add_spouse(card, 2);
    session().family.current_card = card;
    draw([] {
        open_window({0, 0, 79, 24});
        draw_card_image(session(), 0);
    });
    EXPECT_EQ(row_text(0), "aka: Gr\xfc\xdf,J\xe9r\xf4me ;");
    EXPECT_EQ(row_text(9), "Husband Card 0002:\xc7"
                           "elik,\xdcmit");
}

} // namespace
