// The Files menu over real family files: saving, putting cards away, deleting
// a card and changing to another pair.

#include <string>
#include <vector>

#include "menus_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

class FilesMenuTest : public MenusTest {
protected:
    // Runs the Files menu with the keys; the menu must have ended (ESC).
    FlowResult run_files(const std::vector<int>& keys) {
        int result = -1;
        FlowResult r = run_flow([&] { result = files_menu(session()); }, keys);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(result, 0) << r.screen;
        EXPECT_EQ(window_top, 0);
        return r;
    }
};

TEST_F(FilesMenuTest, SaveChangesFilesTheChangedCards) {
    create_pair("FAMILY");
    add_card({"Smith,Anna "});
    EXPECT_EQ(name_in_record(record_on_disk("FAMILY", 1)), "");
    // F2, the filing window's key, ESC.
    run_files({KEY_F2, ' ', KEY_ESC});
    EXPECT_EQ(name_in_record(record_on_disk("FAMILY", 1)), "Smith,Anna ");
    EXPECT_EQ(session().family.desk[0]->status, CARD_SAVED);
}

TEST_F(FilesMenuTest, PutAwayWithNoCardsOnTheDeskOnlyTells) {
    FlowResult r = run_flow([] { files_menu(session()); }, {KEY_F3});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains(" No cards are on the desk")) << r.screen;
    EXPECT_TRUE(screen_contains(" PRESS ANY KEY")) << r.screen;
    while (window_top > 0) close_window();

    run_files({KEY_F3, ' ', KEY_ESC});
    EXPECT_EQ(session().family.desk_count, 0);
}

TEST_F(FilesMenuTest, PutAwayOffersTheTwoChoicesAndEscKeepsTheDesk) {
    family_on_desk("FAMILY", {"Smith,Anna ", "Smith,John "});
    FlowResult r = run_flow([] { files_menu(session()); }, {KEY_F3});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_EQ(screen_text(6, 19, 21), "Put away which cards?") << r.screen;
    EXPECT_EQ(screen_text(7, 19, 16), "   1 - All Cards") << r.screen;
    EXPECT_EQ(screen_text(8, 19, 28), "   2 - Select Specific Cards") << r.screen;
    while (window_top > 0) close_window();

    run_files({KEY_F3, KEY_ESC, KEY_ESC});
    EXPECT_EQ(desk_numbers(), (std::vector<int>{1, 2}));
}

// Three cards, two of them changed: the first changed card files every change
// (one "Filing Cards" window, one key), then the whole desk is released.
TEST_F(FilesMenuTest, PutAwayAllCardsFilesTheChangesOnceThenEmptiesTheDesk) {
    family_on_desk("FAMILY", {"Smith,Anna ", "Smith,John ", "Jones,Mary "});
    card_mark_changed(session().family.desk[1]);
    add_card({"Brown,Paul "}); // New
    ASSERT_EQ(session().family.desk_count, 4);

    // The flow stops in the filing window: it is up while cards are filed.
    FlowResult r = run_flow([] { files_menu(session()); }, {KEY_F3, KEY_ENTER});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("Filing Cards")) << r.screen;
    EXPECT_TRUE(screen_contains(" Card:2: Smith,John")) << r.screen;
    EXPECT_TRUE(screen_contains(" Card:4: Brown,Paul")) << r.screen;
    forget_pair();
    while (window_top > 0) close_window();

    family_on_desk("FAMILY2", {"Smith,Anna ", "Smith,John ", "Jones,Mary "});
    card_mark_changed(session().family.desk[1]);
    add_card({"Brown,Paul "});
    // F3, "All Cards", one key for the one filing window, ESC: a second
    // window would take the ESC and leave the flow waiting.
    run_files({KEY_F3, KEY_ENTER, ' ', KEY_ESC});
    EXPECT_EQ(session().family.desk_count, 0);
    EXPECT_EQ(name_in_record(record_on_disk("FAMILY2", 2)), "Smith,John ");
    EXPECT_EQ(name_in_record(record_on_disk("FAMILY2", 4)), "Brown,Paul ");
    // Put away, not lost: the cards come back from the file.
    FlowResult again = run_flow([] { EXPECT_NE(card_get(session().family, 4), nullptr); }, {});
    EXPECT_FALSE(again.keys_ran_out) << again.screen;
}

