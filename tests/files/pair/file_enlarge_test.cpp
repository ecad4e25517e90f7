// A full 1.1 family file and the offer to enlarge it to 1.2, on real files:
// No leaves every byte as it was, Yes keeps the backups, makes the file 1.2
// and lets the new card or the growing card have its number.

#include "files/pair/pair_fixture.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

class FileEnlarge : public PairTest {
public:
    // Creates FAM and fills it with one-name cards up to its card limit, then
    // closes it and opens it again, so that the files on disk are a saved pair.
    void make_full_pair() {
        create_pair("FAM");
        session().family.filing_quietly = true;
        int warnings = CARD_LIMIT - CARD_WARNING - 1; // numbers 2002 to 2040
        FlowResult r = run_flow(
            [] {
                while (session().family.highest_number < session().family.card_limit) {
                    DeskEntry* entry = nullptr;
                    ASSERT_TRUE(card_load(session().family, 0, &entry).is_ok());
                    std::string name = "Full,Card" + std::to_string(card_number(&entry->card));
                    ASSERT_TRUE(card_area_resize(entry, 0, int(name.size()) + 1).is_ok());
                    memcpy(entry->card.bytes + CARD_HEAD_SIZE, name.c_str(), name.size() + 1);
                    card_set_names_length(&entry->card, int(name.size()) + 1);
                    index_and_desk(entry, {name});
                    if (session().family.desk_count >= 90 || session().family.highest_number == session().family.card_limit) {
                        ASSERT_TRUE(status_ok(file_cards(session().family)));
                        desk_clear(session().family);
                    }
                }
            },
            std::vector<int>(size_t(warnings), KEY_ENTER));
        session().family.filing_quietly = false;
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        ASSERT_EQ(r.keys_left, 0u);
        close_pair();
        reopen();
    }

    void reopen() {
        int opened = 0;
        FlowResult r = open_pair("FAM", {}, &opened);
        ASSERT_EQ(opened, 1) << r.screen;
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
    }

    // Card 1, grown until its variable area is exactly full.
    DeskEntry* full_card() {
        DeskEntry* card = desk_take(session().family, 1);
        int at = comments_offset(&card->card);
        int fill = card->card.capacity - at - 1;
        EXPECT_TRUE(card_area_resize(card, at, fill).is_ok());
        memset(card->card.bytes + CARD_HEAD_SIZE + at, 'c', size_t(fill));
        return card;
    }

    int version_on_disk() const { return word_in("FAM.CRD", CRD_VERSION_AT + 2); }
};

const std::vector<int> FILE_IS_FULL_AND_NO = {KEY_ENTER, KEY_ENTER}; // the default answer
const std::vector<int> FILE_IS_FULL_AND_YES = {KEY_ENTER, 'Y', KEY_ENTER};

