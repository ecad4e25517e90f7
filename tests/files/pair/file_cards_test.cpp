// Filing the desk's cards: the listing, quiet filing, failed writes, damaged
// cards and a disk too full for the card file to grow.

#include "files/pair/pair_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

using FileCards = PairTest;

TEST_F(FileCards, NothingChangedSaysSoAndWaitsForAKey) {
    create_pair("FAM");
    Status result(-1);
    FlowResult r = stop_at_key([&] { result = file_cards(session().family); });
    EXPECT_NE(r.screen.find("Filing Cards"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("No Changes to save"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("PRESS ANY KEY"), std::string::npos) << r.screen;
    forget_pair();

    create_pair("FAM");
    const std::string before = tmp.read("FAM.CRD");
    const std::string screen = vconsole_dump();
    r = run_flow([&] { result = file_cards(session().family); }, {KEY_ENTER});
    EXPECT_TRUE(status_ok(result));
    EXPECT_EQ(r.keys_left, size_t(0));
    EXPECT_EQ(vconsole_dump(), screen); // the window is gone again
    EXPECT_EQ(tmp.read("FAM.CRD"), before);
}

TEST_F(FileCards, QuietFilingWritesTheSameRecordsWithoutAWord) {
    // The same cards filed once with the listing and once quietly.
    std::string listed;
    for (int quiet = 0; quiet < 2; quiet++) {
        SCOPED_TRACE(quiet);
        create_pair("FAM");
        add_card({"SMITH,JOHN"});
        add_card({"JONES,MARY"}, 900);
        const std::string screen = vconsole_dump();
        vconsole_clear_tones();
        session().family.filing_quietly = quiet == 1;
        Status result(-1);
        FlowResult r = run_flow([&] { result = file_cards(session().family); },
                                quiet ? std::vector<int>{} : std::vector<int>{KEY_ENTER});
        session().family.filing_quietly = false;
        EXPECT_TRUE(status_ok(result)) << r.screen;
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(session().family.desk[0]->status, CARD_SAVED);
        EXPECT_EQ(session().family.desk[1]->status, CARD_SAVED);
        if (quiet) {
            EXPECT_EQ(vconsole_dump(), screen);
            EXPECT_TRUE(vconsole_tones().empty());
            EXPECT_EQ(tmp.read("FAM.CRD"), listed);
        } else {
            listed = tmp.read("FAM.CRD");
            EXPECT_EQ(listed.size(), size_t(610 + 5 * 505)); // template, 2 cards, 2 expansions
        }
        forget_pair();
        fs_remove(tmp.file("FAM.CRD").c_str());
        fs_remove(tmp.file("FAM.KEY").c_str());
    }
}

TEST_F(FileCards, AFailedWriteStopsFilingAtThatCard) {
    create_pair("FAM");
    DeskEntry* first = add_card({"ONE,ANN"});
    DeskEntry* second = add_card({"TWO,BEN"});
    DeskEntry* third = add_card({"THREE,CAL"});
    // Write 1 is the save journal's header, write 2 the old card count into
    // it, write 3 the card count, write 4 card 1, write 5 card 2: the disk fills.
    fs_inject_fault(FS_OP_WRITE, 5, 0, true);
    EXPECT_EQ(file_quietly(), FAILED_TOLD);
    EXPECT_EQ(first->status, CARD_SAVED);
    EXPECT_EQ(second->status, CARD_NEW);
    EXPECT_EQ(third->status, CARD_NEW);
    EXPECT_EQ(record_on_disk("FAM", 1).substr(CARD_HEAD_SIZE, 8), std::string("ONE,ANN\0", 8));
    // The next filing writes the cards that were left.
    EXPECT_TRUE(status_ok(file_quietly()));
    EXPECT_EQ(second->status, CARD_SAVED);
    EXPECT_EQ(third->status, CARD_SAVED);
    EXPECT_EQ(record_on_disk("FAM", 3).substr(CARD_HEAD_SIZE, 10), std::string("THREE,CAL\0", 10));
}

TEST_F(FileCards, SaveChangesSyncsBothFilesAndLeavesThemAgreeing) {
    // Filing begins the save journal with the old card count in it (sync 1,
    // and its directory, sync 2) and syncs the card file (sync 3); then the
    // journal takes the old key pages, page zero among them (the chunk they
    // lie in, sync 4), the key file's pages are written and synced (sync 5),
    // and page zero is stamped and synced (sync 6). A sync that fails is
    // told; before the key pages are durable the key file keeps its "being
    // changed" mark.
    struct Case {
        const char* what;
        int failing_sync; // 0 = none
        const char* message;
        bool still_marked; // the mark is on disk after the filing
        bool card_written; // the card reached the card file
    };
    const Case cases[] = {
        {"all synced", 0, nullptr, false, true},
        {"the journal with the card count fails", 1, "Save journal", true, false},
        {"the journal's directory fails", 2, "Save journal", true, false},
        {"the card file fails", 3, "Card file not saved to disk", true, true},
        {"the journal of the key pages fails", 4, "Save journal", true, true},
        {"the key pages fail", 5, "Data base error - no more space on file", true, true},
        {"the key stamp fails", 6, "Data base error - no more space on file", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        create_pair("FAM");
        ASSERT_EQ(word_in("FAM.CRD", CRD_UPDATE_STAMP_AT), 0);
        add_card({"NEWA,Alpha"});
        // The first change of the index put the mark on the disk at once.
        const int marked = int(page_changing_stamp(0) & 0xFFFF);
        EXPECT_EQ(word_in("FAM.KEY", 16), marked);
        if (c.failing_sync > 0) fs_inject_fault(FS_OP_SYNC, c.failing_sync, EIO, false);
        session().family.filing_quietly = true;
        std::vector<std::string> screens;
        Status result(-1);
        // One key for each message (a refused journal is told, then the write it refused).
        FlowResult r = run_flow_watching([&] { result = file_cards(session().family); },
                                         {KEY_ENTER, KEY_ENTER}, &screens);
        session().family.filing_quietly = false;
        fs_clear_faults();
        if (c.card_written) {
            EXPECT_EQ(record_on_disk("FAM", 1).substr(CARD_HEAD_SIZE, 11), std::string("NEWA,Alpha\0", 11));
        } else {
            EXPECT_EQ(record_on_disk("FAM", 1), "") << "written without its journal";
        }
        if (c.message == nullptr) {
            EXPECT_TRUE(status_ok(result)) << r.screen;
            EXPECT_EQ(r.keys_left, 2u) << r.screen;
            // Agreeing stamps, and the name in the key file on disk, before any close.
            EXPECT_EQ(word_in("FAM.KEY", 16), word_in("FAM.CRD", CRD_UPDATE_STAMP_AT));
            EXPECT_NE(tmp.read("FAM.KEY").find("NEWA,Alpha"), std::string::npos);
        } else {
            EXPECT_EQ(result, FAILED_TOLD) << r.screen;
            EXPECT_TRUE(any_screen_shows(screens, c.message)) << r.screen;
        }
        EXPECT_EQ(word_in("FAM.KEY", 16), c.still_marked ? marked : 0);
        forget_pair();
        fs_remove(tmp.file("FAM.CRD").c_str());
        fs_remove(tmp.file("FAM.KEY").c_str());
    }
}

TEST_F(FileCards, ADamagedCardIsHeldBackAndTheOthersAreFiled) {
    create_pair("FAM");
    add_card({"GOOD,GUS"});
    ASSERT_TRUE(status_ok(file_quietly()));
    const std::string good_record = record_on_disk("FAM", 1);
    DeskEntry* spoiled = session().family.desk[0];
    spoiled->status = CARD_CHANGED;
    card_set_names_length(&spoiled->card, 250); // the names block now runs into zeros and beyond
    memset(spoiled->card.bytes + CARD_HEAD_SIZE, 'x', 250);
    DeskEntry* other = add_card({"OTHER,OLA"});
    session().family.filing_quietly = true;
    Status result(-1);
    FlowResult r = stop_at_key([&] { result = file_cards(session().family); });
    EXPECT_NE(r.screen.find("Card # 1 is damaged - not saved"), std::string::npos) << r.screen;
    r = run_flow([&] { result = file_cards(session().family); }, {KEY_ENTER});
    session().family.filing_quietly = false;
    EXPECT_EQ(result, FAILED_TOLD);
    EXPECT_EQ(record_on_disk("FAM", 1), good_record);
    EXPECT_EQ(spoiled->status, CARD_CHANGED);
    EXPECT_EQ(other->status, CARD_SAVED);
}

TEST_F(FileCards, DiskTooFullOffersOtherFilesAndWritesNothingOnNo) {
    create_pair("FAM");
    add_card({"SMITH,JOHN"});
    add_card({"JONES,MARY"});
    tmp.write("B.CRD", "old card file");
    tmp.write("OLD.TXT", "letters");
    const std::string before = tmp.read("FAM.CRD");
    fs_set_free_space_override(100); // two new records need 1010 bytes
    Status result(-1);
    FlowResult r = stop_at_key([&] { result = file_cards(session().family); });
    EXPECT_NE(r.screen.find("Not enough space on disk for this file"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("Delete B.CRD?"), std::string::npos) << r.screen;
    // "Delete B.CRD?" yes, "a Card Data File, are you sure?" yes, "Delete
    // OLD.TXT?" no, "Still not enough room, Abort Program?" no. The pair's own
    // files and the disk markers are never offered.
    r = run_flow([&] { result = file_cards(session().family); },
                 {'Y', KEY_ENTER, 'Y', KEY_ENTER, KEY_ENTER, KEY_ENTER});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, size_t(0));
    EXPECT_EQ(result, FAILED_TOLD);
    EXPECT_FALSE(tmp.exists("B.CRD"));
    EXPECT_TRUE(tmp.exists("OLD.TXT"));
    EXPECT_EQ(tmp.read("FAM.CRD"), before);
    EXPECT_EQ(session().family.desk[0]->status, CARD_NEW);
    EXPECT_EQ(session().family.desk[1]->status, CARD_NEW);

    // Yes to the last question ends the program with nothing written.
    r = stop_at_key([&] { result = file_cards(session().family); });
    r = run_flow([&] { result = file_cards(session().family); }, {KEY_ENTER});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_NE(r.screen.find("Still not enough room, Abort Program?"), std::string::npos) << r.screen;
    r = run_flow([&] { result = file_cards(session().family); }, {KEY_ENTER, 'Y', KEY_ENTER, KEY_ENTER});
    EXPECT_TRUE(r.exited) << r.screen;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(guarded_disk_failed());
    EXPECT_EQ(tmp.read("FAM.CRD"), before);
}

} // namespace
