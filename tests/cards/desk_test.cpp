// The desk and the cache over a real card file: fetching, taking, marking,
// putting away, the limits of both sets, and damaged records.
#include "cards/desk_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

#include <cstring>

using namespace kinfolio;

TEST_F(DeskTest, LookingCachesAndChangingMovesToTheDesk) {
    make_cards({"Able,Ann", "Baker,Bob", "Cole,Cy"});
    DeskEntry* two = card_get(session().family, 2);
    ASSERT_NE(two, nullptr);
    // A card that was only looked at stays in the cache with this status; it gets a desk status
    // when it is taken.
    EXPECT_EQ(two->status, CARD_IN_FILE);
    EXPECT_STREQ(card_name(&two->card, 0), "Baker,Bob");
    EXPECT_EQ(card_get(session().family, 2), two);
    // The newest fetch goes to slot 0, so the cache is ordered from the most to the least recently
    // used.
    DeskEntry* one = card_get(session().family, 1);
    ASSERT_EQ(session().family.cache_count, 2);
    EXPECT_EQ(session().family.cache[0], one);
    EXPECT_EQ(card_get(session().family, 2), two); // the cache hit moves to the front
    EXPECT_EQ(session().family.cache[0], two);

    // Taking moves the entry itself and makes no copy: the pointer stays valid, the desk gains one
    // and the cache drops from two to one.
    EXPECT_EQ(desk_take(session().family, 2), two);
    EXPECT_EQ(two->status, CARD_UNCHANGED);
    EXPECT_EQ(session().family.desk_count, 1);
    EXPECT_EQ(session().family.cache_count, 1);
    EXPECT_EQ(card_get(session().family, 2), two); // the desk is looked at first
    EXPECT_EQ(desk_index_of(session().family, 2), 0);
    EXPECT_EQ(cache_find(session().family, 2), nullptr);

    card_mark_changed(two);
    EXPECT_EQ(two->status, CARD_CHANGED);
    // Marking a cached card has to move it, because filing works on the desk and a change left in
    // the cache could be dropped with its entry.
    card_mark_changed(one); // from the cache onto the desk
    EXPECT_EQ(desk_find(session().family, 1), one);
    EXPECT_EQ(one->status, CARD_CHANGED);
    // A card taken from the file does not pass through the cache on its way, so the cache count
    // stays 0.
    DeskEntry* three = desk_take(session().family, 3); // straight from the file
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->status, CARD_UNCHANGED);
    EXPECT_EQ(session().family.cache_count, 0);
    EXPECT_TRUE(status_ok(check_desk(session().family)));

    // An empty key list means that filing must finish without a single message box.
    run_ok([] { ASSERT_TRUE(status_ok(file_cards(session().family))); });
    EXPECT_EQ(one->status, CARD_SAVED);
    EXPECT_EQ(three->status, CARD_UNCHANGED);
    // A saved card is not final: a further change makes it due for filing again.
    card_mark_changed(one);
    EXPECT_EQ(one->status, CARD_CHANGED);
}

TEST_F(DeskTest, NewCardsStayNewAndTakeFreshNumbers) {
    make_cards({"Able,Ann"});
    DeskEntry* fresh = nullptr;
    // Number 0 asks card_load for a new card, which gets the number after the highest in the file,
    // here 2.
    ASSERT_TRUE(card_load(session().family, 0, &fresh).is_ok());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(card_number(&fresh->card), 2);
    EXPECT_EQ(fresh->status, CARD_NEW);
    card_mark_changed(fresh); // held by its creator: nothing moves
    EXPECT_EQ(fresh->status, CARD_NEW);
    EXPECT_EQ(session().family.desk_count, 0);
    // A new entry belongs to its creator until it is put on the desk by hand like this.
    session().family.desk[session().family.desk_count++] = fresh;
    // Even on the desk the mark does not turn NEW into CHANGED, so the card is still known as one
    // without a record.
    card_mark_changed(fresh);
    EXPECT_EQ(fresh->status, CARD_NEW);
    // Only card_load treats 0 as a request for a new card; desk_take gives nothing for it.
    EXPECT_EQ(desk_take(session().family, 0), nullptr);
}

