// Editing a card over its image: the move codes, walking over spouse pairs,
// the fields of the fixed lines, the event lines with their death-date
// questions, the add rows, and the index after the names were edited.
#include "cardform_fixture.h"
#include "cardform/cardform.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

using CardEdit = CardFormTest;

// Keys that walk from line 0 down to the first spouse line of a card with the
// built-in events: the aka question, the sex field, the street and city
// lines, and the five event dates, each left with Down.
std::vector<int> walk_to_spouses() {
    return std::vector<int>(1 + 1 + 1 + 1 + 5, KEY_DOWN);
}

TEST_F(CardEdit, MoveCodesLeadToTheirLines) {
    struct Case {
        int code;
        int next;
    } const cases[] = {
        {KEY_ENTER, 11},      {KEY_DOWN, 11},       {'Y', 11},         {KEY_UP, 9}, {KEY_ESC, -1}, {0, 0},
        {MOVE_PAIR_DOWN, 12}, {MOVE_SAME_LINE, 10}, {MOVE_LINE_UP, 9}, {1, 13},     {3, 11},       {'N', 0},
    };
    for (const Case& c : cases) EXPECT_EQ(card_move(10, c.code), c.next) << c.code;
    EXPECT_LT(card_move(0, KEY_UP), 0); // above line 0: editing ends
}

TEST_F(CardEdit, CursorMovesOverSpousePairs) {
    DeskEntry* card = add_card({"Smith,John "});
    DeskEntry* first = add_card({"Jones,Mary "});
    DeskEntry* second = add_card({"Brown,Ann "});
    marry(card, first);
    marry(card, second);
    open_card_screen(card);
    const int spouse = first_spouse_line(session());
    ASSERT_EQ(spouse, 9);
    auto ask_row = [] { return screen_find_row("<- Is this entry OK? "); };

    // Enter on the tab's name question, then down to the first pair: Down
    // there passes both of its lines.
    std::vector<int> keys = join({{KEY_ENTER}, walk_to_spouses(), {KEY_DOWN}});
    FlowResult r = run_until_wait([] { edit_card(session()); }, keys);
    EXPECT_EQ(ask_row(), row_of(spouse + 2)) << r.screen;

    // Up from the second pair lands on the first line of the first pair: the
    // second line passes the form on.
    message_box_level = 0;
    while (window_top > 1) close_window();
    keys.push_back(KEY_UP);
    r = run_until_wait([] { edit_card(session()); }, keys);
    EXPECT_EQ(ask_row(), row_of(spouse)) << r.screen;

    // The line after the last pair offers a spouse; declined, the line is
    // also the first child line (no parents) with its offer of a parent, and
    // then the comments label with its offer of a child.
    while (window_top > 1) close_window();
    keys = join({{KEY_ENTER}, walk_to_spouses(), {KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_ENTER}});
    r = run_until_wait([] { edit_card(session()); }, keys);
    EXPECT_NE(r.screen.find("Enter data for a child? "), std::string::npos) << r.screen;
    EXPECT_EQ(card_spouse_count(&card->card), 2);
}

TEST_F(CardEdit, TheTabQuestionNamesTheFormsKeys) {
    DeskEntry* card = add_card({"Smith,John "});
    open_card_screen(card);
    show_bottom_line("\x19 - Down   \x18 - Up   F9 - Peek  RTN - Selection", colours.bottom_line_attr);
    FlowResult r = run_until_wait([] { edit_card(session()); }, {});
    EXPECT_NE(screen_row(24).find("RTN - Enter   \x19 - Next Line   \x18 - Prev Line"), std::string::npos)
        << r.screen;
    EXPECT_EQ(screen_row(24).find("F9 - Peek"), std::string::npos) << r.screen;
}

TEST_F(CardEdit, DecliningTheChildOfferMovesOnToTheComments) {
    DeskEntry* card = add_card({"Smith,John "});
    open_card_screen(card);
    int code = 0;
    // Without links the line is also the one after the spouses and after the
    // parents: a spouse and a parent are offered first.
    ASSERT_EQ(comments_line(session()), first_parent_line(session()));
    run_all([&] { code = edit_card_line(session(), comments_line(session())); },
            {KEY_ENTER, KEY_ENTER, KEY_ENTER});
    EXPECT_EQ(code, KEY_DOWN);
    EXPECT_EQ(card_move(comments_line(session()), code), comments_line(session()) + 1);
    EXPECT_EQ(card_child_count(&card->card), 0);
    EXPECT_EQ(window_top, 1); // the offer's window is closed
}

