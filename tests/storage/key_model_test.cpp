// Thousands of random inserts and deletes of names, checked after every step
// against an in-memory model with the same order, and after closing and
// opening the file again.

#include "storage_fixture.h"

#include <cctype>
#include <climits>
#include <iterator>
#include <random>
#include <set>

using namespace kinfolio;

namespace {

// The order of the key file: key number, value with A-Z as a-z, card.
std::string fold(const std::string& value) {
    std::string out = value.substr(0, KEY_LENGTH);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
}

struct ModelEntry {
    int key;
    std::string folded;
    int32_t card;
    std::string exact; // as inserted (cut to 30); not part of the order
    bool operator<(const ModelEntry& o) const {
        if (key != o.key) return key < o.key;
        if (folded != o.folded) return folded < o.folded;
        return card < o.card;
    }
};

using Model = std::multiset<ModelEntry>;

class KeyModelTest : public StorageTest {
protected:
    // Every entry of the key walked forward and backward agrees with the model.
    void expect_walks_match(const Model& model, int key, const char* when) {
        std::vector<const ModelEntry*> expected;
        for (const ModelEntry& e : model) {
            if (e.key == key) expected.push_back(&e);
        }
        std::vector<Walked> forward = walk_forward(key);
        ASSERT_EQ(forward.size(), expected.size()) << when << " key " << key;
        for (size_t i = 0; i < forward.size(); i++) {
            ASSERT_EQ(fold(forward[i].value), expected[i]->folded) << when << " at " << i;
            ASSERT_EQ(forward[i].card, expected[i]->card) << when << " at " << i;
        }
        std::vector<Walked> backward = walk_backward(key);
        ASSERT_EQ(backward.size(), forward.size()) << when;
        for (size_t i = 0; i < backward.size(); i++)
            ASSERT_EQ(backward[i], forward[forward.size() - 1 - i]) << when << " at " << i;
    }

    // key_find agrees with the model: the lowest equal entry, else the one after.
    void expect_find_matches(const Model& model, int key, const std::string& value) {
        ModelEntry probe{key, fold(value), INT32_MIN, ""};
        auto it = model.lower_bound(probe);
        int32_t card = -1;
        int status = key_find(ix, key, value.c_str(), &card).code();
        bool equal = it != model.end() && it->key == key && it->folded == probe.folded;
        ASSERT_EQ(status, equal ? 0 : 2) << value;
        ASSERT_EQ(card, it == model.end() ? 0 : it->card) << value;
        char got[KEY_LENGTH + 1];
        int32_t next_card = 0;
        int next = key_next(ix, key, got, &next_card).code();
        auto after = equal ? std::next(it) : it;
        if (after == model.end() || after->key != key) {
            ASSERT_EQ(next, 2) << value;
        } else {
            ASSERT_EQ(next, 0) << value;
            ASSERT_EQ(fold(got), after->folded) << value;
            ASSERT_EQ(next_card, after->card) << value;
        }
        // Back from the same place: the entry before the first equal one.
        (void)key_find(ix, key, value.c_str(), &card);
        int prev = key_prev(ix, key, got, &next_card).code();
        if (it == model.begin() || std::prev(it)->key != key) {
            ASSERT_EQ(prev, 2) << value;
        } else {
            ASSERT_EQ(prev, 0) << value;
            ASSERT_EQ(fold(got), std::prev(it)->folded) << value;
            ASSERT_EQ(next_card, std::prev(it)->card) << value;
        }
    }
};

TEST_F(KeyModelTest, RandomInsertsAndDeletesAgreeWithTheModelThroughCloseAndReopen) {
    std::mt19937 random(20240315);
    const char* const surnames[] = {"Smith",
                                    "SMITH",
                                    "smith",
                                    "Smyth",
                                    "Jones",
                                    "Brown",
                                    "O'Neil",
                                    "MacDonald",
                                    "Macdonald",
                                    "Van der Berg",
                                    "Abernathy-Montgomery"};
    const char* const given[] = {"John ", "JOHN ",         "Mary Ann", "Anne", "", "Elizabeth Victoria Rose ",
                                 "Wm ",   "Jean-Baptiste "};
    auto random_name = [&] {
        std::string name = surnames[random() % (sizeof surnames / sizeof surnames[0])];
        name += ",";
        name += given[random() % (sizeof given / sizeof given[0])];
        if (random() % 4 == 0) name += std::to_string(random() % 50);
        return name;
    };
    Model model;
    int inserts = 0, deletes = 0, misses = 0;
    bool three_levels = false;
    for (int step = 0; step < 6000; step++) {
        // Grow to a few hundred entries, then shrink and grow again, so that
        // every split, borrow, merge and collapse happens many times.
        int phase = (step / 1500) % 2;
        bool insert = model.empty() || static_cast<int>(random() % 100) < (phase == 0 ? 70 : 30);
        int key = static_cast<int>(random() % 2);
        if (insert) {
            std::string name = random_name();
            int32_t card = static_cast<int32_t>(random() % 40 + 1);
            ASSERT_EQ(key_insert(ix, key, name.c_str(), card), 0) << step;
            model.insert({key, fold(name), card, name.substr(0, KEY_LENGTH)});
            inserts++;
        } else if (random() % 10 == 0) {
            // An entry the model does not hold: nothing changes.
            std::string name = random_name();
            int32_t card = 1000 + static_cast<int32_t>(random() % 5);
            ASSERT_EQ(key_delete(ix, key, name.c_str(), card), 2) << step;
            misses++;
        } else {
            auto it = model.begin();
            std::advance(it, random() % model.size());
            // Delete by another letter case of the same value.
            std::string asked = it->exact;
            for (char& ch : asked) {
                if (random() % 2 == 0) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
            }
            ASSERT_EQ(key_delete(ix, it->key, asked.c_str(), it->card), 0) << step << " " << asked;
            model.erase(it);
            deletes++;
        }
        ASSERT_TRUE(tree_sound()) << "after step " << step;
        NodeShape root = node_at(1);
        if (root.children[0] != NO_PAGE && node_at(root.children[0]).children[0] != NO_PAGE)
            three_levels = true;
        if (step % 97 == 0) {
            expect_walks_match(model, 0, "during");
            expect_walks_match(model, 1, "during");
            expect_find_matches(model, random() % 2, random_name());
            expect_find_matches(model, 0, "smith,john ");
        }
        if (step % 1000 == 999) {
            ASSERT_EQ(reopen(static_cast<uint32_t>(step)), 0) << step;
            ASSERT_TRUE(tree_sound()) << "reopened at " << step;
            expect_walks_match(model, 0, "reopened");
            expect_walks_match(model, 1, "reopened");
        }
    }
    EXPECT_GT(inserts, 2000);
    EXPECT_GT(deletes, 2000);
    EXPECT_GT(misses, 100);
    EXPECT_TRUE(three_levels);
}

} // namespace
