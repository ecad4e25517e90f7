// The relationship rows of the card form over the link operations: removing
// a spouse from both cards, revising a child's birth on the child's card, and
// the window scrolling over a card longer than it.
#include "cardform_fixture.h"
#include "cardform/cardform.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

// Runs single lines of the card form through edit_card_line and checks the move code it returns,
// the links on both cards and the picture left on screen. The tests build cards on the desk, link
// them with marry or parent_of, and open the card screen for one of them, which becomes the
// current card. A script of keys then answers the form's questions. Links have two halves, one per
// card, so the tests look at both cards after a change. Links must be made before the card screen
// opens, or the image drawn again afterwards.
class LinkRows : public CardFormTest {
protected:
    // Links `child` to `parent` on both cards (biological).
    static void parent_of(DeskEntry* parent, DeskEntry* child) {
        KinLink link = {};
        int i = card_child_count(&parent->card);
        // Room is opened at the offset of link i while the count is still i, which is the place
        // just past the last child link. Only then is the count raised and the link written into
        // the gap. A failed ASSERT leaves this helper alone, and the calling test runs on with
        // half a link.
        ASSERT_TRUE(card_area_resize(parent, child_link_offset(&parent->card, i), KIN_LINK_SIZE).is_ok());
        card_set_child_count(&parent->card, i + 1);
        link.number = card_number(&child->card);
        ASSERT_EQ(child_link_write(&parent->card, i, &link), 1);
        i = card_parent_count(&child->card);
        ASSERT_TRUE(card_area_resize(child, parent_link_offset(&child->card, i), KIN_LINK_SIZE).is_ok());
        card_set_parent_count(&child->card, i + 1);
        // The same link record serves for the other half, so its number must be changed from the
        // child's to the parent's.
        link.number = card_number(&parent->card);
        ASSERT_EQ(parent_link_write(&child->card, i, &link), 1);
    }

    // Every visible row of the card window shows its image line.
    static void expect_image_shown() {
        const Window* w = current_window;
        char buffer[CARD_LINE_SIZE];
        // Both edges of the inner rectangle belong to the window, hence the 1: top 3 and bottom 5
        // give three rows.
        int rows = w->inner.bottom - w->inner.top + 1;
        for (int r = 0; r < rows; r++) {
            int n = w->scroll + r;
            // Rows below the comments label are not compared, so a short card ends the loop early.
            if (n > comments_line(session())) break;
            std::string line = card_image_line(session(), buffer, n);
            // Only as many columns as the image line has are compared; leftovers to the right of
            // it would go unnoticed.
            EXPECT_EQ(screen_text(w->inner.top + r, w->inner.left, int(line.size())), line) << "line " << n;
        }
    }
};

TEST_F(LinkRows, RemovingASpouseTakesTheLinkOffBothCards) {
    DeskEntry* card = add_card({"Smith,John "});
    DeskEntry* wife = add_card({"Jones,Mary "});
    marry(card, wife);
    open_card_screen(card);
    int code = 0;
    run_all([&] { code = edit_card_line(session(), first_spouse_line(session())); },
            {'N', KEY_ENTER, 'Y', KEY_ENTER});
    // The pair's lines are gone, so the form steps back one line instead of staying on a line that
    // now means something else.
    EXPECT_EQ(code, MOVE_LINE_UP);
    EXPECT_EQ(card_spouse_count(&card->card), 0);
    EXPECT_EQ(card_spouse_count(&wife->card), 0);
    EXPECT_EQ(window_top, 1);
    expect_image_shown();
    EXPECT_TRUE(status_ok(check_card_layout(&card->card)));
    EXPECT_TRUE(status_ok(check_card_layout(&wife->card)));
}

