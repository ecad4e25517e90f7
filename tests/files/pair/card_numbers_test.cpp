// The pool of card numbers and the deletion of cards, on real files.

#include "files/pair/pair_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

using CardNumbers = PairTest;

// Eleven one-name cards, card 9 with one expansion record (number 12), filed.
void build_twelve_records() {
    for (int n = 1; n <= 11; n++) {
        DeskEntry* e = PairTest::add_card({"CARD,NUMBER " + std::to_string(n)});
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(card_number(&e->card), n);
    }
    DeskEntry* nine = desk_find(session().family, 9);
    int at = comments_offset(&nine->card);
    ASSERT_TRUE(card_area_resize(nine, at, 400).is_ok());
    memset(nine->card.bytes + CARD_HEAD_SIZE + at, 'c', 400);
    ASSERT_EQ(card_entry_expansion_count(nine), 1);
    ASSERT_EQ(expansion_number(nine->expansions), 12);
    ASSERT_TRUE(status_ok(PairTest::file_quietly()));
}

// Runs fn and gives back its int result, failing when it asked for a key.
int quietly(int (*fn)(FamilyFile&)) {
    int result = -1;
    FlowResult r = run_flow([&] { result = fn(session().family); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    return result;
}

Status delete_card(int number) {
    Status result(-1);
    FlowResult r =
        run_flow([&] { result = card_delete(session().family, desk_find(session().family, number)); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    return result;
}

TEST_F(CardNumbers, DeletedCardsJoinTheFreeChainAndAreReusedInOrder) {
    create_pair("FAM");
    build_twelve_records();
    report_list_clear(session().family.report_list);
    ASSERT_GT(report_list_add(session().family, 7), 0);
    ASSERT_GT(report_list_add(session().family, 8), 0);
    ASSERT_TRUE(status_ok(delete_card(7)));
    // The deleted card leaves the report list too; its number comes back later.
    EXPECT_EQ(report_list_find(session().family.report_list, 7), 0);
    EXPECT_EQ(report_list_find(session().family.report_list, 8), 1);
    report_list_clear(session().family.report_list);
    EXPECT_EQ(word_in("FAM.CRD", CRD_FREE_CHAIN_AT), 7);
    EXPECT_EQ(uint8_t(record_on_disk("FAM", 7)[4]) & 0x18, 0x18);
    EXPECT_EQ(word_in("FAM.CRD", size_t(session().family.records_base) + 7 * 505 + 2), 0);
    EXPECT_EQ(desk_find(session().family, 7), nullptr);

    ASSERT_TRUE(status_ok(delete_card(9)));
    EXPECT_EQ(word_in("FAM.CRD", CRD_FREE_CHAIN_AT), 9);
    EXPECT_EQ(word_in("FAM.CRD", size_t(session().family.records_base) + 9 * 505 + 2), 12);
    EXPECT_EQ(word_in("FAM.CRD", size_t(session().family.records_base) + 12 * 505 + 2), 7);
    EXPECT_EQ(uint8_t(record_on_disk("FAM", 12)[4]) & 0x18, 0x18);
    int length = 0;
    EXPECT_TRUE(status_ok(check_free_chain(session().family, &length)));
    EXPECT_EQ(length, 3);
    // Both names of the deleted cards left the index.
    for (const std::string& entry : index_walk(NAME_KEY)) {
        EXPECT_EQ(entry.find("#7"), std::string::npos);
        EXPECT_EQ(entry.find("#9"), std::string::npos);
    }

    EXPECT_EQ(quietly(card_number_new), 9);
    EXPECT_EQ(quietly(card_number_new), 12);
    EXPECT_EQ(quietly(card_number_new), 7);
    EXPECT_EQ(word_in("FAM.CRD", CRD_FREE_CHAIN_AT), 0);
    EXPECT_EQ(quietly(card_number_new), 13);
    EXPECT_EQ(session().family.highest_number, 13);
}

// A 1.1 file holds 2040 cards and a 1.2 file 65535, each with the warning
// over its last 40; a full 1.1 file offers to be enlarged (No here), a full
// 1.2 file has nothing more to offer.
TEST_F(CardNumbers, TheFileHoldsAtMostTheCardsOfItsVersion) {
    struct Case {
        int minor;
        int in_use;
        int number;          // expected result
        const char* message; // "" = none
    };
    const Case cases[] = {
        {1, 2000, 2001, ""},
        {1, 2001, 2002, "Warning! only room for 39 cards in file"},
        {1, 2039, 2040, "Warning! only room for 1 cards in file"},
        {1, 2040, 0, "FILE IS FULL"},
        {2, 2040, 2041, ""},
        {2, 40000, 40001, ""},
        {2, 65495, 65496, ""},
        {2, 65496, 65497, "Warning! only room for 39 cards in file"},
        {2, 65534, 65535, "Warning! only room for 1 cards in file"},
        {2, 65535, 0, "FILE IS FULL"},
    };
    create_pair("FAM");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minor) + " " + std::to_string(c.in_use));
        set_file_version(session().family, c.minor);
        session().family.highest_number = c.in_use;
        int number = -1;
        if (c.message[0] == '\0') {
            FlowResult r = run_flow([&] { number = card_number_new(session().family); }, {});
            EXPECT_FALSE(r.keys_ran_out) << r.screen;
            EXPECT_EQ(number, c.number);
        } else {
            FlowResult r = stop_at_key([&] { number = card_number_new(session().family); });
            EXPECT_NE(r.screen.find(c.message), std::string::npos) << r.screen;
            bool offered = c.minor == FILE_VERSION_MINOR && c.number == 0;
            r = run_flow([&] { number = card_number_new(session().family); }, {KEY_ENTER});
            EXPECT_EQ(r.keys_ran_out, offered) << r.screen;
            if (offered) {
                EXPECT_NE(r.screen.find("Older versions of the"), std::string::npos) << r.screen;
                clear_screen_state();
                session().family.highest_number = c.in_use;
                r = run_flow([&] { number = card_number_new(session().family); }, {KEY_ENTER, 'N', KEY_ENTER});
                EXPECT_FALSE(r.keys_ran_out) << r.screen;
                EXPECT_EQ(session().family.file_version_minor, FILE_VERSION_MINOR);
            }
            session().family.highest_number = c.in_use;
            EXPECT_EQ(number, c.number);
        }
    }
    set_file_version(session().family, FILE_VERSION_MINOR);
}

TEST_F(CardNumbers, DamagedFreeChainIsRefusedNeverFollowedForever) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> links; // record -> next free number
        int head;
        const char* fault;
    };
    const Case cases[] = {
        {"a loop of two", {{9, 12}, {12, 9}}, 9, "loops"},
        {"a record naming itself", {{5, 5}}, 5, "loops"},
        {"a card in use on the chain", {{9, 3}}, 9, "not a deleted record"},
        {"a number beyond the file", {{9, 1500}}, 9, "outside the file"},
    };
    create_pair("FAM");
    build_twelve_records();
    close_pair();
    const std::string good = tmp.read("FAM.CRD");
    const std::string good_key = tmp.read("FAM.KEY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmp.write("FAM.CRD", good);
        tmp.write("FAM.KEY", good_key);
        for (const auto& link : c.links) {
            size_t at = 610 + size_t(link.first) * 505;
            patch("FAM.CRD", at + 2, le16(link.second));
            patch("FAM.CRD", at + 4, std::string(1, char(0x18)));
        }
        patch("FAM.CRD", CRD_FREE_CHAIN_AT, le16(c.head));
        // The record made deleted is still named by the index: the opening
        // rebuilds it and says so (one key).
        int opened = 0;
        FlowResult r = open_pair("FAM", {KEY_ENTER}, &opened);
        ASSERT_EQ(opened, 1) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;

        int number = -1;
        r = stop_at_key([&] { number = card_number_new(session().family); });
        EXPECT_NE(r.screen.find("Free card list damaged"), std::string::npos) << r.screen;
        EXPECT_NE(r.screen.find(c.fault), std::string::npos) << r.screen;
        session().family.highest_number = 12;
        r = run_flow([&] { number = card_number_new(session().family); }, {KEY_ENTER});
        EXPECT_EQ(number, 0);
        // The list is dropped: the next card takes a fresh number, the card in
        // use keeps its record.
        EXPECT_EQ(quietly(card_number_new), 13);
        EXPECT_EQ(record_on_disk("FAM", 3), good.substr(610 + 3 * 505, 505));
        forget_pair();
    }
}