TEST_F(CardEdit, EditedNamesLeaveBothKeysOfBothNamesInTheIndex) {
    DeskEntry* card = add_card({"Smith,John ", "Jones,Jack "});
    const std::string n = "#" + std::to_string(card_number(&card->card));
    open_card_screen(card);
    std::vector<int> keys = join({
        {'N', KEY_ENTER},                                  // the name on the tab: No
        typed("Smyth", {KEY_ENTER, KEY_ENTER, KEY_ENTER}), // the primary name
        {'N', KEY_ENTER},                                  // the aka line: No
        typed("Jonas", {KEY_ENTER, KEY_ENTER}),
        typed("Peter", {KEY_ENTER}), // the additional name
        {KEY_ENTER},                 // no more names
        {KEY_ESC},                   // the sex field ends editing
    });
    int result = 0;
    run_all([&] { result = edit_card(session()); }, keys);
    EXPECT_EQ(result, KEY_ESC);
    EXPECT_EQ(names_of(card), "Smyth,John |Jonas,Jack Peter");
    EXPECT_EQ(index_walk(NAME_KEY), (std::vector<std::string>{"Jonas,Jack Peter" + n, "Smyth,John " + n}));
    EXPECT_EQ(index_walk(FIRST_NAME_KEY),
              (std::vector<std::string>{"Jack Peter Jonas" + n, "John  Smyth" + n}));
    // The tab and the aka line show the new names; the card counts as edited.
    EXPECT_TRUE(screen_contains(" Smyth,John  ")) << screen_trimmed();
    EXPECT_TRUE(screen_contains("aka: Jonas,Jack Peter; ")) << screen_trimmed();
    EXPECT_NE(card_flags(&card->card) & FLAG_EDITED, 0);
    EXPECT_EQ(window_top, 1);
}

TEST_F(CardEdit, AkaLineAsksFirstWhenTheCardHasNoOtherName) {
    DeskEntry* card = add_card({"Smith,John "});
    open_card_screen(card);
    int code = 0;
    run_all([&] { code = edit_card_line(session(), 0); }, {'N', KEY_ENTER, 'N', KEY_ENTER});
    EXPECT_EQ(code, KEY_ENTER);
    EXPECT_EQ(names_of(card), "Smith,John ");

    run_all(
        [&] { code = edit_card_line(session(), 0); },
        join({{'N', KEY_ENTER, KEY_ENTER}, typed("Smyth", {KEY_ENTER, KEY_ENTER, KEY_ENTER}), {KEY_ENTER}}));
    EXPECT_EQ(names_of(card), "Smith,John |Smyth,");
    EXPECT_EQ(window_top, 1);
}

TEST_F(CardEdit, FixedLinesKeepTheirFieldsWithinTheirWidths) {
    DeskEntry* card = add_card({"Smith,John "});
    open_card_screen(card);
    int code = 0;
    vconsole_clear_tones();
    // City, state (a third letter refused), zip; Up from the zip goes back to
    // the state, Enter twice leaves the line.
    run_all([&] { code = edit_card_line(session(), 3); }, join({typed("Boston", {KEY_ENTER}),
                                                                typed("MAX", {KEY_ENTER}),
                                                                typed("02134", {KEY_UP}),
                                                                {KEY_ENTER, KEY_ENTER}}));
    EXPECT_EQ(code, KEY_ENTER);
    char text[40];
    card_text(&card->card, CARD_CITY, text, sizeof text);
    EXPECT_STREQ(text, "Boston");
    card_text(&card->card, CARD_STATE, text, sizeof text);
    EXPECT_STREQ(text, "MA");
    card_text(&card->card, CARD_ZIP, text, sizeof text);
    EXPECT_STREQ(text, "02134");
    std::vector<int> tones = vconsole_tones();
    EXPECT_NE(std::find(tones.begin(), tones.end(), REFUSAL_TONE), tones.end());
    EXPECT_TRUE(text_changed);

    // A street typed past its 25 characters keeps 25; the county is left
    // alone and the phone gets its 15.
    run_all(
        [&] { code = edit_card_line(session(), 2); },
        join({typed(std::string(30, 'S'), {KEY_ENTER, KEY_ENTER}), typed(std::string(20, '5'), {KEY_DOWN})}));
    EXPECT_EQ(code, KEY_DOWN);
    card_text(&card->card, CARD_STREET, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(25, 'S'));
    card_text(&card->card, CARD_COUNTY, text, sizeof text);
    EXPECT_STREQ(text, "");
    card_text(&card->card, CARD_PHONE, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(15, '5'));
    card_text(&card->card, CARD_CITY, text, sizeof text);
    EXPECT_STREQ(text, "Boston");
    EXPECT_TRUE(status_ok(check_card_layout(&card->card)));
}

