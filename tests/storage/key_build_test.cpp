// Building a key file's tree at once from all its entries: the tree holds the
// same entries in the same order as one built by inserting them one by one,
// passes the tree checker at every size (one leaf, the first split, several
// levels), survives a reopening, and the tree code goes on inserting into and
// deleting from it.

#include "storage_fixture.h"

#include <algorithm>
#include <random>

using namespace kinfolio;

namespace {

class KeyBuildTest : public StorageTest {
protected:
    // Names with shared prefixes, letter case mixed and duplicates (the same
    // name on another card, and the same name twice on one card).
    static std::vector<std::pair<std::string, int32_t>> names(int n) {
        std::vector<std::pair<std::string, int32_t>> out;
        const char* const surnames[] = {"Smith", "SMITH", "smithers", "Jones", "O'Neil", "Van der Berg"};
        for (int i = 0; i < n; i++) {
            std::string name = std::string(surnames[i % 6]) + "," + seq_name(i % 37);
            if (i % 5 == 0) name += " Abernathy-Montgomery"; // cut at the key's 30 bytes
            out.push_back({name, static_cast<int32_t>(1 + (i * 7) % 2040)});
        }
        return out;
    }

    std::vector<KeyBuildEntry> entries_of(const std::vector<std::pair<std::string, int32_t>>& list) {
        std::vector<KeyBuildEntry> out;
        for (const auto& [name, card] : list) {
            for (int key = 0; key < 2; key++) {
                KeyBuildEntry e;
                key_build_entry(ix, key, name.c_str(), card, &e);
                out.push_back(e);
            }
        }
        return out;
    }
};

TEST_F(KeyBuildTest, ABuiltTreeIsTheInsertedTreeAtEverySize) {
    for (int n : {0, 1, 11, 12, 23, 24, 25, 41, 42, 300, 3000}) {
        SCOPED_TRACE(n);
        std::vector<std::pair<std::string, int32_t>> list = names(n);
        list.push_back(list.empty() ? std::pair<std::string, int32_t>{"Only,One", 9} : list.back());
        // One by one, in a shuffled order.
        std::vector<std::pair<std::string, int32_t>> shuffled = list;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(n));
        ASSERT_EQ(db_initialize(ix, "x", 1), 0);
        for (const auto& [name, card] : shuffled) {
            ASSERT_EQ(key_insert(ix, 0, name.c_str(), card), 0);
            ASSERT_EQ(key_insert(ix, 1, name.c_str(), card), 0);
        }
        std::vector<Walked> inserted[2] = {walk_forward(0), walk_forward(1)};

        ASSERT_EQ(db_initialize(ix, "x", 1), 0);
        std::vector<KeyBuildEntry> entries = entries_of(list);
        int32_t refused = -1;
        ASSERT_EQ(key_build(ix, 0, entries.data(), static_cast<int32_t>(entries.size()), &refused), 0);
        EXPECT_EQ(refused, 0);
        EXPECT_TRUE(tree_sound());
        EXPECT_EQ(walk_forward(0), inserted[0]);
        EXPECT_EQ(walk_forward(1), inserted[1]);
        std::vector<Walked> back = walk_backward(0);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, inserted[0]);
        // Every node below the root holds at least what a split leaves.
        for (int32_t page = 2; page < ix.page_zero[0].next_page; page++)
            EXPECT_GE(node_at(page).count, MAX_KEYS / 2 - 1) << page;

        // Written for good: the reopened file is the same tree.
        ASSERT_EQ(reopen(), 0);
        EXPECT_EQ(walk_forward(0), inserted[0]);
        const std::string& middle = list[list.size() / 2].first;
        int32_t card = 0;
        EXPECT_EQ(key_find(ix, 0, middle.c_str(), &card), 0);
    }
}

// The order of a key that folds letter case, written out here: the value with
// A-Z taken as a-z (bytes unsigned, a value that ends first first), the card,
// then the value as stored.
static bool in_tree_order(const Walked& a, const Walked& b) {
    auto folded = [](const std::string& v) {
        std::string out = v;
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        return out;
    };
    auto less = [](const std::string& x, const std::string& y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
        });
    };
    std::string fa = folded(a.value), fb = folded(b.value);
    if (fa != fb) return less(fa, fb);
    if (a.card != b.card) return static_cast<uint32_t>(a.card) < static_cast<uint32_t>(b.card);
    return less(a.value, b.value);
}

