// The name form: a whole name typed into the surname field, the only name
// that cannot lose its surname, removing an additional name, the index keys
// that follow every name, and names too long for their fields.
#include "cardform_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

const ScreenRect FORM_WINDOW = {20, 6, 72, 13}; // the additional names' window

class NameForm : public CardFormTest {
protected:
    // Runs the name form of `entry` in its own window.
    FlowResult run(DeskEntry* entry, int index, const std::vector<int>& keys, bool to_end = true) {
        auto form = [this, entry, index] {
            open_window(FORM_WINDOW);
            result = edit_name(session(), entry, NAME_WIDTH, 0, index);
            close_window();
        };
        return to_end ? run_all(form, keys) : run_until_wait(form, keys);
    }
    int result = 0;
};

TEST_F(NameForm, WholeNameTypedIntoTheSurnameGoesStraightToTheMiddleName) {
    DeskEntry* entry = add_card({});
    const int number = card_number(&entry->card);
    std::vector<int> whole = typed("Smith,John Paul", {KEY_ENTER});

    FlowResult at_middle = run(entry, -1, whole, false);
    int field_row = FORM_WINDOW.top + 1 + 3;
    EXPECT_NE(at_middle.screen.find("Enter Middle Name"), std::string::npos) << at_middle.screen;
    EXPECT_EQ(screen_text(field_row, FORM_WINDOW.left + 2, 16), "Smith,John Paul ");
    message_box_level = 0;
    while (window_top > 0) close_window();

    run(entry, -1, join({whole, {KEY_ENTER}}));
    EXPECT_EQ(result, KEY_ENTER);
    EXPECT_EQ(names_of(entry), "Smith,John Paul ");
    EXPECT_EQ(index_walk(NAME_KEY), std::vector<std::string>{"Smith,John Paul #" + std::to_string(number)});
    EXPECT_EQ(index_walk(FIRST_NAME_KEY),
              std::vector<std::string>{"John Paul  Smith#" + std::to_string(number)});
}

TEST_F(NameForm, FieldsBuildTheStoredForms) {
    struct Case {
        std::vector<int> keys;
        const char* stored;
        const char* given_first;
    };
    const Case cases[] = {
        {join({typed("Smith", {KEY_ENTER}), typed("John", {KEY_ENTER}), typed("Paul", {KEY_ENTER})}),
         "Smith,John Paul", "John Paul Smith"},
        {join({typed("Smith", {KEY_ENTER}), typed("John", {KEY_ENTER, KEY_ENTER})}), "Smith,John ",
         "John  Smith"},
        {typed("Smith", {KEY_ENTER, KEY_ENTER, KEY_ENTER}), "Smith,", " Smith"},
        // Leading blanks go; Down on the first name skips nothing (it is the
        // next step); Up from the first name goes back to the surname.
        {join({typed("  Smith", {KEY_ENTER}),
               typed("  John", {KEY_UP}),
               {KEY_ENTER, KEY_ENTER},
               typed("  Paul  ", {KEY_DOWN})}),
         "Smith,John Paul", "John Paul Smith"},
        // Up on the surname keeps the name as it stands.
        {typed("Brown", {KEY_UP}), "Brown,", " Brown"},
    };
    for (const Case& c : cases) {
        fresh();
        DeskEntry* entry = add_card({});
        run(entry, -1, c.keys);
        EXPECT_EQ(names_of(entry), c.stored);
        const std::string n = "#" + std::to_string(card_number(&entry->card));
        EXPECT_EQ(index_walk(NAME_KEY), std::vector<std::string>{c.stored + n});
        EXPECT_EQ(index_walk(FIRST_NAME_KEY), std::vector<std::string>{c.given_first + n});
    }
}