TEST_F(LinkRows, TheSpouseRowsSecondLineHandsOnAndEntryOkMovesPastThePair) {
    DeskEntry* card = add_card({"Smith,John "});
    marry(card, add_card({"Jones,Mary "}));
    open_card_screen(card);
    int code = 0;
    // No keys are supplied because the second line must return without asking anything.
    run_all([&] { code = edit_card_line(session(), first_spouse_line(session()) + 1); }, {});
    EXPECT_EQ(code, MOVE_LINE_UP);
    struct Case {
        int key;
        // Enter on the first line, say 9, must become MOVE_PAIR_DOWN and lead to 11. A plain
        // KEY_ENTER would lead to 10, whose MOVE_LINE_UP goes straight back to 9, and the cursor
        // could never get past the pair.
        int code;
    } const cases[] = {{KEY_ENTER, MOVE_PAIR_DOWN}, {KEY_DOWN, MOVE_PAIR_DOWN}, {KEY_UP, KEY_UP}};
    for (const Case& c : cases) {
        run_all([&] { code = edit_card_line(session(), first_spouse_line(session())); }, {c.key});
        EXPECT_EQ(code, c.code);
    }
    EXPECT_EQ(card_spouse_count(&card->card), 1);
}

TEST_F(LinkRows, RemovingAParentOrAChildTakesBothHalvesAndStaysOnTheLine) {
    for (bool from_child : {true, false}) {
        // Each pass needs its own family file, and the cards are made after this call because it
        // closes the previous file.
        fresh();
        DeskEntry* parent = add_card({"Smith,John "});
        DeskEntry* child = add_card({"Smith,Ann "});
        parent_of(parent, child);
        open_card_screen(from_child ? child : parent);
        int line = from_child ? first_parent_line(session()) : first_child_line(session());
        int code = 0;
        // Without spouses the line first offers a spouse, and the first child
        // line a parent too: declined. Then No to "entry OK", and Yes to
        // deleting the relationship.
        std::vector<int> offers(from_child ? 1 : 2, KEY_ENTER);
        run_all([&] { code = edit_card_line(session(), line); },
                join({offers, {'N', KEY_ENTER, 'Y', KEY_ENTER}}));
        // The line number stays the same, but whatever followed the removed link has moved up into
        // it.
        EXPECT_EQ(code, MOVE_SAME_LINE) << from_child;
        EXPECT_EQ(card_child_count(&parent->card), 0);
        EXPECT_EQ(card_parent_count(&child->card), 0);
        EXPECT_EQ(window_top, 1);
        expect_image_shown();

        // Kept when the deletion is declined: the form moves on.
        parent_of(parent, child);
        draw_card_image(session(), 0);
        line = from_child ? first_parent_line(session()) : first_child_line(session());
        run_all([&] { code = edit_card_line(session(), line); },
                join({offers, {'N', KEY_ENTER, KEY_ENTER, KEY_ENTER}}));
        // card_move treats 'Y' like Enter, one line down.
        EXPECT_EQ(code, 'Y');
        EXPECT_EQ(card_child_count(&parent->card), 1);
        EXPECT_EQ(card_parent_count(&child->card), 1);
    }
}

TEST_F(LinkRows, RevisingAChildsBirthChangesTheChildsCard) {
    DeskEntry* parent = add_card({"Smith,John "});
    DeskEntry* child = add_card({"Smith,Ann "});
    parent_of(parent, child);
    open_card_screen(parent);
    // A child takes two lines and the second holds the birth. Being past the first child line, it
    // makes no offer of a spouse or parent, so the keys start directly with the entry question.
    const int birth_line = first_child_line(session()) + 1;
    int code = 0;
    // This run stops while the form still waits at its question, leaving that window open; the
    // loop below closes it before the line is edited afresh.
    FlowResult asked =
        run_until_wait([&] { code = edit_card_line(session(), birth_line); }, {'N', KEY_ENTER});
    EXPECT_NE(asked.screen.find("Do you wish to revise the birth date? "), std::string::npos) << asked.screen;
    while (window_top > 1) close_window();

    run_all([&] { code = edit_card_line(session(), birth_line); },
            join({{'N', KEY_ENTER, 'Y', KEY_ENTER},
                  typed("1920", {KEY_ENTER, KEY_ENTER, KEY_ENTER}),
                  typed("Salem", {KEY_ENTER})}));
    EXPECT_EQ(code, MOVE_PAIR_DOWN);
    EXPECT_EQ(date_year(card_birth_date(&child->card)), 1920);
    char place[30];
    card_text(&child->card, CARD_BIRTH_PLACE, place, sizeof place);
    EXPECT_STREQ(place, "Salem");
    EXPECT_EQ(date_year(card_birth_date(&parent->card)), 0); // the parent's card keeps its own
    EXPECT_FALSE(text_changed);                              // the change is the child's
    EXPECT_EQ(window_top, 1);
    expect_image_shown();

    // No to the question changes nothing and moves on.
    run_all([&] { code = edit_card_line(session(), birth_line); }, {'N', KEY_ENTER, KEY_ENTER});
    EXPECT_EQ(code, 'Y');
    EXPECT_EQ(date_year(card_birth_date(&child->card)), 1920);
}

