// Creating, opening, checking and closing a data file pair, on real files.

#include "files/pair/pair_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

using PairFile = PairTest;

// Three cards, one of them with an expansion record, filed and closed.
void build_family() {
    // Record numbers go out in the order of adding: SMITH takes 1, JONES takes 2 and, because of
    // the 400, an expansion record 3, so BROWN gets 4. The tests below count on these numbers.
    PairTest::add_card({"SMITH,JOHN", "SMITH,JACK"});
    PairTest::add_card({"JONES,MARY ANN"}, 400);
    PairTest::add_card({"BROWN,ALICE"});
    // A failed ASSERT here returns only from this helper. The calling test goes on and fails again
    // at its own checks.
    ASSERT_TRUE(status_ok(PairTest::file_quietly()));
}

// The walk of the name index over build_family, in ascending order of name, with the card number
// behind the "#". Card 1 has two names and so two entries; the expansion record 3 has none.
const std::vector<std::string> FAMILY_NAME_WALK = {
    "BROWN,ALICE#4",
    "JONES,MARY ANN#2",
    "SMITH,JACK#1",
    "SMITH,JOHN#1",
};

// Pins the byte layout of a new pair, since files already written depend on these offsets. The
// expected table and dictionary come from the program's own encoders, so those two checks show
// where the blocks lie and that they are the defaults, not how they are encoded.
TEST_F(PairFile, NewPairHasTheLayoutOfAnEmptyFile) {
    create_pair("FAM");
    EXPECT_EQ(tmp.read("FAM.CRD").size(), size_t(CRD_NEW_FILE_SIZE));
    // Page zero, which carries the stamp, and one node at 1024: two pages of 1024 bytes.
    EXPECT_EQ(tmp.read("FAM.KEY").size(), size_t(2048));
    std::string crd = tmp.read("FAM.CRD");
    // 608 bytes up to the count word, 2 for the count and 505 for the blank template: 608 + 2 +
    // 505 = 1115. A file without cards has this size, and later tests use it to recognise one.
    ASSERT_EQ(crd.size(), size_t(1115));
    EXPECT_EQ(word_in("FAM.CRD", 0), 608); // count_offset
    EXPECT_EQ(word_in("FAM.CRD", 4), 518); // dictionary_offset
    EXPECT_EQ(crd.substr(8, 3), "CRD");
    EXPECT_EQ(word_in("FAM.CRD", 11), 1);
    EXPECT_EQ(word_in("FAM.CRD", 13), 1);
    // The record size. Record n starts at 610 + 505 n, with the template in slot 0, so card 1
    // starts at 1115.
    EXPECT_EQ(word_in("FAM.CRD", 19), 505);
    EXPECT_EQ(word_in("FAM.CRD", 21), 0);
    uint8_t table[EVENT_TABLE_SIZE];
    EventTable defaults;
    event_table_default(&defaults);
    event_table_encode(&defaults, table);
    EXPECT_EQ(crd.substr(23, EVENT_TABLE_SIZE),
              std::string(reinterpret_cast<char*>(table), EVENT_TABLE_SIZE));
    uint8_t dictionary[DICTIONARY_SIZE];
    dict_new_image(dictionary);
    EXPECT_EQ(crd.substr(518, DICTIONARY_SIZE),
              std::string(reinterpret_cast<char*>(dictionary), DICTIONARY_SIZE));
    EXPECT_EQ(crd.substr(608), std::string(2 + 505, '\0')); // count 0 and the blank template
    // The records begin right behind the two-byte count: 608 + 2.
    EXPECT_EQ(session().family.records_base, 610);
}