TEST_F(NameForm, TheOnlyNameCannotLoseItsSurname) {
    DeskEntry* entry = add_card({"Smith,John "});
    const std::string n = "#" + std::to_string(card_number(&entry->card));
    // Erased, and a surname of blanks only: both are no surname.
    for (std::vector<int> erase : {std::vector<int>(5, KEY_DEL), typed("     ")}) {
        std::vector<int> keys = join({erase, {KEY_ENTER}});
        FlowResult asked = run(entry, -1, keys, false);
        EXPECT_NE(asked.screen.find("Surname Required"), std::string::npos) << asked.screen;
        message_box_level = 0;
        while (window_top > 0) close_window();
        EXPECT_EQ(names_of(entry), "Smith,John ");
    }
    // After the message the surname is asked again.
    run(entry, -1,
        join({std::vector<int>(5, KEY_DEL),
              {KEY_ENTER, KEY_ENTER},
              typed("Jones", {KEY_ENTER}),
              {KEY_ENTER, KEY_ENTER}}));
    EXPECT_EQ(names_of(entry), "Jones,John ");
    EXPECT_EQ(index_walk(NAME_KEY), std::vector<std::string>{"Jones,John " + n});
    EXPECT_EQ(index_walk(FIRST_NAME_KEY), std::vector<std::string>{"John  Jones" + n});
}

TEST_F(NameForm, ErasingAnAdditionalSurnameRemovesThatName) {
    DeskEntry* entry = add_card({"Doe,Jane ", "Smith,Mary ", "Brown,Ann "});
    const std::string n = "#" + std::to_string(card_number(&entry->card));
    std::vector<int> remove = join({std::vector<int>(5, KEY_DEL), {KEY_ENTER}});

    FlowResult asked = run(entry, 1, remove, false);
    EXPECT_NE(asked.screen.find("No surname, remove this name? "), std::string::npos) << asked.screen;
    message_box_level = 0;
    while (window_top > 0) close_window();

    // Yes: the next question is about the name that followed, and Yes to it
    // opens that name.
    FlowResult next = run(entry, 1, join({remove, {'Y', KEY_ENTER}}), false);
    EXPECT_NE(next.screen.find("Edit next name? "), std::string::npos) << next.screen;
    message_box_level = 0;
    while (window_top > 0) close_window();
    EXPECT_EQ(names_of(entry), "Doe,Jane |Brown,Ann ");

    FlowResult opened = run(entry, 1, {'Y', KEY_ENTER}, false);
    EXPECT_NE(opened.screen.find("Editing name: Brown,Ann "), std::string::npos) << opened.screen;
    message_box_level = 0;
    while (window_top > 0) close_window();

    session().family.current_card = entry;
    char line[CARD_LINE_SIZE];
    EXPECT_STREQ(card_image_line(session(), line, 0), "aka: Brown,Ann ; ");
    EXPECT_EQ(index_walk(NAME_KEY), (std::vector<std::string>{"Brown,Ann " + n, "Doe,Jane " + n}));
    EXPECT_EQ(index_walk(FIRST_NAME_KEY), (std::vector<std::string>{"Ann  Brown" + n, "Jane  Doe" + n}));
    EXPECT_TRUE(status_ok(check_card_layout(&entry->card)));
}

TEST_F(NameForm, AddingANameAtTheEndOfTheBlock) {
    DeskEntry* entry = add_card({"Doe,Jane "});
    const std::string n = "#" + std::to_string(card_number(&entry->card));
    FlowResult r = run(entry, 1,
                       join({typed("Roe,Janet", {KEY_ENTER, KEY_ENTER}),
                             {'Y', KEY_ENTER},
                             typed("Poe", {KEY_ENTER, KEY_ENTER, KEY_ENTER}),
                             {KEY_ENTER}}));
    EXPECT_EQ(result, KEY_ENTER);
    EXPECT_EQ(names_of(entry), "Doe,Jane |Roe,Janet |Poe,");
    EXPECT_EQ(index_walk(NAME_KEY),
              (std::vector<std::string>{"Doe,Jane " + n, "Poe," + n, "Roe,Janet " + n}));
    EXPECT_TRUE(status_ok(check_card_layout(&entry->card)));
}