TEST_F(CardNumbers, DeleteConfirmRefusesALinkedCardAndAsksForOthers) {
    create_pair("FAM");
    DeskEntry* linked = add_card({"LINKED,LUKE"});
    DeskEntry* lone = add_card({"LONE,LISA"});
    card_set_child_count(&linked->card, 1);
    int result = -1;
    FlowResult r = stop_at_key([&] { result = card_delete_confirm(session().family, linked); });
    EXPECT_NE(r.screen.find("Can't delete LINKED,LUKE"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("It's still linked to other cards"), std::string::npos) << r.screen;
    r = run_flow([&] { result = card_delete_confirm(session().family, linked); }, {KEY_ENTER});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(desk_find(session().family, 1), linked);

    r = run_flow([&] { result = card_delete_confirm(session().family, lone); },
                 {KEY_ENTER}); // the default is No
    EXPECT_EQ(result, 0);
    EXPECT_NE(r.screen.find("Card (LONE,LISA) will be permanently"), std::string::npos) << r.screen;
    EXPECT_EQ(word_in("FAM.CRD", CRD_FREE_CHAIN_AT), 0);
    r = run_flow([&] { result = card_delete_confirm(session().family, lone); }, {'Y', KEY_ENTER});
    EXPECT_EQ(result, 1) << r.screen;
    EXPECT_EQ(desk_find(session().family, 2), nullptr);
    EXPECT_EQ(word_in("FAM.CRD", CRD_FREE_CHAIN_AT), 2);
}

// A number handed out for a card that is given up before it is filed stays
// used, but its record was never written: the next opening must neither take
// the file for one cut short nor show the empty record as a card.
TEST_F(CardNumbers, ANumberGivenUpLeavesNoCardAndNoAlarm) {
    struct Case {
        const char* what;
        bool card_after; // another new card is filed after the one given up
    };
    const Case cases[] = {{"the last number", false}, {"a number before a filed card", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        create_pair("FAM");
        add_card({"ONE,First"});
        add_card({"TWO,Second"});
        ASSERT_TRUE(status_ok(file_quietly()));
        DeskEntry* given_up = nullptr;
        Status loaded(NOT_DONE);
        FlowResult r = run_flow([&] { loaded = card_load(session().family, 0, &given_up); }, {});
        ASSERT_TRUE(loaded.is_ok()) << r.screen;
        ASSERT_NE(given_up, nullptr);
        ASSERT_EQ(card_number(&given_up->card), 3);
        card_entry_free(given_up);
        if (c.card_after) { ASSERT_EQ(card_number(&add_card({"FOUR,Fourth"})->card), 4); }
        card_mark_changed(desk_find(session().family, 1));
        ASSERT_TRUE(status_ok(file_quietly()));
        close_pair();
        const int highest = c.card_after ? 4 : 3;
        EXPECT_EQ(tmp.read("FAM.CRD").size(), size_t(610 + 505 * (highest + 1)));

        int opened = 0;
        r = open_pair("FAM", {}, &opened);
        ASSERT_EQ(opened, 1) << r.screen;
        EXPECT_FALSE(r.keys_ran_out) << r.screen; // no "Card file is short", no rebuild notice
        EXPECT_EQ(session().family.highest_number, highest);
        CardSummary summary;
        int found = 1;
        r = run_flow([&] { found = card_summary(session().family, 3, &summary); }, {});
        EXPECT_EQ(found, -1); // passed over by the lists, without a word
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        std::vector<std::string> screens;
        DeskEntry* entry = reinterpret_cast<DeskEntry*>(1);
        r = run_flow_watching([&] { entry = card_get(session().family, 3); }, {KEY_ENTER}, &screens);
        EXPECT_EQ(entry, nullptr);
        EXPECT_TRUE(any_screen_shows(screens, "Card # 3 does not exist")) << r.screen;
        forget_pair();
        fs_remove(tmp.file("FAM.CRD").c_str());
        fs_remove(tmp.file("FAM.KEY").c_str());
    }
}

} // namespace

namespace {

TEST_F(CardNumbers, ADeletionWhoseWriteFailsLeavesCardAndChainAsTheyWere) {
    create_pair("FAM");
    build_twelve_records();
    DeskEntry* nine = desk_find(session().family, 9);
    const std::string card_before(reinterpret_cast<char*>(nine->card.bytes), CARD_RECORD_SIZE);
    const uint8_t expansion_flags = nine->expansions->head[CARD_FLAGS_AT];
    const std::string record_before = record_on_disk("FAM", 9);
    const std::vector<std::string> walk_before = index_walk(NAME_KEY);
    // Write 1 begins the save journal, write 2 keeps the record's old bytes
    // in it, write 3 (the main record) comes back short.
    fs_inject_fault(FS_OP_WRITE, 3, 0, true);
    Status result(-1);
    FlowResult r = run_flow([&] { result = card_delete(session().family, nine); }, {KEY_ENTER});
    EXPECT_EQ(result, FAILED_TOLD);
    EXPECT_EQ(result.message(), "Card # 9 could not be deleted");
    EXPECT_EQ(r.keys_left, size_t(0)) << r.screen;
    EXPECT_EQ(desk_find(session().family, 9), nine);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(nine->card.bytes), CARD_RECORD_SIZE), card_before);
    EXPECT_EQ(nine->expansions->head[CARD_FLAGS_AT], expansion_flags);
    EXPECT_EQ(word_in("FAM.CRD", CRD_FREE_CHAIN_AT), 0);
    EXPECT_EQ(index_walk(NAME_KEY), walk_before);
    // The half-written record is put right by the next filing.
    EXPECT_EQ(nine->status, CARD_CHANGED);
    EXPECT_TRUE(status_ok(file_quietly()));
    EXPECT_EQ(record_on_disk("FAM", 9), record_before);
}

} // namespace