TEST_F(LinkRows, ScrollingDrawsTheLinesItUncovers) {
    DeskEntry* parent = add_card({"Smith,John "});
    // Eight children at two lines each put the comments label 16 lines below the first child line.
    for (int i = 0; i < 8; i++) parent_of(parent, add_card({"Smith,Child" + std::to_string(i) + " "}));
    open_card_screen(parent);
    // With scroll 0 the last visible line is bottom minus top, so a label beyond it proves that
    // the window has to scroll.
    ASSERT_GT(comments_line(session()), current_window->inner.bottom - current_window->inner.top);
    for (int n :
         {comments_line(session()), 1, comments_line(session()) - 3, 0, comments_line(session()) + 1}) {
        // The targets jump down, up, down, up and down again, so lines are uncovered at both edges
        // of the window.
        run_all([n] { card_show_line(session(), n); }, {});
        expect_image_shown();
        int line = 0, col = 0;
        get_position(&line, &col);
        // The position is counted in window lines, not screen rows, so it equals n whatever the
        // scroll.
        EXPECT_EQ(line, n);
        EXPECT_EQ(col, 0);
    }
}

} // namespace

namespace {

TEST_F(LinkRows, ASpouseCreatedFromTheAddRowIsLinkedOnBothCards) {
    DeskEntry* card = add_card({"Smith,John "});
    card_set_sex(&card->card, SEX_MALE);
    open_card_screen(card);
    int code = 0;
    std::vector<int> keys = join({{'Y', KEY_ENTER, 'N', KEY_ENTER}, // a spouse, and no card yet
                                  typed("Jones", {KEY_ENTER}),
                                  typed("Mary", {KEY_ENTER, KEY_ENTER}),
                                  {'F', KEY_ENTER, KEY_ENTER, KEY_ENTER}, // sex, no birth date or place
                                  std::vector<int>(3, KEY_ENTER)});       // the marriage dialogue
    // Without spouses the first parent line is also the line after the spouses, so the offer of a
    // spouse comes first.
    run_all([&] { code = edit_card_line(session(), first_parent_line(session())); }, keys);
    // The new pair now occupies the edited line and the next, so the form moves two lines on to
    // get past it.
    EXPECT_EQ(code, MOVE_PAIR_DOWN);
    ASSERT_EQ(card_spouse_count(&card->card), 1);
    SpouseLink link;
    ASSERT_EQ(spouse_link_read(&card->card, 0, &link), 1);
    DeskEntry* wife = desk_find(session().family, link.spouse);
    ASSERT_NE(wife, nullptr);
    EXPECT_EQ(names_of(wife), "Jones,Mary ");
    EXPECT_EQ(card_sex(&wife->card), SEX_FEMALE);
    // The result is the link's index: the husband is the wife's first spouse link.
    EXPECT_EQ(find_spouse_link(&wife->card, card_number(&card->card)), 0);
    EXPECT_TRUE(status_ok(check_link_halves(session().family, card_number(&card->card))));
    const std::string n = "#" + std::to_string(link.spouse);
    // Keys come in name order, not card order. The husband is #1 as the first card of a new family
    // file.
    EXPECT_EQ(index_walk(NAME_KEY), (std::vector<std::string>{"Jones,Mary " + n, "Smith,John #1"}));
    // Making the wife's card must not leave it as the current one, since the form goes on with the
    // husband's.
    EXPECT_EQ(session().family.current_card, card);
    EXPECT_EQ(window_top, 1);
    expect_image_shown();
}

} // namespace