TEST_F(CardEdit, SexFieldTakesOnlyTheSexLetters) {
    struct Case {
        std::vector<int> keys;
        int sex;
        int key;
        bool changed;
    } const cases[] = {
        {{'m', KEY_ENTER}, SEX_MALE, KEY_ENTER, true},
        {{'F', 'x', '1', KEY_TAB}, SEX_FEMALE, KEY_ENTER, true},
        {{'u', KEY_SHIFT_TAB}, SEX_UNKNOWN, KEY_UP, true},
        {{'M', '_', KEY_DOWN}, SEX_NOT_GIVEN, KEY_DOWN, false},
        {{KEY_ESC}, SEX_NOT_GIVEN, KEY_ESC, false},
    };
    for (const Case& c : cases) {
        uint8_t flags = FLAG_EDITED; // other bits stay
        int key = 0;
        text_changed = false;
        run_all([&] { key = edit_sex(2, 14, &flags, colours.entry_attr); }, c.keys);
        EXPECT_EQ(flags & SEX_MASK, c.sex);
        EXPECT_EQ(flags & FLAG_EDITED, FLAG_EDITED);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(text_changed, c.changed);
        EXPECT_EQ(screen_attr(current_window->inner.top + 2, current_window->inner.left + 14),
                  colours.text_attr);
    }
}

class DeathDate : public CardFormTest {
protected:
    void SetUp() override {
        CardFormTest::SetUp();
        card = add_card({"Smith,John "});
        card_set_birth_date(&card->card, date_make(1900, 0, 0, DATE_EXACT, false));
        open_card_screen(card);
        line = 3 + session().family.death_event;
    }
    // The death line's fields: the year typed, Exact, No to the Julian question.
    std::vector<int> year(const char* typed_year) {
        return typed(typed_year, {KEY_ENTER, KEY_ENTER, KEY_ENTER});
    }
    FlowResult edit(const std::vector<int>& keys, bool to_end) {
        auto fn = [this] {
            key = edit_event_line(session(), session().family.death_event,
                                  event_data(&card->card, session().family.death_event), line, 0);
        };
        return to_end ? run_all(fn, keys) : run_until_wait(fn, keys);
    }
    DeskEntry* card = nullptr;
    int line = 0;
    int key = 0;
};

TEST_F(DeathDate, UnlikelyDeathYearsAreQuestioned) {
    struct Case {
        const char* year;
        const char* question; // nullptr: none
    } const cases[] = {
        {"1899", "Death date before birth. Is this correct? "},
        {"2021", "Age at Death 121. Is this correct? "},
        {"2020", nullptr},
    };
    for (const Case& c : cases) {
        fresh();
        FlowResult r = edit(year(c.year), false);
        if (c.question != nullptr)
            EXPECT_NE(r.screen.find(c.question), std::string::npos) << c.year << r.screen;
        else
            EXPECT_EQ(r.screen.find("Is this correct?"), std::string::npos) << c.year << r.screen;
    }
}