// When the filing fails the changed cards are not put away (their changes
// would be lost); the unchanged ones still are.
TEST_F(FilesMenuTest, PutAwayAllKeepsChangedCardsWhenFilingFails) {
    family_on_desk("FAMILY", {"Smith,Anna ", "Smith,John ", "Jones,Mary "});
    card_mark_changed(session().family.desk[1]);
    fs_inject_fault(FS_OP_WRITE, 2, 0, true); // the count word goes, the record comes back short
    FlowResult r = run_flow([] { files_menu(session()); }, {KEY_F3, KEY_ENTER, ' ', ' ', ' ', KEY_ESC});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(window_top, 0);
    EXPECT_EQ(desk_numbers(), std::vector<int>{2});
    EXPECT_EQ(session().family.desk[0]->status, CARD_CHANGED);
}

TEST_F(FilesMenuTest, SelectSpecificCardsWithNothingChosenChangesNothing) {
    family_on_desk("FAMILY", {"Smith,Anna ", "Smith,John ", "Jones,Mary "});
    card_mark_changed(session().family.desk[2]);
    report_list_add(session().family, 7);
    report_list_add(session().family, 3);
    // F3, Down to "Select Specific Cards", Return; Return in the list with
    // nothing marked; ESC.
    run_files({KEY_F3, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ESC});
    EXPECT_EQ(desk_numbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(session().family.desk[2]->status, CARD_CHANGED); // nothing was filed either
    ASSERT_EQ(session().family.report_list.count, 2);
    EXPECT_EQ(session().family.report_list.numbers[0], 7);
    EXPECT_EQ(session().family.report_list.numbers[1], 3);
}

TEST_F(FilesMenuTest, SelectSpecificCardsPutsAwayTheMarkedOnesAndGivesTheReportListBack) {
    family_on_desk("FAMILY", {"Smith,Anna ", "Smith,John ", "Jones,Mary "});
    card_mark_changed(session().family.desk[1]);
    report_list_add(session().family, 1);

    FlowResult r = run_flow([] { files_menu(session()); }, {KEY_F3, KEY_DOWN, KEY_ENTER});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("Cards on Desk")) << r.screen;
    EXPECT_EQ(session().family.report_list.count, 0); // borrowed: empty while the user marks cards
    while (window_top > 0) close_window();
    report_list_clear(session().family.report_list);
    report_list_add(session().family, 1);

    // Mark card 2 (changed) and card 3 with Right, finish with Return; the
    // filing window takes one key.
    run_files(
        {KEY_F3, KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_RIGHT, KEY_DOWN, KEY_RIGHT, KEY_ENTER, ' ', KEY_ESC});
    EXPECT_EQ(desk_numbers(), std::vector<int>{1});
    EXPECT_EQ(name_in_record(record_on_disk("FAMILY", 2)), "Smith,John ");
    ASSERT_EQ(session().family.report_list.count, 1);
    EXPECT_EQ(session().family.report_list.numbers[0], 1);
}

