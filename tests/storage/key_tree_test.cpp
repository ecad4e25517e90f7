// The B-tree of the key file: splits, borrowing, merging, the tree losing a
// level, walks that keep to their key, letter case and duplicates.

#include "storage_fixture.h"

#include <algorithm>

using namespace kinfolio;

namespace {

std::vector<std::string> values_of(const std::vector<Walked>& walked) {
    std::vector<std::string> out;
    for (const Walked& w : walked) out.push_back(w.value);
    return out;
}

class KeyTreeTest : public StorageTest {};

TEST_F(KeyTreeTest, TheTwentyFourthEntrySplitsTheRootTwelvePlusOnePlusEleven) {
    insert_sequence(23);
    NodeShape root = node_at(1);
    EXPECT_EQ(root.count, 23);
    EXPECT_EQ(root.children[0], NO_PAGE);
    EXPECT_EQ(ix.page_zero[0].next_page, 2);

    ASSERT_EQ(key_insert(ix, 0, seq_name(23).c_str(), 23), 0);
    root = node_at(1);
    ASSERT_EQ(root.count, 1);
    EXPECT_EQ(root.values[0], "N12");
    NodeShape left = node_at(root.children[0]);
    NodeShape right = node_at(root.children[1]);
    EXPECT_EQ(left.values, seq_names(0, 11));
    EXPECT_EQ(right.values, seq_names(13, 23));
    EXPECT_EQ(left.children, std::vector<int32_t>(13, NO_PAGE));
    EXPECT_EQ(ix.page_zero[0].next_page, 4);
    EXPECT_TRUE(tree_sound());

    // The same shape reaches the disk, with the root still at page 1.
    ASSERT_EQ(reopen(), 0);
    EXPECT_EQ(node_at(1).values, std::vector<std::string>{"N12"});
    EXPECT_EQ(key_bytes().size(), 4u * PAGE_SIZE);
}

TEST_F(KeyTreeTest, ElevenNextToTwelveBorrowsAndElevenNextToElevenMergesIntoTheRoot) {
    insert_sequence(24);
    // Right node 11 -> 10, its sibling has 12: one entry moves through the root.
    ASSERT_EQ(key_delete(ix, 0, "N20", 20), 0);
    NodeShape root = node_at(1);
    ASSERT_EQ(root.count, 1);
    EXPECT_EQ(root.values[0], "N11");
    EXPECT_EQ(node_at(root.children[0]).values, seq_names(0, 10));
    std::vector<std::string> right = seq_names(12, 23);
    right.erase(std::find(right.begin(), right.end(), "N20"));
    EXPECT_EQ(node_at(root.children[1]).values, right);
    EXPECT_TRUE(tree_sound());

    // Now 11 and 11: the next delete merges both halves with the separator
    // back into the root, which becomes a leaf again.
    int32_t left_page = root.children[0], right_page = root.children[1];
    ASSERT_EQ(key_delete(ix, 0, "N21", 21), 0);
    root = node_at(1);
    EXPECT_EQ(root.count, 22);
    EXPECT_EQ(root.children, std::vector<int32_t>(23, NO_PAGE));
    std::vector<std::string> all = seq_names(0, 23);
    all.erase(std::find(all.begin(), all.end(), "N20"));
    all.erase(std::find(all.begin(), all.end(), "N21"));
    EXPECT_EQ(root.values, all);
    // Both child pages are on the delete chain and come back on the next split.
    EXPECT_TRUE(ix.page_zero[0].delete_chain == left_page || ix.page_zero[0].delete_chain == right_page);
    EXPECT_TRUE(tree_sound());
    ASSERT_EQ(key_insert(ix, 0, "N20", 20), 0);
    ASSERT_EQ(key_insert(ix, 0, "N21", 21), 0);
    EXPECT_EQ(ix.page_zero[0].next_page, 4);
    EXPECT_EQ(ix.page_zero[0].delete_chain, NO_PAGE);
    EXPECT_EQ(node_at(1).count, 1);
    EXPECT_TRUE(tree_sound());
}

TEST_F(KeyTreeTest, AMergeBelowARootOfTwoEntriesTakesTheSeparatorOutOfTheRoot) {
    insert_sequence(37);
    NodeShape root = node_at(1);
    ASSERT_EQ(root.values, (std::vector<std::string>{"N12", "N25"}));
    int32_t middle = root.children[1];
    EXPECT_EQ(node_at(middle).count, 12);
    EXPECT_EQ(node_at(root.children[2]).count, 11);

    ASSERT_EQ(key_delete(ix, 0, "N30", 30), 0); // 12 | 10: borrow
    root = node_at(1);
    EXPECT_EQ(root.values, (std::vector<std::string>{"N12", "N24"}));
    EXPECT_EQ(node_at(root.children[1]).count, 11);
    EXPECT_EQ(node_at(root.children[2]).count, 11);

    ASSERT_EQ(key_delete(ix, 0, "N31", 31), 0); // 11 | 10: merge
    root = node_at(1);
    EXPECT_EQ(root.values, std::vector<std::string>{"N12"});
    NodeShape merged = node_at(root.children[1]);
    EXPECT_EQ(merged.count, 22);
    EXPECT_EQ(merged.values.front(), "N13");
    EXPECT_EQ(ix.page_zero[0].delete_chain, middle);
    EXPECT_TRUE(tree_sound());
}

TEST_F(KeyTreeTest, DeletingDownToNothingLeavesAnEmptyRootAndEveryPageFree) {
    const int n = 400; // three levels
    for (int i = 0; i < n; i++) {
        char name[16];
        snprintf(name, sizeof name, "K%03d", (i * 7919) % n);
        ASSERT_EQ(key_insert(ix, 0, name, i), 0);
    }
    EXPECT_TRUE(tree_sound());
    for (int i = 0; i < n; i++) {
        char name[16];
        snprintf(name, sizeof name, "K%03d", (i * 7919) % n);
        ASSERT_EQ(key_delete(ix, 0, name, i), 0) << name;
        if (i % 37 == 0) { ASSERT_TRUE(tree_sound()) << i; }
    }
    EXPECT_EQ(node_at(1).count, 0);
    EXPECT_TRUE(tree_sound()); // every page but the root is on the delete chain
    EXPECT_EQ(walk_forward(0).size(), 0u);
}

TEST_F(KeyTreeTest, WalksOfKeyZeroNeverReturnEntriesOfKeyOne) {
    std::vector<std::string> key0, key1;
    for (int i = 0; i < 60; i++) {
        char a[16], b[16];
        snprintf(a, sizeof a, "Z%02d", i); // key 0 values sort after key 1 values
        snprintf(b, sizeof b, "A%02d", i);
        ASSERT_EQ(key_insert(ix, 0, a, i), 0);
        ASSERT_EQ(key_insert(ix, 1, b, i), 0);
        key0.push_back(a);
        key1.push_back(b);
    }
    EXPECT_EQ(values_of(walk_forward(0)), key0);
    EXPECT_EQ(values_of(walk_forward(1)), key1);
    std::vector<std::string> key0_down(key0.rbegin(), key0.rend());
    std::vector<std::string> key1_down(key1.rbegin(), key1.rend());
    EXPECT_EQ(values_of(walk_backward(0)), key0_down);
    EXPECT_EQ(values_of(walk_backward(1)), key1_down);

    // At the end the cursor stays at the end; the next call starts again.
    char value[KEY_LENGTH + 1];
    int32_t card = -1;
    EXPECT_EQ(key_find(ix, 0, "Z59", &card), 0);
    EXPECT_EQ(key_next(ix, 0, value, &card), 2);
    EXPECT_EQ(key_next(ix, 0, value, &card), 0);
    EXPECT_STREQ(value, "Z00");
    // A search past the last key 0 value stands before key 1's first entry but
    // does not deliver it.
    EXPECT_EQ(key_find(ix, 1, "B", &card), 2);
    EXPECT_EQ(key_next(ix, 1, value, &card), 2);
}

TEST_F(KeyTreeTest, ValuesDifferingOnlyInLetterCaseAreEqual) {
    ASSERT_EQ(key_insert(ix, 0, "SMITH,John", 5), 0);
    ASSERT_EQ(key_insert(ix, 0, "Smyth,Anne", 6), 0);
    int32_t card = 0;
    EXPECT_EQ(key_find(ix, 0, "smith,john", &card), 0);
    EXPECT_EQ(card, 5);
    char value[KEY_LENGTH + 1];
    ASSERT_EQ(key_prev(ix, 0, value, &card), 2); // nothing before it
    ASSERT_EQ(key_next(ix, 0, value, &card), 0);
    EXPECT_STREQ(value, "SMITH,John"); // stored as typed
    EXPECT_EQ(key_delete(ix, 0, "sMiTh,JOHN", 5), 0);
    EXPECT_EQ(key_find(ix, 0, "SMITH,JOHN", &card), 2);
    EXPECT_EQ(card, 6);
}

TEST_F(KeyTreeTest, DuplicatesAreOrderedByCardAndFindStandsOnTheLowest) {
    // Enough duplicates to spread over several nodes, in mixed card order, with
    // other names around them.
    std::vector<int32_t> cards;
    for (int i = 0; i < 70; i++) cards.push_back((i * 37) % 71 + 1);
    for (int i = 0; i < 30; i++) ASSERT_EQ(key_insert(ix, 0, seq_name(i).c_str(), 500 + i), 0);
    for (int32_t c : cards) ASSERT_EQ(key_insert(ix, 0, "Smith,John ", c), 0);
    for (int i = 0; i < 30; i++) ASSERT_EQ(key_insert(ix, 0, ("Taylor" + seq_name(i)).c_str(), 900 + i), 0);
    ASSERT_TRUE(tree_sound());

    int32_t card = 0;
    ASSERT_EQ(key_find(ix, 0, "SMITH,JOHN ", &card), 0);
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(card, cards.front());
    // As the card search does: step back once, then forward through the matches.
    char value[KEY_LENGTH + 1];
    ASSERT_EQ(key_prev(ix, 0, value, &card), 0);
    EXPECT_STREQ(value, "N29");
    std::vector<int32_t> seen;
    while (key_next(ix, 0, value, &card) == 0 && std::string(value) == "Smith,John ") seen.push_back(card);
    EXPECT_EQ(seen, cards);

    // Deleting one card's entry leaves the others.
    ASSERT_EQ(key_delete(ix, 0, "Smith,John ", cards[10]), 0);
    EXPECT_EQ(key_delete(ix, 0, "Smith,John ", cards[10]), 2);
    EXPECT_EQ(key_delete(ix, 0, "Smith,John ", 9999), 2);
    EXPECT_TRUE(tree_sound());
}

TEST_F(KeyTreeTest, AFailedSearchStandsBeforeTheNextGreaterValue) {
    for (const char* name : {"Adams,", "Baker,Ann ", "Clark,"})
        ASSERT_EQ(key_insert(ix, 0, name, name[0]), 0);
    struct Case {
        const char* sought;
        int status;
        int32_t card;     // the card found, or of the entry that follows
        const char* next; // what key_next then gives, nullptr = the end
    };
    const Case cases[] = {
        {"", 2, 'A', "Adams,"},           {"b", 2, 'B', "Baker,Ann "}, // a value that ends first sorts first
        {"baker,ann ", 0, 'B', "Clark,"}, {"Baker,Ann x", 2, 'C', "Clark,"}, {"Zz", 2, 0, nullptr},
    };
    for (const Case& c : cases) {
        int32_t card = -1;
        EXPECT_EQ(key_find(ix, 0, c.sought, &card), c.status) << c.sought;
        EXPECT_EQ(card, c.card) << c.sought;
        char value[KEY_LENGTH + 1];
        int status = key_next(ix, 0, value, &card).code();
        if (c.next == nullptr) {
            EXPECT_EQ(status, 2) << c.sought;
        } else {
            EXPECT_EQ(status, 0) << c.sought;
            EXPECT_STREQ(value, c.next) << c.sought;
        }
    }
}

TEST_F(KeyTreeTest, AnEmptyKeyFileFindsNothingAndWalksNowhere) {
    int32_t card = -1;
    char value[KEY_LENGTH + 1];
    EXPECT_EQ(key_find(ix, 0, "Smith", &card), 2);
    EXPECT_EQ(card, 0);
    EXPECT_EQ(key_next(ix, 0, value, &card), 2);
    EXPECT_EQ(key_prev(ix, 0, value, &card), 2);
    EXPECT_EQ(key_find(ix, 1, nullptr, nullptr), 0);
    EXPECT_EQ(key_next(ix, 1, value, &card), 2);
    EXPECT_EQ(key_delete(ix, 0, "Smith", 1), 2);
    EXPECT_EQ(key_bytes().size(), 2u * PAGE_SIZE);
}

TEST_F(KeyTreeTest, ValuesAreCutToThirtyBytesWithoutATerminator) {
    const std::string long_name = "Abcdefghijklmnopqrstuvwxyz,ABCDEFGHIJ";
    ASSERT_EQ(key_insert(ix, 0, long_name.c_str(), 3), 0);
    std::vector<Walked> walked = walk_forward(0);
    ASSERT_EQ(walked.size(), 1u);
    EXPECT_EQ(walked[0].value, long_name.substr(0, KEY_LENGTH));
    // Any text with the same first 30 bytes is the same value.
    int32_t card = 0;
    EXPECT_EQ(key_find(ix, 0, (long_name.substr(0, 30) + "zzz").c_str(), &card), 0);
    EXPECT_EQ(key_delete(ix, 0, long_name.substr(0, 30).c_str(), 3), 0);
}

TEST_F(KeyTreeTest, KeyCallsCheckTheEngineAndTheKeyNumber) {
    struct Case {
        int key;
        int status;
        const char* text;
    };
    const Case cases[] = {{2, -5, "invalid field name"}, {-1, -5, "invalid field name"}};
    for (const Case& c : cases) {
        std::string shown = screen_while_waiting([&] { (void)key_insert(ix, c.key, "x", 1); });
        EXPECT_NE(shown.find(std::string("Data base error - ") + c.text), std::string::npos) << shown;
        FlowResult r = run_flow([&] { EXPECT_EQ(key_insert(ix, c.key, "x", 1), c.status); }, {KEY_ESC});
        EXPECT_FALSE(r.keys_ran_out);
    }
    ix.dict_keys[1].key_type = 'n';
    std::string shown = screen_while_waiting([this] { (void)key_find(ix, 1, "x", nullptr); });
    EXPECT_NE(shown.find("Data base error - field is not a valid key"), std::string::npos) << shown;
    FlowResult r = run_flow([this] { EXPECT_EQ(key_find(ix, 1, "x", nullptr), -17); }, {KEY_ESC});
    ix.dict_keys[1].key_type = 'd';

    db_close(ix, 1);
    shown = screen_while_waiting([this] { (void)key_next(ix, 0, nullptr, nullptr); });
    EXPECT_NE(shown.find("Data base error - database not opened"), std::string::npos) << shown;
    r = run_flow([this] { EXPECT_EQ(key_next(ix, 0, nullptr, nullptr), -1); }, {KEY_ESC});
    EXPECT_FALSE(r.keys_ran_out);
}

TEST_F(KeyTreeTest, AUniqueKeyRefusesASecondEqualValue) {
    ix.dict_keys[0].key_type = 'u';
    EXPECT_EQ(key_insert(ix, 0, "Smith,John ", 4), 0);
    EXPECT_EQ(key_insert(ix, 0, "SMITH,JOHN ", 5), 3);
    EXPECT_EQ(key_insert(ix, 0, "Smith,Johnny ", 5), 0);
    EXPECT_EQ(key_insert(ix, 1, "Smith,John ", 5), 0); // the other key allows duplicates
    EXPECT_EQ(key_insert(ix, 1, "Smith,John ", 6), 0);
    ix.dict_keys[0].key_type = 'd';
    EXPECT_EQ(walk_forward(0), (std::vector<Walked>{{"Smith,John ", 4}, {"Smith,Johnny ", 5}}));
}

} // namespace
