// The checks of a key file's entries against the cards, in a tree of several
// levels and with a pool too small to hold it, and the comparison of key
// values that every search and check rests on.

#include "storage_fixture.h"

#include <cstring>

using namespace kinfolio;

namespace {

class KeyCheckTest : public StorageTest {};

// The opening's look at the cards (check_key_entry_cards) finds what the whole
// check (check_key_addresses) finds, wherever in the tree the entry lies,
// whether the pool holds the tree or must give up pages while it is walked.
TEST_F(KeyCheckTest, TheCardsCheckFindsWhatTheWholeCheckFinds) {
    constexpr int CARDS = 300;
    struct Case {
        const char* what;
        int dead;       // a card that is not a card (0 = none)
        int live_count; // entries of live
        const char* named;
    };
    const Case cases[] = {
        {"every card live", 0, CARDS + 1, nullptr},
        {"the first card", 1, CARDS + 1, "names card 1,"},
        {"a card deep in the tree", 137, CARDS + 1, "names card 137,"},
        {"the last card", CARDS, CARDS + 1, "names card 300,"},
        {"a card past the end", 0, CARDS, "names card 300,"},
    };
    for (int pages : {5, 30}) {
        SCOPED_TRACE("pool of " + std::to_string(pages) + " pages");
        db_close(ix, 1);
        ASSERT_EQ(d_setpages(ix, pages), 0);
        ASSERT_EQ(db_initialize(ix, "x", 1), 0);
        for (int card = 1; card <= CARDS; card++) {
            ASSERT_EQ(key_insert(ix, 0, seq_name(card % 97).c_str(), card), 0);
            ASSERT_EQ(key_insert(ix, 1, seq_name(card % 13).c_str(), card), 0);
        }
        // Changed pages still in the pool are the tree's, not what the disk holds.
        EXPECT_TRUE(tree_sound());
        ASSERT_EQ(reopen(), 0);
        ASSERT_GT(node_at(1).children[0], 0) << "the tree has more than one level";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<uint8_t> live(CARDS + 1, 1);
            live[0] = 0;
            if (c.dead != 0) live[size_t(c.dead)] = 0;
            Status whole = check_key_addresses(ix, 0, live.data(), c.live_count);
            Status cards = check_key_entry_cards(ix, 0, live.data(), c.live_count);
            if (c.named == nullptr) {
                EXPECT_TRUE(whole.is_ok()) << whole.message();
                EXPECT_TRUE(cards.is_ok()) << cards.message();
                continue;
            }
            EXPECT_EQ(whole.code(), DB_KEY_FILE);
            EXPECT_EQ(cards.code(), DB_KEY_FILE);
            EXPECT_NE(cards.message().find(c.named), std::string::npos) << cards.message();
            EXPECT_NE(whole.message().find(c.named), std::string::npos) << whole.message();
        }
        EXPECT_EQ(walk_forward(0).size(), size_t(CARDS));
        EXPECT_EQ(walk_backward(1).size(), size_t(CARDS));
    }
}

TEST(KeyValues, CompareAsTheKeyOrdersThem) {
    struct Case {
        const char* what;
        std::string a, b; // up to 32 bytes each, zero-filled beyond
        int length;
        char field_type;
        int sign;
    };
    const Case cases[] = {
        {"letter case, folded", "Smith,John William", "SMITH,JOHN WILLIAM", 30, 'c', 0},
        {"letter case, kept", "Smith,John", "SMITH,JOHN", 30, 'C', 1},
        {"case apart only after eight bytes", "Abernathy-Montgomery,Jo", "Abernathy-MONTGOMERY,jo", 30, 'c', 0},
        {"apart after eight bytes", "Abernathy-Montgomery,Jo", "Abernathy-Montgomery,Ja", 30, 'c', 1},
        {"anything after the end of both", std::string("Ann\0xxxxxxxxxx", 14), std::string("Ann\0yyyyyyyyy", 13),
         30, 'c', 0},
        {"anything after the end, past eight bytes", std::string("Abernathy\0xx", 12),
         std::string("Abernathy\0yy", 12), 30, 'c', 0},
        {"one ends first", "Ann", "Anne", 30, 'c', -1},
        {"one ends first after eight bytes", "MacDonald", "MacDonalds", 30, 'c', -1},
        {"apart beyond the length", "Abernathy-Mon", "Abernathy-Mox", 12, 'c', 0},
        {"apart at the last byte of the length", "Abernathy-Mon", "Abernathy-Mox", 13, 'c', -1},
        {"bytes above 127 after the letters", "\x82tienne", "Etienne", 30, 'c', 1},
        {"an empty value first", "", "A", 30, 'c', -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char a[32] = {}, b[32] = {};
        memcpy(a, c.a.data(), c.a.size());
        memcpy(b, c.b.data(), c.b.size());
        int got = key_compare_values(a, b, c.length, c.field_type);
        EXPECT_EQ((got > 0) - (got < 0), c.sign);
        int back = key_compare_values(b, a, c.length, c.field_type);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

} // namespace