TEST_F(PairFile, ClosedAndReopenedShowsTheSameCardsAndIndex) {
    create_pair("FAM");
    build_family();
    std::vector<std::string> before;
    const int cards[] = {1, 2, 4}; // 3 is the expansion record of card 2
    for (int n : cards) {
        DeskEntry* e = desk_find(session().family, n);
        ASSERT_NE(e, nullptr);
        // The whole card is kept, head and data area, with the expansion part included through its
        // capacity. A card put together wrongly from records 2 and 3 would differ here.
        before.push_back(
            std::string(reinterpret_cast<char*>(e->card.bytes), CARD_HEAD_SIZE + e->card.capacity));
    }
    EXPECT_EQ(desk_find(session().family, 2)->card.capacity, MAIN_AREA_SIZE + EXPANSION_AREA_SIZE);
    EXPECT_EQ(index_walk(NAME_KEY), FAMILY_NAME_WALK);
    // There is no fixed list for the first-name index, so its walk before closing serves as the
    // expected value after reopening.
    std::vector<std::string> first_names = index_walk(FIRST_NAME_KEY);
    close_pair();
    EXPECT_EQ(word_in("FAM.CRD", 15), 1); // the stamp was raised on closing

    int opened = 0;
    // The empty key list is part of the check: a message or question on the way would wait for a
    // key, and keys_ran_out would be true.
    FlowResult r = open_pair("FAM", {}, &opened);
    ASSERT_EQ(opened, 1) << r.screen;
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(session().family.highest_number, 4); // three cards and one expansion record
    for (size_t i = 0; i < 3; i++) {
        int n = cards[i];
        DeskEntry* e = nullptr;
        // The closed pair took its desk with it, so the cards are fetched through card_get this
        // time, again with no key to answer a prompt.
        r = run_flow([&] { e = card_get(session().family, n); }, {});
        ASSERT_NE(e, nullptr) << r.screen;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(e->card.bytes), CARD_HEAD_SIZE + e->card.capacity),
                  before[i])
            << "card " << n;
    }
    EXPECT_EQ(index_walk(NAME_KEY), FAMILY_NAME_WALK);
    EXPECT_EQ(index_walk(FIRST_NAME_KEY), first_names);
}

// Key files the card file cannot trust: each is rebuilt from the cards.
TEST_F(PairFile, UntrustedKeyFileIsRebuiltOnOpening) {
    // One way to spoil FAM.KEY. The lambdas capture nothing, which lets them convert to a plain
    // function pointer; the fixture therefore comes in as a parameter.
    struct Case {
        const char* what;
        void (*spoil)(PairTest* t);
        std::vector<int> keys; // answers to the questions on the way
    };
    const Case cases[] = {
        {"deleted",
         [](PairTest* t) { fs_remove(t->tmp.file("FAM.KEY").c_str()); },
         {KEY_ENTER, KEY_ENTER}}, // no other path, no other disk
        {"stamped differently",
         [](PairTest* t) { t->patch("FAM.KEY", 16, std::string("\x07\0\0\0", 4)); },
         {}},
        {"damaged", [](PairTest* t) { t->patch("FAM.KEY", 1024 + 4, std::string("\x30\x00", 2)); }, {}},
        {"of another family", [](PairTest* t) { t->tmp.write("FAM.KEY", t->tmp.read("OTHER.KEY")); }, {}},
    };
    create_pair("OTHER");
    // A name that FAM does not have: if the foreign key file were believed, the walk would show
    // ZED,ZACHARY instead of the family.
    add_card({"ZED,ZACHARY"});
    ASSERT_TRUE(status_ok(file_quietly()));
    close_pair();
    int opened = 0;
    open_pair("OTHER", {}, &opened);
    ASSERT_EQ(opened, 1);
    close_pair(); // stamp 2: a copy that lived on

    create_pair("FAM");
    build_family();
    close_pair();
    // The cases run one after another on the same pair. Each opening rebuilds the index and each
    // close writes it out, so the next case starts from a sound key file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil(this);
        FlowResult r = open_pair("FAM", c.keys, &opened);
        ASSERT_EQ(opened, 1) << r.screen;
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(index_walk(NAME_KEY), FAMILY_NAME_WALK);
        close_pair();
    }
}

