// Cards that outgrow their main record: expansion records added, written and
// read back byte for byte, links removed, and damaged expansion chains.
#include "cards/desk_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

#include <cstring>

using namespace kinfolio;

// The whole buffer of a card, for comparing.
static std::vector<uint8_t> bytes_of(const DeskEntry* entry) {
    return std::vector<uint8_t>(entry->card.bytes, entry->card.bytes + CARD_HEAD_SIZE + entry->card.capacity);
}

// Adds a child link the way the form does: the count first, then room at the
// new last link's offset.
static int add_child(DeskEntry* entry, uint16_t child) {
    CardRecord* card = &entry->card;
    card_set_child_count(card, card_child_count(card) + 1);
    int last = card_child_count(card) - 1;
    if (!card_area_resize(entry, child_link_offset(card, last), KIN_LINK_SIZE).is_ok()) {
        card_set_child_count(card, last);
        return 0;
    }
    KinLink link = {child, 0};
    return child_link_write(card, last, &link);
}

// Removes child link i: the bytes first, then the count.
static int remove_child(DeskEntry* entry, int i) {
    CardRecord* card = &entry->card;
    if (!card_area_resize(entry, child_link_offset(card, i), -KIN_LINK_SIZE).is_ok()) return 0;
    card_set_child_count(card, card_child_count(card) - 1);
    return 1;
}

