// The "Create a new card" dialogue: a card made whole and put on the desk,
// and a card given up in the "Sex: " field, whose number and name keys go
// back.
#include "cardform_fixture.h"
#include "search/search.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

const ScreenRect CREATE_WINDOW = {20, 6, 72, 15};

class CardCreate : public CardFormTest {
protected:
    // Runs the dialogue in its window (left open when keep_window).
    FlowResult create(const std::vector<int>& keys, bool keep_window = false) {
        summary = {};
        return run_all(
            [this, keep_window] {
                open_window(CREATE_WINDOW);
                result = card_create(session(), &summary);
                if (!keep_window) close_window();
            },
            keys);
    }
    // Surname, first name and middle name of the new card.
    static std::vector<int> name_keys() {
        return join({typed("Smith", {KEY_ENTER}), typed("John", {KEY_ENTER}), {KEY_ENTER}});
    }
    CardSummary summary = {};
    int result = -1;
};

TEST_F(CardCreate, EscapeInTheSexFieldGivesTheNumberAndTheNameKeysBack) {
    const int number = session().family.highest_number + 1;
    create(join({name_keys(), {KEY_ESC}}));
    EXPECT_EQ(result, KEY_ESC);
    EXPECT_EQ(summary.number, 0);
    EXPECT_EQ(summary.name[0], '\0');
    EXPECT_EQ(session().family.desk_count, 0);
    EXPECT_TRUE(index_walk(NAME_KEY).empty());
    EXPECT_TRUE(index_walk(FIRST_NAME_KEY).empty());

    // The next new card gets the number again.
    DeskEntry* next = add_card({"Jones,Mary "});
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(card_number(&next->card), number);
}

TEST_F(CardCreate, ACompletedCardGoesOntoTheDesk) {
    FlowResult r = create(join({name_keys(),
                                {'m', KEY_ENTER},
                                typed("12 Mar 1900", {KEY_ENTER, KEY_ENTER, KEY_ENTER}),
                                typed("Boston", {KEY_ENTER})}),
                          true);
    EXPECT_EQ(result, KEY_ENTER);
    int row = CREATE_WINDOW.top + 1 + 7;
    EXPECT_EQ(screen_text(row, CREATE_WINDOW.left + 1, 20), "  \xc4\xc4 Card Created \xc4\xc4") << r.screen;
    EXPECT_EQ(screen_text(CREATE_WINDOW.top + 1, CREATE_WINDOW.left + 1, 34),
              "Select subject individual for card");
    EXPECT_EQ(screen_text(CREATE_WINDOW.top + 1 + 4, CREATE_WINDOW.left + 1, 6), "Sex: M");
    EXPECT_EQ(screen_text(CREATE_WINDOW.top + 1 + 5, CREATE_WINDOW.left + 1, 37),
              "Enter birth Date:  12 Mar 1900       ");
    EXPECT_EQ(screen_text(CREATE_WINDOW.top + 1 + 6, CREATE_WINDOW.left + 1, 26),
              "Enter birth place   Boston");
    close_window();
    ASSERT_EQ(session().family.desk_count, 1);
    DeskEntry* card = session().family.desk[0];
    const int number = card_number(&card->card);
    EXPECT_EQ(summary.number, number);
    EXPECT_STREQ(summary.name, "Smith,John ");
    EXPECT_EQ(summary.status, CARD_NEW);
    EXPECT_EQ(card_sex(&card->card), SEX_MALE);
    EXPECT_EQ(card_birth_date(&card->card), date_make(1900, 3, 12, DATE_EXACT, false));
    char place[30];
    card_text(&card->card, CARD_BIRTH_PLACE, place, sizeof place);
    EXPECT_STREQ(place, "Boston");
    const std::string n = "#" + std::to_string(number);
    EXPECT_EQ(index_walk(NAME_KEY), std::vector<std::string>{"Smith,John " + n});
    EXPECT_EQ(index_walk(FIRST_NAME_KEY), std::vector<std::string>{"John  Smith" + n});
    EXPECT_TRUE(status_ok(check_card_layout(&card->card)));
}

TEST_F(CardCreate, UpGoesBackAFieldAndTheNameCanBeChanged) {
    // Up from the sex field reopens the name (its keys follow the change);
    // Up from the birth date returns to the sex field.
    create(join({name_keys(),
                 {KEY_UP},
                 std::vector<int>(5, KEY_DEL),
                 typed("Brown", {KEY_ENTER, KEY_ENTER, KEY_ENTER}),
                 {'f', KEY_ENTER},
                 {KEY_UP},
                 {'u', KEY_ENTER, KEY_ENTER},
                 {KEY_ENTER}}));
    EXPECT_EQ(result, KEY_ENTER);
    ASSERT_EQ(session().family.desk_count, 1);
    EXPECT_EQ(names_of(session().family.desk[0]), "Brown,John ");
    EXPECT_EQ(card_sex(&session().family.desk[0]->card), SEX_UNKNOWN);
    const std::string n = "#" + std::to_string(card_number(&session().family.desk[0]->card));
    EXPECT_EQ(index_walk(NAME_KEY), std::vector<std::string>{"Brown,John " + n});
    EXPECT_EQ(index_walk(FIRST_NAME_KEY), std::vector<std::string>{"John  Brown" + n});
}

TEST_F(CardCreate, ANameFormLeftWithoutANameCreatesNothing) {
    // No surname, and Yes to removing the name: there is no card to make.
    create({KEY_ENTER, 'Y', KEY_ENTER});
    EXPECT_EQ(result, KEY_ESC);
    EXPECT_EQ(session().family.desk_count, 0);
    EXPECT_EQ(summary.number, 0);
    EXPECT_TRUE(index_walk(NAME_KEY).empty());
}

TEST_F(CardCreate, AFullDeskCreatesNothing) {
    for (int i = 0; i < DESK_LIMIT; i++) ASSERT_NE(add_card({"Card,Number "}), nullptr);
    const int highest = session().family.highest_number;
    FlowResult r = run_until_wait([this] { result = card_create(session(), &summary); }, {});
    EXPECT_NE(r.screen.find("DESK FULL - 100 Cards on Desk. Please put some away."), std::string::npos)
        << r.screen;
    message_box_level = 0;
    create({KEY_ENTER});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(session().family.highest_number, highest);
}

} // namespace