// The stamps agree here, so they cannot give the bad index away; only checking the card numbers in
// the entries can.
TEST_F(PairFile, IndexNamingCardsThatAreNotThereIsRebuiltWithItsMessage) {
    // The root of the family's key file is its only node: entry i at 1024 + 6
    // + 42 i, its card number 36 bytes into it. Entry 1 is JONES,MARY ANN#2 and
    // entry 5 "JACK SMITH"#1; the stamps keep agreeing.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> entries; // entry -> card number written into it
    };
    // The family's highest number is 4, so 5 is just out of range. Record 3 does exist, but it
    // belongs to card 2, so a range check alone would let it pass. Entry 5 lies behind the four
    // name entries, in the first-name index, which shows that both keys are checked.
    const Case cases[] = {
        {"card 0", {{1, 0}}},
        {"card 999", {{1, 999}}},
        {"one past the highest", {{5, 5}}},
        {"an expansion record", {{1, 3}}},
        {"0, 999 and highest + 1 at once", {{0, 0}, {1, 999}, {5, 5}}},
    };
    create_pair("FAM");
    build_family();
    close_pair();
    const std::string good_card = tmp.read("FAM.CRD");
    const std::string good_key = tmp.read("FAM.KEY");
    const std::string message = "Index of FAM named cards not in the file - rebuilt";

    // A sound index opens without a word.
    int opened = 0;
    FlowResult r = open_pair("FAM", {}, &opened);
    ASSERT_EQ(opened, 1) << r.screen;
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    // The check itself must accept a good index; otherwise the rebuilds below would prove nothing.
    EXPECT_TRUE(status_ok(index_check_entries(session().family)));
    forget_pair();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files go back together, so that their stamps agree again and the patched entries
        // are the only difference.
        tmp.write("FAM.CRD", good_card);
        tmp.write("FAM.KEY", good_key);
        for (auto [entry, card] : c.entries)
            patch("FAM.KEY", 1024 + 6 + 42 * size_t(entry) + 36, le16(card) + std::string(2, '\0'));
        // With differing stamps the index would be rebuilt for that reason, and the case would no
        // longer test the entries.
        ASSERT_EQ(word_in("FAM.KEY", 16), word_in("FAM.CRD", CRD_UPDATE_STAMP_AT));

        std::vector<std::string> screens;
        // The message is gone from the screen once its key is pressed, so the screens along the
        // way are collected and searched. The single key must be used up: one message, whether one
        // entry is bad or three.
        r = run_flow_watching([&] { opened = data_file_open(session().family, "FAM").is_ok(); }, {KEY_ENTER},
                              &screens);
        ASSERT_EQ(opened, 1) << r.screen;
        // data_file_open is called directly here, so the test sets the flag itself before it goes
        // on to use and close the pair.
        session().family.pair_is_open = true;
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
        EXPECT_TRUE(any_screen_shows(screens, message)) << r.screen;
        EXPECT_EQ(index_walk(NAME_KEY), FAMILY_NAME_WALK);
        // Each name has one entry in either index, so the two walks are equally long.
        EXPECT_EQ(index_walk(FIRST_NAME_KEY).size(), FAMILY_NAME_WALK.size());
        EXPECT_TRUE(status_ok(index_check_entries(session().family)));
        close_pair();

        // Rebuilt for good: the next opening trusts it.
        r = open_pair("FAM", {}, &opened);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        forget_pair();
    }
}