TEST_F(DeskTest, AFullCardGrowsByOneExpansionAndKeepsIt) {
    make_cards({"Able,Ann", "Baker,Bob", "Cole,Cy"});
    DeskEntry* one = desk_take(session().family, 1);
    ASSERT_NE(one, nullptr);
    // Comments that fill the variable area to its last byte.
    int at = comments_offset(&one->card);
    ASSERT_TRUE(card_area_resize(one, at, MAIN_AREA_SIZE - 1 - at).is_ok());
    memset(one->card.bytes + CARD_HEAD_SIZE + at, 'c', size_t(MAIN_AREA_SIZE - 1 - at));
    ASSERT_EQ(card_area_used(&one->card), MAIN_AREA_SIZE - 1);
    ASSERT_EQ(add_child(one, 2), 1); // no room: an expansion record
    EXPECT_EQ(one->card.capacity, MAIN_AREA_SIZE + EXPANSION_AREA_SIZE);
    ASSERT_EQ(card_entry_expansion_count(one), 1);
    EXPECT_EQ(expansion_number(one->expansions), 4);
    EXPECT_EQ(card_next_expansion(&one->card), 4);
    EXPECT_EQ(one->expansions->head[CARD_FLAGS_AT] & FLAG_NOT_MAIN, FLAG_NOT_MAIN);
    EXPECT_TRUE(status_ok(check_card_layout(&one->card)));
    ASSERT_EQ(remove_child(one, 0), 1);
    EXPECT_EQ(one->card.capacity, MAIN_AREA_SIZE + EXPANSION_AREA_SIZE); // the capacity stays
    EXPECT_EQ(card_entry_expansion_count(one), 1);
    card_mark_changed(one);
    std::vector<uint8_t> before = bytes_of(one);
    run_ok([] { ASSERT_TRUE(status_ok(file_cards(session().family))); });
    desk_clear(session().family);

    DeskEntry* again = card_get(session().family, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(bytes_of(again), before);
    EXPECT_TRUE(status_ok(check_card_layout(&again->card)));
    CardSummary s;
    EXPECT_EQ(card_summary(session().family, 4, &s), -1); // the expansion record is not a card
}

TEST_F(DeskTest, ThreeExpansionsWrittenAndReadBackWhole) {
    make_cards({"Able,Ann", "Baker,Bob"});
    DeskEntry* one = desk_take(session().family, 1);
    ASSERT_NE(one, nullptr);
    // Links of every kind, then comments long enough for three expansions.
    card_set_spouse_count(&one->card, 1);
    ASSERT_TRUE(card_area_resize(one, spouse_link_offset(&one->card, 0), SPOUSE_LINK_SIZE).is_ok());
    SpouseLink spouse = {2, 0x12345678, "Leeds", 3};
    ASSERT_EQ(spouse_link_write(&one->card, 0, &spouse), 1);
    for (uint16_t child = 3; child < 8; child++) ASSERT_EQ(add_child(one, child), 1);
    int at = comments_offset(&one->card);
    int text = MAIN_AREA_SIZE + 3 * EXPANSION_AREA_SIZE - 1 - at;
    ASSERT_TRUE(card_area_resize(one, at, text).is_ok());
    for (int i = 0; i < text; i++) one->card.bytes[CARD_HEAD_SIZE + at + i] = uint8_t('a' + i % 26);
    EXPECT_EQ(one->card.capacity, 1814);
    ASSERT_EQ(card_entry_expansion_count(one), 3);
    ASSERT_TRUE(status_ok(check_card_layout(&one->card)));
    card_mark_changed(one);
    std::vector<uint8_t> before = bytes_of(one);
    run_ok([] { ASSERT_TRUE(status_ok(file_cards(session().family))); });

    // The records as the file holds them: main 1 -> 3 -> 4 -> 5.
    uint8_t record[CARD_RECORD_SIZE];
    get_record(1, record);
    EXPECT_EQ(card_le16(record + 2), 3);
    const int chain[3][2] = {{3, 4}, {4, 5}, {5, 0}};
    for (int k = 0; k < 3; k++) {
        get_record(chain[k][0], record);
        EXPECT_EQ(card_le16(record), chain[k][0]);
        EXPECT_EQ(card_le16(record + 2), chain[k][1]);
        EXPECT_EQ(record_kind(record), RECORD_EXPANSION);
        EXPECT_EQ(memcmp(record + EXPANSION_HEAD_SIZE,
                         before.data() + CARD_RECORD_SIZE + k * EXPANSION_AREA_SIZE, EXPANSION_AREA_SIZE),
                  0);
    }
    desk_clear(session().family);
    DeskEntry* again = card_get(session().family, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->card.capacity, 1814);
    EXPECT_EQ(bytes_of(again), before);

    // Links removed: the capacity and the records stay, the rest moves down.
    DeskEntry* taken = desk_take(session().family, 1);
    ASSERT_EQ(remove_child(taken, 0), 1);
    ASSERT_TRUE(card_area_resize(taken, spouse_link_offset(&taken->card, 0), -SPOUSE_LINK_SIZE).is_ok());
    card_set_spouse_count(&taken->card, 0);
    ASSERT_TRUE(status_ok(check_card_layout(&taken->card)));
    KinLink first;
    ASSERT_EQ(child_link_read(&taken->card, 0, &first), 1);
    EXPECT_EQ(first.number, 4);
    card_mark_changed(taken);
    before = bytes_of(taken);
    run_ok([] { (void)file_cards(session().family); });
    desk_clear(session().family);
    again = card_get(session().family, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(bytes_of(again), before);
    EXPECT_EQ(card_entry_expansion_count(again), 3);
}

TEST_F(DeskTest, GrowthWithoutANumberLeavesTheCardAsItWas) {
    make_cards({"Able,Ann"});
    DeskEntry* one = desk_take(session().family, 1);
    int at = comments_offset(&one->card);
    ASSERT_TRUE(card_area_resize(one, at, MAIN_AREA_SIZE - 1 - at).is_ok());
    memset(one->card.bytes + CARD_HEAD_SIZE + at, 'c', size_t(MAIN_AREA_SIZE - 1 - at));
    std::vector<uint8_t> before = bytes_of(one);
    session().family.highest_number = CARD_LIMIT; // every number in use
    Status added;
    run_ok([&] { added = card_area_resize(one, child_link_offset(&one->card, 0), 3); },
           {KEY_ENTER, KEY_ENTER}); // "FILE IS FULL", then No (the default) to the enlargement
    EXPECT_EQ(added.code(), FAILED_TOLD);
    EXPECT_EQ(bytes_of(one), before);
    EXPECT_EQ(one->expansions, nullptr);
    session().family.highest_number = 1;
    // Memory that cannot be had: the same.
    mem_set_budget(200);
    // "Need more memory ...", "Saving changed cards ...", "Can't expand card Out of Memory ".
    run_ok([&] { added = card_area_resize(one, at, 3); }, {KEY_ENTER, KEY_ENTER, KEY_ENTER});
    EXPECT_EQ(added.code(), FAILED_TOLD);
    EXPECT_EQ(bytes_of(one), before);
}

TEST_F(DeskTest, OffsetsOutsideTheBytesInUseAreRefusedUntold) {
    make_cards({"Able,Ann"});
    DeskEntry* one = desk_take(session().family, 1);
    ASSERT_NE(one, nullptr);
    const int used = card_area_used(&one->card);
    const std::vector<uint8_t> before = bytes_of(one);
    const struct {
        int at, delta;
    } cases[] = {{-1, 3}, {used + 1, 3}, {-1, -1}, {used - 2, -3}, {0, -(used + 1)}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.at) + " " + std::to_string(k.delta));
        Status resized;
        run_ok([&] { resized = card_area_resize(one, k.at, k.delta); }); // no box waits
        EXPECT_EQ(resized.code(), NOT_DONE);
        EXPECT_FALSE(resized.message().empty());
        EXPECT_EQ(bytes_of(one), before);
    }
    // The edges themselves are in use: nothing to do, an insertion at the end.
    EXPECT_TRUE(status_ok(card_area_resize(one, used, 0)));
    EXPECT_TRUE(status_ok(card_area_resize(one, used, 2)));
    EXPECT_EQ(card_area_used(&one->card), used); // zero bytes after the comments
}