TEST_F(DeskTest, RecordsThatAreNotCardsAreRefused) {
    make_cards({"Able,Ann", "Baker,Bob", "Cole,Cy"});
    uint8_t record[CARD_RECORD_SIZE];
    get_record(2, record);
    // Plain assignment replaces the whole flags byte, sex included, and leaves the other bytes of
    // the record as filed.
    record[CARD_FLAGS_AT] = FLAG_NOT_MAIN; // an expansion record
    put_record(2, record);
    get_record(3, record);
    record[CARD_FLAGS_AT] = FLAG_NOT_MAIN | FLAG_DELETED;
    put_record(3, record);

    // The result depends on what the caller expected as well as on the record: deleted record 3
    // gives 0 when a main card is wanted but -1 when an expansion is wanted. Numbers without a
    // record give -1.
    const struct {
        int number;
        bool main_expected;
        const char* message;
        int result;
    } cases[] = {
        {4, true, "Card # 4 does not exist", -1},
        {0, true, "Card # 0 does not exist", -1},
        {2, true, "Card # 2 is an expansion card", 0},
        {3, true, "Card # 3 is an expansion card", 0},
        {1, false, "Card # 1 is not an expansion card", 1},
        {3, false, "Card # 3 is not an expansion card", -1},
    };
    // One entry serves all reads of the table and stays owned by the test, whatever card_read
    // returns.
    DeskEntry* entry = card_entry_new(session().family);
    ASSERT_NE(entry, nullptr);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        // Each case runs twice: first it is cut off at the message box to see the text, then Enter
        // answers the box so that the call can return its result.
        EXPECT_TRUE(
            shows(screen_at_wait([&] { card_read(session().family, k.number, entry, k.main_expected); }),
                  k.message));
        // No row expects 99, so a result that was never assigned would show.
        int result = 99;
        run_ok([&] { result = card_read(session().family, k.number, entry, k.main_expected); }, {KEY_ENTER});
        EXPECT_EQ(result, k.result);
    }
    card_entry_free(entry);

    // As cards: refused, nothing kept, the good cards still there.
    size_t before = mem_available();
    // Only its address is used: got starts out non-null, so the null seen after card_get must come
    // from the call.
    DeskEntry sentinel;
    for (int number : {2, 3, 4}) {
        DeskEntry* got = &sentinel;
        run_ok([&] { got = card_get(session().family, number); }, {KEY_ENTER});
        EXPECT_EQ(got, nullptr) << number;
        run_ok([&] { got = desk_take(session().family, number); }, {KEY_ENTER});
        EXPECT_EQ(got, nullptr) << number;
    }
    // Six refused fetches must have given back whatever memory they took.
    EXPECT_EQ(mem_available(), before);
    EXPECT_EQ(session().family.desk_count + session().family.cache_count, 0);
    EXPECT_NE(card_get(session().family, 1), nullptr);
    // With no key waiting the program ends at the first message box with code 99. The second run
    // answers that box with Enter and so reaches the next one, with its own text.
    EXPECT_EXIT(card_lookup(session().family, 9), ::testing::ExitedWithCode(99), "Card # 9 does not exist");
    EXPECT_EXIT(
        {
            vconsole_push_keys({KEY_ENTER});
            card_lookup(session().family, 9);
        },
        ::testing::ExitedWithCode(99), "No match found for card # 9");
}

TEST_F(DeskTest, StoredNumberMismatchIsRepaired) {
    make_cards({"Able,Ann", "Baker,Bob"});
    uint8_t record[CARD_RECORD_SIZE];
    get_record(2, record);
    // The card number is the first word of the record, so record 2 now claims to be card 9.
    card_put_le16(record, 9);
    put_record(2, record);
    // The entry is allocated before the flow starts, because a flow cut off at its message box
    // must not hold memory of its own.
    DeskEntry* probe = card_entry_new(session().family);
    EXPECT_TRUE(shows(screen_at_wait([&] { card_read(session().family, 2, probe, true); }),
                      "Card number mismatch - repairing"));
    card_entry_free(probe);

    DeskEntry* two = nullptr;
    run_ok([&] { two = desk_take(session().family, 2); }, {KEY_ENTER});
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(card_number(&two->card), 2);
    EXPECT_STREQ(card_name(&two->card, 0), "Baker,Bob");
    // Marking the card makes file_cards write it, which carries the corrected number from memory
    // into the file.
    card_mark_changed(two);
    run_ok([] { (void)file_cards(session().family); });
    get_record(2, record);
    EXPECT_EQ(card_le16(record), 2); // corrected in the file
}