TEST_F(NameForm, EscapeKeepsTheNameAndItsKeys) {
    DeskEntry* entry = add_card({"Smith,John "});
    const std::string n = "#" + std::to_string(card_number(&entry->card));
    run(entry, -1, join({typed("Jones", {KEY_ENTER}), typed("X", {KEY_ESC})}));
    EXPECT_EQ(result, KEY_ESC);
    EXPECT_EQ(names_of(entry), "Smith,John ");
    EXPECT_EQ(index_walk(NAME_KEY), std::vector<std::string>{"Smith,John " + n});
    EXPECT_EQ(index_walk(FIRST_NAME_KEY), std::vector<std::string>{"John  Smith" + n});
}

TEST_F(NameForm, EachKeyTheIndexCannotTakeShowsIndexFullAndTheNameStays) {
    DeskEntry* entry = add_card({});
    db_close(session().family.key_index,
             session().family.update_stamp); // an index that takes no key: every insert fails
    std::vector<std::string> screens;
    std::vector<int> keys = join({typed("Smith,John", {KEY_ENTER, KEY_ENTER}), std::vector<int>(4, KEY_ESC)});
    FlowResult r = run_flow_watching(
        [&] {
            open_window(FORM_WINDOW);
            result = edit_name(session(), entry, NAME_WIDTH, 0, -1);
            close_window();
        },
        keys, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u) << r.screen;
    EXPECT_EQ(names_of(entry), "Smith,John ");
    // The engine's notice, then " INDEX FULL", for each of the two keys.
    int boxes = 0, index_full = 0;
    for (const std::string& screen : screens) {
        if (screen.find("Data base error - ") != std::string::npos) boxes++;
        if (screen.find(" INDEX FULL") != std::string::npos) index_full++;
    }
    EXPECT_EQ(boxes, 2) << r.screen;
    EXPECT_EQ(index_full, 2) << r.screen;
}

TEST_F(NameForm, NamesOfThirtyCharactersStayWithinTheNameLimit) {
    const std::string thirty = "Abcdefghijklmnopqrstuvwxyzabcd";
    struct Case {
        std::vector<int> keys;
        const char* stored;
    };
    const Case cases[] = {
        // The surname field takes 28 characters; the rest of the typing is
        // refused. The first name has no room left; the middle name one.
        {join({typed(thirty, {KEY_ENTER}), typed("QR", {KEY_ENTER})}), "Abcdefghijklmnopqrstuvwxyzab,Q"},
        // A whole name as long as the field.
        {typed("Smith,John Paul Peter Jameson", {KEY_ENTER, KEY_ENTER}), "Smith,John Paul Peter Jameso "},
        // A first name that fills its field leaves no room for a middle name.
        {join({typed("Smith", {KEY_ENTER}), typed(thirty, {KEY_ENTER})}), "Smith,Abcdefghijklmnopqrstuvw "},
    };
    for (const Case& c : cases) {
        fresh();
        DeskEntry* entry = add_card({});
        run(entry, -1, c.keys);
        EXPECT_EQ(names_of(entry), c.stored);
        EXPECT_LE(strlen(card_name(&entry->card, 0)), size_t(NAME_LIMIT));
        EXPECT_TRUE(status_ok(check_card_layout(&entry->card)));
    }
}

TEST_F(NameForm, ABlockWithoutRoomTakesNoFurtherName) {
    DeskEntry* entry = add_card(
        {"Doe,Jane ", "Abcdefghijklmnopqrstuvwxyzab,", "Bcdefghijklmnopqrstuvwxyzabc,", "Cdefghijklm,"});
    std::string before = names_of(entry);
    FlowResult r = run(entry, 4, {}, false);
    EXPECT_NE(r.screen.find("No room for another name"), std::string::npos) << r.screen;
    message_box_level = 0;
    while (window_top > 0) close_window();
    EXPECT_EQ(names_of(entry), before);
}

} // namespace