TEST_F(DeskTest, DamagedExpansionChainsAreRefused) {
    make_cards({"Able,Ann", "Baker,Bob", "Cole,Cy", "Dunn,Di"});
    // Card 1 gets expansion record 5; its chain is then damaged in each way.
    DeskEntry* one = desk_take(session().family, 1);
    int at = comments_offset(&one->card);
    ASSERT_TRUE(card_area_resize(one, at, 400).is_ok());
    memset(one->card.bytes + CARD_HEAD_SIZE + at, 'c', 400);
    card_mark_changed(one);
    run_ok([] { (void)file_cards(session().family); });
    desk_clear(session().family);
    uint8_t good[CARD_RECORD_SIZE];
    get_record(5, good);
    uint8_t deleted[CARD_RECORD_SIZE];
    get_record(4, deleted);
    deleted[CARD_FLAGS_AT] = FLAG_NOT_MAIN | FLAG_DELETED;
    put_record(4, deleted);

    const struct {
        const char* what;
        int next; // next_expansion of record 5
        const char* message;
    } cases[] = {
        {"runs back to itself", 5, "expansion chain runs back to card # 5"},
        {"runs back to the main card", 1, "expansion chain runs back to card # 1"},
        {"leads to a main card", 2, "Card # 2 is not an expansion card"},
        {"leads to a deleted record", 4, "Card # 4 is not an expansion card"},
        {"leads beyond the file", 40, "Card # 40 does not exist"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        uint8_t record[CARD_RECORD_SIZE];
        memcpy(record, good, sizeof record);
        card_put_le16(record + 2, uint16_t(k.next));
        put_record(5, record);
        EXPECT_EXIT(card_get(session().family, 1), ::testing::ExitedWithCode(99), k.message);
        size_t before = mem_available();
        DeskEntry sentinel;
        DeskEntry* got = &sentinel;
        run_ok([&] { got = card_get(session().family, 1); }, {KEY_ENTER});
        EXPECT_EQ(got, nullptr);
        EXPECT_EQ(mem_available(), before);
        EXPECT_EQ(session().family.desk_count + session().family.cache_count, 0);
        EXPECT_NE(card_get(session().family, 3), nullptr); // the other cards work
        desk_clear(session().family);
    }
}

TEST_F(DeskTest, ARecordBeyondTheFileEndIsTold) {
    make_cards({"Able,Ann", "Baker,Bob"});
    session().family.highest_number = 5; // the header claims more records than the file holds
    EXPECT_EXIT(card_get(session().family, 4), ::testing::ExitedWithCode(99),
                "Card # 4 lies beyond the end of the file");
    DeskEntry sentinel;
    DeskEntry* got = &sentinel;
    run_ok([&] { got = card_get(session().family, 4); }, {KEY_ENTER});
    EXPECT_EQ(got, nullptr);
    EXPECT_NE(card_get(session().family, 2), nullptr);
}

TEST_F(DeskTest, ADamagedCardIsShownButNeverWrittenBack) {
    make_cards({"Able,Ann", "Baker,Bob"});
    uint8_t record[CARD_RECORD_SIZE];
    get_record(2, record);
    record[CARD_CHILD_COUNT_AT] = 200; // links far beyond the card
    memset(record + 33, 'x', 25);      // a city without its zero
    put_record(2, record);
    EXPECT_EXIT(card_get(session().family, 2), ::testing::ExitedWithCode(99), "Card # 2 is damaged");
    DeskEntry* two = nullptr;
    run_ok([&] { two = desk_take(session().family, 2); }, {KEY_ENTER});
    ASSERT_NE(two, nullptr);
    EXPECT_STREQ(card_name(&two->card, 0), "Baker,Bob");
    card_set_sex(&two->card, SEX_MALE);
    EXPECT_EXIT(card_mark_changed(two), ::testing::ExitedWithCode(99),
                "Card # 2 is damaged and cannot be changed");
    run_ok([&] { card_mark_changed(two); }, {KEY_ENTER});
    EXPECT_EQ(two->status, CARD_UNCHANGED);
    run_ok([] { (void)file_cards(session().family); });
    uint8_t after[CARD_RECORD_SIZE];
    get_record(2, after);
    EXPECT_EQ(memcmp(after, record, sizeof record), 0);
}

TEST_F(DeskTest, MemoryPressureReleasesInItsOrder) {
    make_cards({"Able,Ann", "Baker,Bob", "Cole,Cy", "Dunn,Di", "Eyre,Ed", "Fox,Fay"});
    mem_set_budget(100000);
    DeskEntry* d[5];
    for (int i = 0; i < 4; i++) d[i] = desk_take(session().family, i + 1); // slots 0..3: cards 1..4
    ASSERT_TRUE(card_load(session().family, 0, &d[4]).is_ok());            // card 7, New, slot 4
    ASSERT_NE(d[4], nullptr);
    session().family.desk[session().family.desk_count++] = d[4];
    card_pin(d[1]);                                // card 2 pinned
    card_set_birth_date(&d[2]->card, 1777u << 20); // card 3 Changed
    card_mark_changed(d[2]);
    ASSERT_NE(card_get(session().family, 6), nullptr); // card 6 in the cache
    void* filler = mem_alloc(mem_available()); // the budget spent
    ASSERT_NE(filler, nullptr);
    size_t card_size = sizeof(DeskEntry) + CARD_RECORD_SIZE;

    // One cache card and one unchanged desk card (the last one: card 4).
    void* block = nullptr;
    run_ok([&] { block = card_memory_alloc(session().family, "Test", 2, card_size - 20); }, {KEY_ENTER});
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(block)[0], 0);
    EXPECT_EQ(session().family.cache_count, 0);
    EXPECT_EQ(session().family.desk_count, 4);
    EXPECT_EQ(desk_find(session().family, 4), nullptr);
    EXPECT_EQ(session().family.desk[3], d[4]); // the last entry moved into the freed slot

    // More than the unchanged cards give: the changes are filed quietly (no
    // key waits beyond the three messages), the saved cards go, the pinned
    // card and slot 0 stay, and the caller is told.
    session().family.filing_quietly = false;
    void* more = &block;
    run_ok([&] { more = card_memory_alloc(session().family, "Test", 1, 4 * card_size); },
           {KEY_ENTER, KEY_ENTER, KEY_ENTER});
    EXPECT_EQ(more, nullptr);
    ASSERT_EQ(session().family.desk_count, 2);
    EXPECT_EQ(session().family.desk[0], d[0]);
    EXPECT_EQ(session().family.desk[1], d[1]);
    uint8_t record[CARD_RECORD_SIZE];
    get_record(3, record);
    EXPECT_EQ(card_le32(record + CARD_BIRTH_DATE_AT), 1777u << 20);
    get_record(7, record);
    EXPECT_EQ(card_le16(record), 7);
    EXPECT_FALSE(session().family.filing_quietly); // put back after the quiet filing
    EXPECT_TRUE(status_ok(check_desk(session().family)));
    card_memory_free(block);
    mem_free(filler);
}