TEST_F(PairFile, AnotherKindOfFileIsRefusedUntouched) {
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;
        size_t cut; // the file is cut to this length first (0 = whole)
    };
    // The major version is the word at 11, the minor the word at 13. Patching only the major gives
    // 2.1, as the minor stays 1. The strings with zero bytes need their explicit length, or they
    // would end at the first zero. The last case keeps bytes 0 to 14, up to the end of the
    // version: a wrong magic must be reported as such even when the rest of the header is absent.
    const Case cases[] = {
        {"magic", 8, "KEY", 0},
        {"version 1.0", 13, std::string("\0\0", 2), 0},
        {"version 2.1", 11, std::string("\2\0", 2), 0},
        {"version 1.3", 13, std::string("\3\0", 2), 0},
        {"version 2.2", 11, std::string("\2\0\2\0", 4), 0},
        {"version 1.65535", 13, std::string("\xFF\xFF", 2), 0},
        {"magic, nothing behind the fixed part", 8, "XYZ", 15},
    };
    create_pair("FAM");
    close_pair();
    const std::string good = tmp.read("FAM.CRD");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        if (c.cut != 0) bad.resize(c.cut);
        bad.replace(c.at, c.bytes.size(), c.bytes);
        tmp.write("FAM.CRD", bad);
        int opened = -1;
        // The flow stops at the first wait for a key, while the message is still on the screen.
        // The opening is then run a second time with the key, to see it return and refuse.
        FlowResult r = stop_at_key([&] { opened = data_file_open(session().family, "FAM").is_ok(); });
        EXPECT_NE(r.screen.find("FILES NOT COMPATIBLE - PRESS ANY KEY"), std::string::npos) << r.screen;
        r = open_pair("FAM", {KEY_ENTER}, &opened);
        EXPECT_EQ(opened, 0);
        // A refusal must also give the file handle back.
        EXPECT_EQ(session().family.card_file_handle, -1);
        EXPECT_EQ(tmp.read("FAM.CRD"), bad);
    }
}

TEST_F(PairFile, DamagedHeaderIsRefusedWithFileError) {
    struct Case {
        const char* what;
        size_t cut;
        size_t at;
        std::string bytes;
    };
    // The true offsets are 518 for the dictionary and 608 for the count. A cut at 600 leaves the
    // header whole but the count beyond the end. The patched offsets are 16 for the count, before
    // the dictionary; 32 for the dictionary, within the header; and 560 for the count, between 518
    // and 608. An empty string at 0 patches nothing.
    const Case cases[] = {
        {"short header", 100, 0, ""},
        {"no card count", 600, 0, ""},
        {"records over the dictionary", 0, 0, std::string("\x10\x00\x00\x00", 4)},
        {"dictionary inside the header", 0, 4, std::string("\x20\x00\x00\x00", 4)},
        {"card count inside the dictionary", 0, 0, std::string("\x30\x02\x00\x00", 4)},
    };
    create_pair("FAM");
    close_pair();
    const std::string good = tmp.read("FAM.CRD");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        if (c.cut != 0) bad.resize(c.cut);
        bad.replace(c.at, c.bytes.size(), c.bytes);
        tmp.write("FAM.CRD", bad);
        int opened = -1;
        FlowResult r = stop_at_key([&] { opened = data_file_open(session().family, "FAM").is_ok(); });
        EXPECT_NE(r.screen.find("File Error Initializing"), std::string::npos) << r.screen;
        r = open_pair("FAM", {KEY_ENTER}, &opened);
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(tmp.read("FAM.CRD"), bad);
    }
}

// An event table that breaks its rules would place card data where the
// writer of the file did not: the file is refused and left as it is.
TEST_F(PairFile, DamagedEventTableIsRefusedUntouched) {
    create_pair("FAM");
    close_pair();
    std::string bad = tmp.read("FAM.CRD");
    // One byte is changed and the magic, version and offsets stay valid, so only the check of the
    // table itself can refuse the file.
    bad[23 + 2] = 1; // an event in a group that must stay empty
    tmp.write("FAM.CRD", bad);
    int opened = -1;
    FlowResult r = stop_at_key([&] { opened = data_file_open(session().family, "FAM").is_ok(); });
    EXPECT_NE(r.screen.find("Event table of the file is damaged - file not opened"), std::string::npos)
        << r.screen;
    r = open_pair("FAM", {KEY_ENTER}, &opened);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(session().family.card_file_handle, -1);
    EXPECT_EQ(tmp.read("FAM.CRD"), bad);
}