TEST_F(DeskTest, TheHundredAndFirstCardForTheDesk) {
    std::vector<std::string> names;
    for (int i = 1; i <= 101; i++) names.push_back("Card,No " + std::to_string(i));
    // The helper files and clears the desk whenever it reaches its limit, so more cards can be
    // made than the desk holds.
    make_cards(names);
    for (int i = 1; i <= 100; i++) ASSERT_NE(desk_take(session().family, i), nullptr) << i;
    ASSERT_EQ(session().family.desk_count, 100);
    EXPECT_TRUE(shows(screen_at_wait([] { desk_take(session().family, 101); }),
                      "DESK FULL - 100 Cards on Desk. Please put some away."));
    // Preset to a real entry, so that the null below can only come from the refused call.
    DeskEntry* got = session().family.desk[0];
    run_ok([&] { got = desk_take(session().family, 101); }, {KEY_ENTER});
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(session().family.desk_count, 100);
    // The refused card must not be left behind in the cache either.
    EXPECT_EQ(session().family.cache_count, 0);
    // A card in the cache is not taken either, and stays where it was.
    ASSERT_NE(card_get(session().family, 101), nullptr);
    run_ok([&] { got = desk_take(session().family, 101); }, {KEY_ENTER});
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(session().family.cache_count, 1);
    EXPECT_TRUE(status_ok(check_desk(session().family)));
}

TEST_F(DeskTest, AFullCacheGivesUpItsLeastRecentlyUsedUnpinnedCard) {
    std::vector<std::string> names;
    // 100 cards fill the cache, card 101 forces one out and card 102 is the fetch that must fail.
    for (int i = 1; i <= 102; i++) names.push_back("Card,No " + std::to_string(i));
    make_cards(names);
    for (int i = 1; i <= 100; i++) ASSERT_NE(card_get(session().family, i), nullptr) << i;
    ASSERT_EQ(session().family.cache_count, 100);
    // Fetched in the order 1 to 100, each card pushed the earlier ones back, so card 1 ended in
    // the last slot.
    EXPECT_EQ(card_number(&session().family.cache[99]->card), 1);
    card_pin(session().family.cache[99]); // card 1, the least recently used
    // Card 1 is next to go but pinned, so the search moves on to card 2 in slot 98. The count
    // stays 100 and card 101 takes slot 0.
    ASSERT_NE(card_get(session().family, 101), nullptr);
    EXPECT_EQ(session().family.cache_count, 100);
    EXPECT_EQ(card_number(&session().family.cache[0]->card), 101);
    EXPECT_NE(cache_find(session().family, 1), nullptr);
    EXPECT_EQ(cache_find(session().family, 2), nullptr);

    // Slots 1..99 all pinned: the fetch fails and slot 0 stays.
    for (int i = 1; i < CACHE_LIMIT; i++)
        if (session().family.cache[i]->pin_count == 0) card_pin(session().family.cache[i]);
    size_t before = mem_available();
    EXPECT_EQ(card_get(session().family, 102), nullptr);
    // The failed fetch keeps no memory for card 102.
    EXPECT_EQ(mem_available(), before);
    EXPECT_EQ(session().family.cache_count, 100);
    EXPECT_NE(cache_find(session().family, 101), nullptr);
    // Slot 1 was pinned once by the loop above, so the first call brings it to 0 and the second
    // must not take it below.
    card_unpin(session().family.cache[1]);
    card_unpin(session().family.cache[1]);
    EXPECT_EQ(session().family.cache[1]->pin_count, 0); // stops at 0
    EXPECT_TRUE(status_ok(check_desk(session().family)));
}