// Card 1 and card 2 are married; card 3 stands alone.
TEST_F(FilesMenuTest, DeleteACardRefusesALinkedCardAndKeepsIt) {
    create_pair("FAMILY");
    DeskEntry* anna = add_card({"Smith,Anna "});
    DeskEntry* john = add_card({"Smith,John "});
    add_card({"Jones,Mary "});
    marry(anna, john);
    ASSERT_TRUE(status_ok(file_quietly()));
    desk_clear(session().family);

    // F4, then the search menu: F4 by number, "1", Return, Return on card 1.
    const std::vector<int> pick_card_1 = {KEY_F4, KEY_F4, '1', KEY_ENTER, KEY_ENTER};
    std::vector<int> keys = pick_card_1;
    FlowResult r = run_flow([] { files_menu(session()); }, keys);
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("Delete a Card")) << r.screen;
    EXPECT_TRUE(screen_contains("Select card to delete")) << r.screen;
    EXPECT_TRUE(screen_contains(" Can't delete Smith,Anna")) << r.screen;
    EXPECT_TRUE(screen_contains(" It's still linked to other cards")) << r.screen;
    while (window_top > 0) close_window();

    keys.push_back(' ');
    keys.push_back(KEY_ESC);
    run_files(keys);
    EXPECT_EQ(name_in_record(record_on_disk("FAMILY", 1)), "Smith,Anna ");
    EXPECT_EQ(record_on_disk("FAMILY", 1)[CARD_FLAGS_AT] & FLAG_NOT_MAIN, 0);
    int32_t card = 0;
    EXPECT_EQ(key_find(session().family.key_index, NAME_KEY, "Smith,Anna ", &card), 0);
    EXPECT_EQ(card, 1);

    // The lone card is deleted on Yes: its number joins the free chain.
    run_files({KEY_F4, KEY_F4, '3', KEY_ENTER, KEY_ENTER, 'Y', KEY_ENTER, KEY_ESC});
    EXPECT_NE(record_on_disk("FAMILY", 3)[CARD_FLAGS_AT] & FLAG_DELETED, 0);
    EXPECT_NE(key_find(session().family.key_index, NAME_KEY, "Jones,Mary ", &card), 0);
}

TEST_F(FilesMenuTest, GetNewFileFilesTheChangesBeforeThePairCloses) {
    family_on_desk("FAMILY", {"Smith,Anna ", "Smith,John "});
    card_mark_changed(session().family.desk[0]);
    card_text_put(&session().family.desk[0]->card, CARD_TEXT_FIELDS[CARD_CITY].offset,
                  CARD_TEXT_FIELDS[CARD_CITY].width, "Leeds");
    add_card({"Brown,Paul "});
    uint32_t stamp = session().family.update_stamp;

    // F5: the filing window (one key), then the file picker: ESC gives up.
    run_files({KEY_F5, ' ', KEY_ESC, KEY_ESC});
    EXPECT_FALSE(session().family.pair_is_open);
    EXPECT_EQ(session().family.desk_count, 0);
    EXPECT_STREQ(session().family.data_file_name, "");
    EXPECT_EQ(name_in_record(record_on_disk("FAMILY", 3)), "Brown,Paul ");
    std::string anna = record_on_disk("FAMILY", 1);
    EXPECT_EQ(anna.substr(CARD_TEXT_FIELDS[CARD_CITY].offset, 6), std::string("Leeds\0", 6));

    // The pair reopens with the new stamp and its three cards.
    Status opened(-1);
    FlowResult r = run_flow([&] { opened = data_file_open(session().family, "FAMILY"); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    ASSERT_TRUE(status_ok(opened));
    session().family.pair_is_open = true;
    EXPECT_EQ(session().family.update_stamp, stamp + 1);
    EXPECT_EQ(session().family.highest_number, 3);
}

TEST_F(FilesMenuTest, GetNewFileChoosesAnotherPairInThePicker) {
    family_on_desk("OTHER", {"Jones,Mary "});
    forget_pair();
    family_on_desk("FAMILY", {"Smith,Anna ", "Smith,John "});
    // F5, the picker lists FAMILY and OTHER: Down, Return opens OTHER.
    FlowResult r = run_flow([] { files_menu(session()); }, {KEY_F5});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("KINFOLIO Data Files")) << r.screen;
    EXPECT_TRUE(screen_contains("FAMILY")) << r.screen;
    EXPECT_TRUE(screen_contains("OTHER")) << r.screen;
    while (window_top > 0) close_window();
    ASSERT_FALSE(session().family.pair_is_open);

    Status opened(-1);
    r = run_flow([&] { opened = data_file_open(session().family, "FAMILY"); }, {});
    ASSERT_TRUE(status_ok(opened));
    session().family.pair_is_open = true;
    run_files({KEY_F5, KEY_DOWN, KEY_ENTER, KEY_ESC});
    EXPECT_TRUE(session().family.pair_is_open);
    EXPECT_STREQ(session().family.data_file_name, "OTHER");
    EXPECT_EQ(session().family.highest_number, 1);
}

} // namespace