TEST_F(PairFile, DamagedCardCountIsSetToTheCardsPresent) {
    struct Case {
        int count; // the count word written into the file
        const char* message;
        // Cases that leave this out get the ordinary version.
        int minor = FILE_VERSION_MINOR; // the file's version
    };
    // The file holds 610 + 5 * 505 = 3135 bytes, which is the template and records 1 to 4. The
    // same word reads differently by version: -1 is stored as FF FF, a negative count in the
    // ordinary file but 65535 in a 1.2 file. Likewise 40000 is accepted there as a count with
    // missing cards, while 30000 in the ordinary file is already called damaged.
    const Case cases[] = {
        {10, "Card file is short - cards 5 to 10 are missing"},
        {30000, "Card count 30000 in file is damaged, 4 cards found"},
        {-1, "Card count -1 in file is damaged, 4 cards found"},
        // A count below the records present would hand their numbers out again.
        {2, "Card count 2 in file is damaged, 4 cards found"},
        {0, "Card count 0 in file is damaged, 4 cards found"},
        // A 1.2 file reads the word unsigned, and may count up to 65535.
        {10, "Card file is short - cards 5 to 10 are missing", FILE_VERSION_WIDE_MINOR},
        {40000, "Card file is short - cards 5 to 40000 are missing", FILE_VERSION_WIDE_MINOR},
        {-1, "Card file is short - cards 5 to 65535 are missing", FILE_VERSION_WIDE_MINOR},
        {2, "Card count 2 in file is damaged, 4 cards found", FILE_VERSION_WIDE_MINOR},
    };
    create_pair("FAM");
    build_family();
    close_pair();
    const std::string good = tmp.read("FAM.CRD");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " in a 1." + std::to_string(c.minor) + " file");
        tmp.write("FAM.CRD", good);
        patch("FAM.CRD", 608, le16(c.count));
        patch("FAM.CRD", CRD_VERSION_AT + 2, le16(c.minor));
        int opened = 0;
        FlowResult r = stop_at_key([&] { opened = data_file_open(session().family, "FAM").is_ok(); });
        EXPECT_NE(r.screen.find(c.message), std::string::npos) << r.screen;
        // The first run stopped in the middle of opening; its state is dropped before the file is
        // opened again.
        forget_pair();
        r = open_pair("FAM", {KEY_ENTER}, &opened);
        ASSERT_EQ(opened, 1) << r.screen;
        EXPECT_EQ(session().family.highest_number, 4);
        EXPECT_EQ(index_walk(NAME_KEY), FAMILY_NAME_WALK);
        add_card({"NEW,NELL"});
        // The next number follows the records found, not the count word. Had the count of 2 been
        // believed, the new card would have become 3 and overwritten the expansion record of
        // JONES.
        EXPECT_EQ(card_number(&session().family.desk[0]->card), 5);
        ASSERT_TRUE(status_ok(file_quietly()));
        close_pair();
        std::string now = tmp.read("FAM.CRD");
        // The compared stretch is the template and records 1 to 4, and ends at 3135, where the new
        // record 5 begins.
        EXPECT_EQ(now.substr(610, 5 * 505), good.substr(610, 5 * 505)); // cards 1..4 as they were
        EXPECT_EQ(word_in("FAM.CRD", 608), 5);
        // Filing must keep the file's own version, since it decides how the count word is read.
        EXPECT_EQ(word_in("FAM.CRD", CRD_VERSION_AT + 2), c.minor);
    }
}

TEST_F(PairFile, EnsureOpenOffersCreationOnlyForAMissingFile) {
    // A missing name: "File Error Initializing" (a key), then the question.
    snprintf(session().family.data_file_name, sizeof session().family.data_file_name, "NEWFAM");
    int result = -1;
    FlowResult r =
        run_flow([&] { result = data_file_ensure_open(session(), session().family.data_file_name); },
                 {KEY_ENTER, KEY_ENTER, KEY_ENTER, 'Y', KEY_ENTER, KEY_ENTER});
    ASSERT_EQ(result, 1) << r.screen;
    EXPECT_TRUE(session().family.pair_is_open);
    EXPECT_EQ(tmp.read("NEWFAM.CRD").size(), size_t(1115));
    close_pair();

    // A file of another kind under that name is refused, never re-created.
    tmp.write("ODD.CRD", std::string(600, 'x'));
    snprintf(session().family.data_file_name, sizeof session().family.data_file_name, "ODD");
    r = run_flow([&] { result = data_file_ensure_open(session(), session().family.data_file_name); },
                 {KEY_ENTER, KEY_ESC});
    EXPECT_EQ(result, 0) << r.screen;
    EXPECT_FALSE(session().family.pair_is_open);
    EXPECT_EQ(tmp.read("ODD.CRD"), std::string(600, 'x'));
}

} // namespace