TEST_F(FileEnlarge, NoLeavesTheFullFileAsItWasForANewCardAndAGrowingCard) {
    make_full_pair();
    const std::string card_file = tmp.read("FAM.CRD"), key_file = tmp.read("FAM.KEY");
    // The question as the program asks it (stopped there: nothing is held).
    FlowResult r = run_flow([] { offer_enlargement(session().family); }, {});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_NE(r.screen.find("This file holds 2040 cards"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("Older versions of the"), std::string::npos) << r.screen;
    clear_screen_state();
    DeskEntry* entry = nullptr;
    for (const std::vector<int>& no : {FILE_IS_FULL_AND_NO, std::vector<int>{KEY_ENTER, 'N', KEY_ENTER}}) {
        Status loaded;
        r = run_flow([&] { loaded = card_load(session().family, 0, &entry); }, no);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(loaded.code(), FAILED_TOLD); // "FILE IS FULL" was the notice
        EXPECT_EQ(entry, nullptr);
    }
    DeskEntry* card = full_card();
    std::vector<uint8_t> before(card->card.bytes, card->card.bytes + CARD_HEAD_SIZE + card->card.capacity);
    Status grown;
    r = run_flow([&] { grown = card_area_resize(card, child_link_offset(&card->card, 0), KIN_LINK_SIZE); },
                 FILE_IS_FULL_AND_NO);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(grown.code(), FAILED_TOLD); // the refusal was told in the box
    EXPECT_EQ(std::vector<uint8_t>(card->card.bytes, card->card.bytes + CARD_HEAD_SIZE + card->card.capacity),
              before);
    EXPECT_EQ(card_entry_expansion_count(card), 0);

    EXPECT_EQ(session().family.file_version_minor, FILE_VERSION_MINOR);
    EXPECT_EQ(session().family.card_limit, CARD_LIMIT);
    EXPECT_EQ(tmp.read("FAM.CRD"), card_file);
    EXPECT_EQ(tmp.read("FAM.KEY"), key_file);
    EXPECT_FALSE(tmp.exists("FAM.CR~"));
    EXPECT_FALSE(tmp.exists("FAM.KE~"));
    forget_pair();
}

TEST_F(FileEnlarge, YesKeepsTheBackupsAndTheEnlargedFileTakesTheNewCard) {
    make_full_pair();
    const std::string card_file = tmp.read("FAM.CRD"), key_file = tmp.read("FAM.KEY");
    DeskEntry* entry = nullptr;
    Status loaded(NOT_DONE);
    FlowResult r = run_flow([&] { loaded = card_load(session().family, 0, &entry); }, FILE_IS_FULL_AND_YES);
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    ASSERT_TRUE(loaded.is_ok());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(card_number(&entry->card), CARD_LIMIT + 1);
    // The enlargement is on the disk before the card is: backups of the pair
    // as it was, and the version word alone changed.
    EXPECT_EQ(tmp.read("FAM.CR~"), card_file);
    EXPECT_EQ(tmp.read("FAM.KE~"), key_file);
    std::string now = tmp.read("FAM.CRD");
    ASSERT_EQ(now.size(), card_file.size());
    EXPECT_EQ(version_on_disk(), FILE_VERSION_WIDE_MINOR);
    now[CRD_VERSION_AT + 2] = char(FILE_VERSION_MINOR);
    EXPECT_EQ(now, card_file);
    EXPECT_EQ(session().family.file_version_minor, FILE_VERSION_WIDE_MINOR);
    EXPECT_EQ(session().family.card_limit, CARD_LIMIT_WIDE);

    const char name[] = "After,Enlarging";
    ASSERT_TRUE(card_area_resize(entry, 0, int(sizeof name)).is_ok());
    memcpy(entry->card.bytes + CARD_HEAD_SIZE, name, sizeof name);
    card_set_names_length(&entry->card, int(sizeof name));
    index_and_desk(entry, {name});
    // A card that grows now takes the next number for its expansion record,
    // without a word.
    DeskEntry* card = full_card();
    int end = card->card.capacity - 1; // the comments' zero
    int grown = -1;
    r = run_flow([&] { grown = card_area_resize(card, end, 3).is_ok(); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(grown, 1);
    EXPECT_EQ(expansion_number(card->expansions), CARD_LIMIT + 2);
    memset(card->card.bytes + CARD_HEAD_SIZE + end, 'd', 3);
    EXPECT_TRUE(status_ok(check_card_layout(&card->card)));
    card_mark_changed(card);
    close_pair();

    reopen();
    EXPECT_EQ(session().family.file_version_minor, FILE_VERSION_WIDE_MINOR);
    EXPECT_EQ(session().family.highest_number, CARD_LIMIT + 2);
    CardSummary summary;
    ASSERT_EQ(card_summary(session().family, CARD_LIMIT + 1, &summary), 1);
    EXPECT_STREQ(summary.name, name);
    EXPECT_TRUE(status_ok(index_check_entries(session().family)));
    EXPECT_TRUE(status_ok(check_free_chain(session().family)));
    int found = 0;
    for (const std::string& entry_text : index_walk(NAME_KEY))
        if (entry_text == std::string(name) + "#" + std::to_string(CARD_LIMIT + 1)) found++;
    EXPECT_EQ(found, 1);
    close_pair();
    EXPECT_EQ(session().family.file_version_minor, FILE_VERSION_MINOR) << "a closed pair leaves the limit of a new one";
    EXPECT_EQ(session().family.card_limit, CARD_LIMIT);
}

// A 1.1 file that fits stays 1.1, every byte of it: editing, filing and
// closing change the cards and the stamp, never the version word.
TEST_F(FileEnlarge, AnOldFileThatFitsStaysOld) {
    create_pair("FAM");
    add_card({"Keep,Old"});
    ASSERT_TRUE(status_ok(file_quietly()));
    close_pair();
    reopen();
    DeskEntry* card = desk_take(session().family, 1);
    card_set_text(&card->card, CARD_CITY, "Oldtown");
    card_mark_changed(card);
    close_pair();
    std::string crd = tmp.read("FAM.CRD");
    EXPECT_EQ(crd.substr(CRD_MAGIC_AT, 7), std::string("CRD\1\0\1\0", 7));
    EXPECT_EQ(crd.size(), size_t(CRD_NEW_FILE_SIZE + CARD_RECORD_SIZE));
    EXPECT_FALSE(tmp.exists("FAM.CR~"));
}

} // namespace