TEST_F(DeskTest, SummariesFromMemoryAndFromTheFile) {
    make_cards({"Able,Ann", "Baker,Bob", "Cole,Cy"});
    uint8_t record[CARD_RECORD_SIZE];
    // Record 3 becomes a deleted record, which still lies within the file's numbers but is no
    // card.
    get_record(3, record);
    record[CARD_FLAGS_AT] = FLAG_NOT_MAIN | FLAG_DELETED;
    put_record(3, record);
    DeskEntry* two = desk_take(session().family, 2);
    ASSERT_NE(two, nullptr);
    card_set_birth_date(&two->card, 1850u << 20);
    card_mark_changed(two);

    CardSummary s;
    // 0 is returned for numbers that name no record, below the first card or above the last, and
    // -1 for a record that is not a main card. Neither case opens a message box, and the -1 case
    // clears the summary's number.
    EXPECT_EQ(card_summary(session().family, 0, &s), 0);
    EXPECT_EQ(card_summary(session().family, 4, &s), 0);
    EXPECT_EQ(card_summary(session().family, 3, &s), -1);
    EXPECT_EQ(s.number, 0);
    EXPECT_EQ(session().family.cache_count, 0); // not loaded
    // A card that is not in memory is fetched through the cache and stays there.
    ASSERT_EQ(card_summary(session().family, 1, &s), 1);
    EXPECT_STREQ(s.name, "Able,Ann");
    EXPECT_EQ(s.status, CARD_IN_FILE);
    EXPECT_NE(cache_find(session().family, 1), nullptr);
    ASSERT_EQ(card_summary(session().family, 2, &s), 1);
    // Card 2's new birth date has not been filed yet, so status and year can only come from the
    // entry on the desk.
    EXPECT_EQ(s.status, CARD_CHANGED);
    EXPECT_EQ(s.birth_year, 1850);
    EXPECT_STREQ(CARD_STATUS_NAMES[s.status], "Changed");
    // Entry 0 is a separate text in capitals, so CARD_IN_FILE is not 0 and the two must not be
    // interchanged.
    EXPECT_STREQ(CARD_STATUS_NAMES[0], "IN FILE");
    EXPECT_STREQ(CARD_STATUS_NAMES[CARD_IN_FILE], "In File");
}

TEST_F(DeskTest, PuttingAwayFilesChangesFirst) {
    make_cards({"Able,Ann", "Baker,Bob", "Cole,Cy"});
    // Taken in this order, the cards lie in desk slots 0, 1 and 2.
    DeskEntry* one = desk_take(session().family, 1);
    DeskEntry* two = desk_take(session().family, 2);
    desk_take(session().family, 3);
    card_set_text(&two->card, CARD_CITY, "York");
    card_mark_changed(two);
    // Putting the card away gives up its entry, so current_card must be cleared or it would point
    // at an entry no longer on the desk.
    session().family.current_card = two;
    run_ok([] { desk_put_away(session().family, 2); });
    EXPECT_EQ(desk_find(session().family, 2), nullptr);
    EXPECT_EQ(session().family.current_card, nullptr);
    EXPECT_EQ(session().family.desk_count, 2);
    EXPECT_EQ(card_number(&session().family.desk[1]->card), 3); // the last entry filled the gap
    uint8_t record[CARD_RECORD_SIZE];
    get_record(2, record);
    // The city starts at byte 33 of the record; finding it there shows that the change was written
    // before the card left.
    EXPECT_STREQ(reinterpret_cast<char*>(record + 33), "York");

    // A filing that fails keeps the card and its change.
    card_set_text(&one->card, CARD_CITY, "Hull");
    card_mark_changed(one);
    fs_inject_fault(FS_OP_WRITE, 1, 0, true);
    vconsole_clear_keys();
    // Five Enters are supplied because the number of boxes a failed filing shows is not part of
    // this test; run_ok would demand an exact count.
    run_flow([] { desk_put_away(session().family, 1); }, std::vector<int>(5, KEY_ENTER));
    EXPECT_EQ(desk_find(session().family, 1), one);
    EXPECT_EQ(one->status, CARD_CHANGED);
    // Cleared before the card file is used again, since card 1 is still changed and closing the
    // pair will file it.
    fs_clear_faults();
    DeskEntry* got = card_get(session().family, 2); // read again from the file
    ASSERT_NE(got, nullptr);
    char city[30];
    card_text(&got->card, CARD_CITY, city, sizeof city);
    EXPECT_STREQ(city, "York");
    // For a card that was only looked at, release takes it out of the cache at once.
    desk_release(got);
    EXPECT_EQ(session().family.cache_count, 0);
}