namespace {

using CreateDialog = PairTest;

TEST_F(CreateDialog, PickerF2CreatesANewPairAndAnExistingOneOnlyOnYes) {
    // F2 in the picker, a new name, Return; the new file is empty (a key).
    session().family.data_file_name[0] = '\0';
    int result = -1;
    FlowResult r =
        run_flow([&] { result = data_file_ensure_open(session(), session().family.data_file_name); },
                 {KEY_F2, 'K', 'i', 'n', KEY_ENTER, KEY_ENTER});
    ASSERT_EQ(result, 1) << r.screen;
    EXPECT_STREQ(session().family.data_file_name, "Kin");
    EXPECT_EQ(tmp.read("Kin.CRD").size(), size_t(1115));
    add_card({"SMITH,JOHN"});
    ASSERT_TRUE(status_ok(file_quietly()));
    close_pair();
    const std::string with_card = tmp.read("Kin.CRD");
    // The cases below tell a kept file from a re-created one by its size alone, so the filed card
    // must have made it larger than an empty pair.
    ASSERT_GT(with_card.size(), size_t(1115));

    struct Case {
        const char* what;
        std::vector<int> keys;
        int result;
        size_t size; // of Kin.CRD afterwards
    };
    // The order matters: the last case replaces the pair with an empty one, and those before it
    // need the file with the card.
    const Case cases[] = {
        {"escape", {KEY_ESC}, 0, with_card.size()},
        {"empty name", {KEY_ENTER}, 0, with_card.size()},
        {"exists, no", {'K', 'i', 'n', KEY_ENTER, KEY_ENTER}, 0, with_card.size()},
        {"exists, yes", {'K', 'i', 'n', KEY_ENTER, 'Y', KEY_ENTER, KEY_ENTER}, 1, 1115},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char name[44] = "";
        r = run_flow([&] { result = create_file_dialog(session(), name); }, c.keys);
        EXPECT_EQ(result, c.result) << r.screen;
        // A key left over would mean that the dialog asked fewer questions than the case expects.
        EXPECT_EQ(r.keys_left, size_t(0)) << r.screen;
        EXPECT_EQ(tmp.read("Kin.CRD").size(), c.size);
        forget_pair();
    }
}

TEST_F(CreateDialog, CardFileFoundInAFallbackDirectoryBecomesTheDataDirectory) {
    create_pair("FAM");
    add_card({"SMITH,JOHN"});
    ASSERT_TRUE(status_ok(file_quietly()));
    close_pair();
    // The pair opened from the program: the configured directory follows.
    snprintf(session().configuration.data_directory, DIRECTORY_SIZE, "gone/");
    int opened = 0;
    char name[sizeof session().family.data_file_name] = "FAM";
    FlowResult r = run_flow([&] { opened = data_file_ensure_open(session(), name); }, {});
    ASSERT_EQ(opened, 1) << r.screen;
    EXPECT_STREQ(session().family.data_directory, "");
    EXPECT_STREQ(session().configuration.data_directory, "");
    // With one card the file ends at 610 + 2 * 505 = 1620, exactly where record 2 would start.
    uint8_t record[CARD_RECORD_SIZE];
    EXPECT_NE(card_record_read(session().family, 1, record), nullptr);
    EXPECT_EQ(card_record_read(session().family, 2, record), nullptr); // beyond the end of the file
}

} // namespace