TEST_F(DeskTest, ACardGrowingUnderMemoryPressureIsNotReleased) {
    make_cards({"Able,Ann", "Baker,Bob", "Cole,Cy", "Dunn,Di"});
    mem_set_budget(100000);
    for (int i = 1; i <= 4; i++) ASSERT_NE(desk_take(session().family, i), nullptr);
    DeskEntry* four = session().family.desk[3]; // the first card the policy would give up
    int at = comments_offset(&four->card);
    ASSERT_TRUE(card_area_resize(four, at, MAIN_AREA_SIZE - 1 - at).is_ok());
    memset(four->card.bytes + CARD_HEAD_SIZE + at, 'c', size_t(MAIN_AREA_SIZE - 1 - at));
    card_mark_changed(four);
    run_ok([] { (void)file_cards(session().family); });
    EXPECT_EQ(four->status, CARD_SAVED);
    // Room for the new expansion's node, none for its larger buffer.
    void* filler = mem_alloc(mem_available() - sizeof(ExpansionNode));
    int added = 0;
    run_ok([&] { added = add_child(four, 1); }, {KEY_ENTER}); // "Need more memory ..."
    EXPECT_EQ(added, 1);
    EXPECT_EQ(desk_find(session().family, 4), four);
    EXPECT_EQ(four->card.capacity, MAIN_AREA_SIZE + EXPANSION_AREA_SIZE);
    EXPECT_EQ(session().family.desk_count, 2); // cards 3 and 2 gave way
    EXPECT_EQ(session().family.desk[0], desk_find(session().family, 1));
    mem_free(filler);
}