TEST_F(DeskTest, ClosingThePairFilesAndClearsEverything) {
    make_cards({"Able,Ann"});
    DeskEntry* one = desk_take(session().family, 1);
    card_set_sex(&one->card, SEX_FEMALE);
    card_mark_changed(one);
    // Card 1 is already on the desk, so this returns that entry and adds nothing to the cache.
    card_get(session().family, 1);
    // Read before closing, because filing the changed card raises the stamp by one.
    uint32_t stamp = session().family.update_stamp;
    run_ok([] { close_data_file_pair(session().family); });
    EXPECT_FALSE(session().family.pair_is_open);
    EXPECT_EQ(session().family.update_stamp, stamp + 1);
    EXPECT_EQ(session().family.desk_count + session().family.cache_count, 0);
    EXPECT_STREQ(session().family.data_file_name, "");
    std::string file = tmp.read("FAM.CRD");
    // Records start at byte 610 and take 505 bytes each, a head of 185 and an area of 320.
    // Counting from record 0, card 1 ends at 610 + 2 * 505 = 1620.
    ASSERT_GE(file.size(), 610u + 2 * 505);
    EXPECT_EQ(uint8_t(file[15]), stamp + 1);
    EXPECT_EQ(uint8_t(file[608]), 1);                    // highest_number
    // The flags are byte 4 of the record, here at 610 + 505 + 4 = 1119, and hold the sex with no
    // other bit set.
    EXPECT_EQ(uint8_t(file[610 + 505 + 4]), SEX_FEMALE); // record 1's flags
    close_data_file_pair(session().family);              // nothing open: nothing happens
}

TEST_F(DeskTest, AnEmptyFileIsTold) {
    EXPECT_TRUE(shows(screen_at_wait([] { file_is_empty_notice(session().family); }), "File is Empty."));
    bool empty = false;
    run_ok([&] { empty = file_is_empty_notice(session().family); }, {KEY_ENTER});
    EXPECT_TRUE(empty);
    make_cards({"Able,Ann"});
    // With a card in the file the function returns false and shows no box, hence no key.
    run_ok([&] { empty = file_is_empty_notice(session().family); });
    EXPECT_FALSE(empty);
}

TEST_F(DeskTest, PeekShowsTheCardAndPutsTheCurrentCardBack) {
    make_cards({"Able,Ann", "Baker,Bob"});
    EXPECT_TRUE(shows(screen_at_wait([] { peek_card(session(), 0); }), "Peek at Card, No member selected"));
    // The single Enter answers the first message box, so the program ends at the second, which
    // carries peek's own text.
    EXPECT_EXIT(
        {
            vconsole_push_keys({KEY_ENTER});
            peek_card(session(), 7);
        },
        ::testing::ExitedWithCode(99), "Card # 7 not found");

    DeskEntry* one = desk_take(session().family, 1);
    session().family.current_card = one;
    // The flow is cut off while the peek window is open, so its own cleanup never runs. The lines
    // after it close the windows, restore the current card and drop the pin on card 2 by hand.
    std::string screen = screen_at_wait([] { peek_card(session(), 2); });
    while (window_top > 0) close_window();
    EXPECT_TRUE(shows(screen, "PEEK at Card: Baker,Bob")) << screen;
    EXPECT_TRUE(shows(screen, "Press any key")) << screen;
    session().family.current_card = one;
    cache_find(session().family, 2)->pin_count = 0;

    uint8_t top = window_top;
    // This time Enter lets the peek finish, and the current card, the window depth and the pin
    // count must all be as before.
    run_ok([] { peek_card(session(), 2); }, {KEY_ENTER});
    EXPECT_EQ(session().family.current_card, one);
    EXPECT_EQ(window_top, top);
    EXPECT_EQ(cache_find(session().family, 2)->pin_count, 0);
}