TEST_F(KeyBuildTest, EveryInputOrderBuildsTheSameTreeInTheKeysOrder) {
    // Values of every length up to the key's, letters of both cases, bytes above
    // 127, cards beyond 16 bits; many values and cards shared, and one card
    // carrying one name in three spellings of letter case, many times over.
    std::mt19937 random(21);
    const std::string letters = "aAbBeEzZ,. '-\x80\xe9\xfc\xff";
    std::vector<Walked> list;
    for (int i = 0; i < 4000; i++) {
        std::string value = i % 3 == 0 ? "Smith," : "";
        size_t length = random() % (KEY_LENGTH - value.size() + 1);
        for (size_t j = 0; j < length; j++) value += letters[random() % letters.size()];
        const int32_t cards[] = {1, 2, 255, 256, 65535, 65536, 0x00FFFFFF};
        list.push_back({value, i % 4 == 0 ? cards[random() % 7] : static_cast<int32_t>(1 + random() % 3000)});
    }
    for (int i = 0; i < 40; i++)
        for (const char* spelling : {"Smith,John", "SMITH,JOHN", "smith,john"}) list.push_back({spelling, 7});
    std::vector<Walked> expected = list;
    std::sort(expected.begin(), expected.end(), in_tree_order);

    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::shuffle(list.begin(), list.end(), std::mt19937(seed));
        std::vector<KeyBuildEntry> entries(list.size());
        for (size_t i = 0; i < list.size(); i++)
            key_build_entry(ix, 0, list[i].value.c_str(), list[i].card, &entries[i]);
        ASSERT_EQ(db_initialize(ix, "x", 1), 0);
        ASSERT_EQ(key_build(ix, 0, entries.data(), static_cast<int32_t>(entries.size()), nullptr), 0);
        EXPECT_TRUE(tree_sound());
        EXPECT_EQ(walk_forward(0), expected);
    }
}

TEST_F(KeyBuildTest, TheTreeCodeGoesOnWithABuiltTree) {
    std::vector<std::pair<std::string, int32_t>> list = names(2000);
    std::vector<KeyBuildEntry> entries = entries_of(list);
    ASSERT_EQ(key_build(ix, 0, entries.data(), static_cast<int32_t>(entries.size()), nullptr), 0);
    // Deleting every other name thins the nodes below half: they are merged.
    for (size_t i = 0; i < list.size(); i += 2)
        ASSERT_EQ(key_delete(ix, 0, list[i].first.c_str(), list[i].second), 0);
    EXPECT_TRUE(tree_sound());
    // New names in the middle of full nodes split them.
    for (int i = 0; i < 500; i++)
        ASSERT_EQ(key_insert(ix, 0, ("Smith," + seq_name(i % 37) + "a").c_str(), i + 1), 0);
    EXPECT_TRUE(tree_sound());
    EXPECT_EQ(walk_forward(0).size(), list.size() - (list.size() + 1) / 2 + 500);
    ASSERT_EQ(reopen(), 0);
    EXPECT_TRUE(tree_sound());
}

TEST_F(KeyBuildTest, AUniqueKeyKeepsTheFirstOfEqualValues) {
    ix.dict_keys[0].key_type = 'u';
    std::vector<KeyBuildEntry> entries(4);
    key_build_entry(ix, 0, "Smith,John", 5, &entries[0]);
    key_build_entry(ix, 0, "SMITH,JOHN", 4, &entries[1]);
    key_build_entry(ix, 0, "Smith,Johnny", 5, &entries[2]);
    key_build_entry(ix, 1, "Smith,John", 6, &entries[3]);
    int32_t refused = 0;
    ASSERT_EQ(key_build(ix, 0, entries.data(), 4, &refused), 0);
    ix.dict_keys[0].key_type = 'd';
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(walk_forward(0), (std::vector<Walked>{{"SMITH,JOHN", 4}, {"Smith,Johnny", 5}}));
    EXPECT_EQ(walk_forward(1), (std::vector<Walked>{{"Smith,John", 6}}));
}

TEST_F(KeyBuildTest, AShortWriteLeavesTheFileSuspectAndTheStampsApart) {
    std::vector<KeyBuildEntry> entries = entries_of(names(3000));
    fs_inject_fault(FS_OP_WRITE, 2, 0, true);
    ix.db_errors_quiet = true;
    EXPECT_EQ(key_build(ix, 0, entries.data(), static_cast<int32_t>(entries.size()), nullptr), -900);
    EXPECT_TRUE(ix.page_zero[0].suspect);
    db_close(ix, 5);
    ix.db_errors_quiet = false;
    uint32_t stamp = 0;
    int status = db_open(ix, "x", &stamp).code();
    EXPECT_TRUE(status != 0 || stamp != 5u) << status << " " << stamp;
}

} // namespace