TEST_F(DeathDate, YesKeepsTheDateAndNoEditsItAgain) {
    edit(join({year("2021"), {'Y', KEY_ENTER}, typed("Boston", {KEY_ENTER})}), true);
    EXPECT_EQ(key, KEY_ENTER);
    EXPECT_EQ(date_year(card_death_date(&card->card)), 2021);
    char place[30];
    card_text(&card->card, CARD_DEATH_PLACE, place, sizeof place);
    EXPECT_STREQ(place, "Boston");

    // No: the date field again (Home, a new year), then the place.
    fresh();
    edit(join({year("1899"), {KEY_ENTER}, {KEY_HOME}, year("1950"), {KEY_ENTER}}), true);
    EXPECT_EQ(date_year(card_death_date(&card->card)), 1950);
    EXPECT_EQ(date_year(card_birth_date(&card->card)), 1900);
}

TEST_F(DeathDate, BadDatesChangeNothingElse) {
    card_set_text(&card->card, CARD_DEATH_PLACE, "Salem");
    // «2048» is refused with a message; letters only name no date.
    edit(join({typed("2048", {KEY_ENTER}), {KEY_ENTER}, {KEY_ENTER}}), true);
    EXPECT_EQ(card_death_date(&card->card), 0u);
    fresh();
    card_set_text(&card->card, CARD_DEATH_PLACE, "Salem");
    edit(join({typed("xyzxyzxyzxyzxyz", {KEY_ENTER}), {KEY_ENTER}}), true);
    EXPECT_EQ(card_death_date(&card->card), 0u);
    char place[30];
    card_text(&card->card, CARD_DEATH_PLACE, place, sizeof place);
    EXPECT_STREQ(place, "Salem");
    EXPECT_EQ(date_year(card_birth_date(&card->card)), 1900);
    EXPECT_TRUE(status_ok(check_card_layout(&card->card)));
}

TEST_F(CardEdit, TextEventTakesItsTwentyFiveCharacters) {
    DeskEntry* card = add_card({"Smith,John "});
    open_card_screen(card);
    int source = event_count(&session().family.event_table) - 1; // the built-in table's text event
    ASSERT_EQ(session().family.event_table.defs[source].type, EVENT_TEXT);
    int code = 0;
    run_all([&] { code = edit_card_line(session(), 3 + source); }, typed(std::string(30, 'r'), {KEY_ENTER}));
    EXPECT_EQ(code, KEY_ENTER);
    const uint8_t* data = event_data(&card->card, source);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data)), std::string(25, 'r'));
    EXPECT_TRUE(status_ok(check_card_layout(&card->card)));
}

} // namespace

namespace {

TEST_F(CardEdit, CommentsAreEditedIntoTheCard) {
    DeskEntry* card = add_card({"Smith,John "});
    open_card_screen(card);
    int code = 0;
    run_all([&] { code = edit_card_line(session(), comments_line(session()) + 1); },
            typed("Born at sea", {KEY_ESC}));
    EXPECT_EQ(code, KEY_ESC);
    EXPECT_STREQ(card_comments(&card->card), "Born at sea");
    EXPECT_EQ(names_of(card), "Smith,John ");
    EXPECT_TRUE(status_ok(check_card_layout(&card->card)));
}

} // namespace

namespace {

using DamagedCardEdit = CardFormTest;

// A damaged card is for looking only: the form says so and changes neither
// the card nor its keys.
TEST_F(DamagedCardEdit, IsRefusedAndLeavesCardAndKeysAlone) {
    DeskEntry* entry = add_card({"Smith,Ann "});
    ASSERT_NE(entry, nullptr);
    card_set_spouse_count(&entry->card, 200); // links running far past the card's area
    ASSERT_EQ(check_card_layout(&entry->card), FAULT_FOUND);
    const std::string before(reinterpret_cast<const char*>(entry->card.bytes), CARD_RECORD_SIZE);
    const std::vector<std::string> keys_before = index_walk(0);
    session().family.current_card = entry;
    std::vector<std::string> screens;
    int result = -1;
    FlowResult r = run_flow_watching([&] { result = edit_card(session()); }, {' '}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0].find("Card # 1 is damaged and cannot be changed"), std::string::npos) << screens[0];
    EXPECT_EQ(result, KEY_ESC);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry->card.bytes), CARD_RECORD_SIZE), before);
    EXPECT_EQ(index_walk(0), keys_before);
    card_set_spouse_count(&entry->card, 0); // whole again for the tear-down
}

} // namespace
