// Damaged key files: the open finds the damage and gives an error status
// without a message, so that the index is rebuilt; and the tree code itself,
// run on the damaged file, never crashes, loops or reads outside a page.

#include "storage_fixture.h"

using namespace kinfolio;

namespace {

constexpr int ROOT = 1024; // file offset of the root page
constexpr int SLOT0 = 6;   // offset of the first slot in a node
// The stamp SetUp closes the healthy file with. Later closes use this value plus one, so that a
// reopening can tell which close it sees.
constexpr size_t HEALTHY_STAMP = 7;

// One way to spoil a closed key file: apply edits the file's bytes in place and may also change
// their length.
struct Damage {
    const char* what;
    void (*apply)(std::string* bytes);
    bool calls_notice = true; // the key calls meet it (others only the checker sees)
};

// Reads four bytes with the lowest first: 01 02 00 00 gives 513. The cast to uint8_t keeps a byte
// above 127 from spreading its sign over the higher ones.
int32_t get32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return static_cast<int32_t>(v);
}
void set32(std::string* b, size_t at, int32_t v) {
    for (int i = 0; i < 4; i++)
        (*b)[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
// A negative v is stored in two's complement, so -3 becomes the bytes FD FF.
void set16(std::string* b, size_t at, int v) {
    (*b)[at] = static_cast<char>(v & 0xFF);
    (*b)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// A slot begins with its child's page number, then the key number at +4 and the value at +6.
size_t child_at(int page_offset, int i) {
    return page_offset + SLOT0 + i * SLOT_SIZE;
}
// Takes the root's first child for a leaf, which holds only for a tree of two levels such as SetUp
// builds. Page numbers count from the start of the file, so page 1 is at ROOT.
int first_leaf(const std::string& b) {
    return get32(b, child_at(ROOT, 0)) * PAGE_SIZE;
}

const Damage DAMAGES[] = {
    {"cut in the middle of a page", [](std::string* b) { b->resize(b->size() - PAGE_SIZE - 100); }},
    {"root count above 24", [](std::string* b) { set16(b, ROOT + 4, 25); }},
    {"root count of a full node", [](std::string* b) { set16(b, ROOT + 4, 24); }},
    {"leaf count far above 24", [](std::string* b) { set16(b, first_leaf(*b) + 4, 700); }},
    {"negative count", [](std::string* b) { set16(b, ROOT + 4, -3); }},
    {"child outside the file", [](std::string* b) { set32(b, child_at(ROOT, 2), 999999); }},
    {"child pointing back at the root", [](std::string* b) { set32(b, child_at(ROOT, 1), 1); }},
    {"two children sharing a page",
     [](std::string* b) { set32(b, child_at(ROOT, 2), get32(*b, child_at(ROOT, 1))); }},
    {"a leaf with a child", [](std::string* b) { set32(b, child_at(first_leaf(*b), 3), 1); }},
    {"page zero as a child", [](std::string* b) { set32(b, child_at(ROOT, 0), 0); }},
    {"delete chain looping",
     [](std::string* b) {
         // The first four bytes of the file head the delete chain, and a free page keeps its link
         // at offset 6. Linking the page to itself gives a chain without an end.
         int32_t free_page = get32(*b, 0);
         set32(b, free_page * PAGE_SIZE + 6, free_page);
     }},
    {"delete chain leaving the file", [](std::string* b) { set32(b, 0, 5000); }},
    {"delete chain into the tree",
     [](std::string* b) {
         // A page the root still uses now also counts as free.
         int32_t free_page = get32(*b, 0);
         set32(b, free_page * PAGE_SIZE + 6, get32(*b, child_at(ROOT, 0)));
     },
     false},
    {"entries out of order", [](std::string* b) { (*b)[first_leaf(*b) + SLOT0 + 6] = 'z'; }, false},
    {"entry of an unknown key", [](std::string* b) { set16(b, first_leaf(*b) + SLOT0 + 4, 9); }, false},
    {"next page below the root", [](std::string* b) { set32(b, 4, 1); }},
    {"next page beyond the file", [](std::string* b) { set32(b, 4, get32(*b, 4) + 3); }},
};

class KeyDamageTest : public StorageTest {
protected:
    // A two-level tree of 300 entries in both keys, with free pages on the
    // delete chain, closed with HEALTHY_STAMP.
    void SetUp() override {
        StorageTest::SetUp();
        for (int i = 0; i < 300; i++) {
            char name[16];
            // 151 shares no factor with 300, so the 300 names all differ and arrive scattered:
            // S000, S151, S002, S153. Even numbers go to key 0 and odd ones to key 1.
            snprintf(name, sizeof name, "S%03d,Ann ", (i * 151) % 300);
            ASSERT_EQ(key_insert(ix, i % 2, name, i), 0);
        }
        // The same i gives the same name, key and card again, so each delete finds its entry; 200
        // entries remain.
        for (int i = 0; i < 300; i += 3) {
            char name[16];
            snprintf(name, sizeof name, "S%03d,Ann ", (i * 151) % 300);
            ASSERT_EQ(key_delete(ix, i % 2, name, i), 0);
        }
        ASSERT_TRUE(tree_sound());
        ASSERT_NE(ix.page_zero[0].delete_chain, NO_PAGE);
        db_close(ix, HEALTHY_STAMP);
        // Read only after the close, when the file on disk is complete.
        healthy = key_bytes();
    }

    std::string healthy;
};

TEST_F(KeyDamageTest, TheOpenFindsEveryDamageWithoutAMessage) {
    // The undamaged file must open first, or the errors below would prove nothing about the
    // damage.
    uint32_t stamp = 0;
    ASSERT_EQ(db_open(ix, "x", &stamp), 0);
    db_close(ix, HEALTHY_STAMP);
    for (const Damage& d : DAMAGES) {
        std::string bytes = healthy;
        d.apply(&bytes);
        tmp.write("FAMILY.KEY", bytes);
        // No keys are supplied, so a message waiting for one would run out of them.
        FlowResult r = run_flow(
            [&] {
                uint32_t got = 0;
                int status = db_open(ix, "x", &got).code();
                EXPECT_EQ(status, DB_KEY_FILE) << d.what;
                // A refused open must leave nothing open, because the next round writes the file
                // anew.
                EXPECT_EQ(ix.db_mode, 0) << d.what;
            },
            {});
        EXPECT_FALSE(r.keys_ran_out) << d.what << "\n" << r.screen;
    }
}

TEST_F(KeyDamageTest, TheTreeCodeOnADamagedFileEndsEveryCallWithAStatus) {
    // With the tree check off, the open lets through damage that the key calls then have to meet
    // themselves.
    ix.db_check_trees = false;
    for (const Damage& d : DAMAGES) {
        std::string bytes = healthy;
        d.apply(&bytes);
        tmp.write("FAMILY.KEY", bytes);
        bool saw_error = false;
        FlowResult r = run_flow(
            [&] {
                uint32_t got = 0;
                if (db_open(ix, "x", &got) != 0) {
                    saw_error = true;
                    return;
                }
                // Status 2 is a plain answer, as when a delete finds no such entry; only a
                // negative status counts as noticing the damage.
                auto note = [&](int status) {
                    EXPECT_TRUE(status == 0 || status == 2 || status == DB_KEY_FILE || status == DB_NODE_FULL)
                        << d.what << " gave " << status;
                    if (status < 0) saw_error = true;
                };
                // Walks end: no walk returns more entries than the file can hold.
                for (int key = 0; key < 2; key++) {
                    EXPECT_LT(walk_forward(key, 5000).size(), 5000u) << d.what;
                    EXPECT_LT(walk_backward(key, 5000).size(), 5000u) << d.what;
                    note(walk_status);
                }
                int32_t card = 0;
                // SetUp leaves none of these five in key 0; they lead the search to the start,
                // middle and end of the key.
                for (const char* name : {"S000,Ann ", "S150,Ann ", "S299,Ann ", "", "zzz"})
                    note(key_find(ix, 0, name, &card).code());
                for (int i = 0; i < 60; i++) {
                    char name[16];
                    snprintf(name, sizeof name, "T%03d,Bo ", i);
                    note(key_insert(ix, i % 2, name, 1000 + i).code());
                }
                // These are entries SetUp left in place, as it deleted only multiples of 3.
                for (int i = 1; i < 300; i += 3) {
                    char name[16];
                    snprintf(name, sizeof name, "S%03d,Ann ", (i * 151) % 300);
                    note(key_delete(ix, i % 2, name, i).code());
                }
                db_close(ix, HEALTHY_STAMP + 1);
            },
            std::vector<int>(3000, KEY_ESC));
        EXPECT_FALSE(r.keys_ran_out) << d.what << "\n" << r.screen;
        if (ix.db_mode != 0) db_close(ix, HEALTHY_STAMP + 1);
        // Whatever the calls met, the file is not taken as sound next time.
        ix.db_check_trees = true;
        uint32_t stamp = 0;
        FlowResult reopened = run_flow(
            [&] {
                int status = db_open(ix, "x", &stamp).code();
                // Either the open refuses the file or its stamp differs from that of the last
                // close.
                EXPECT_TRUE(status != 0 || stamp != HEALTHY_STAMP + 1) << d.what;
                if (status == 0) db_close(ix, stamp);
            },
            {});
        EXPECT_FALSE(reopened.keys_ran_out) << d.what;
        EXPECT_TRUE(saw_error || !d.calls_notice) << d.what;
        ix.db_check_trees = false;
    }
}

} // namespace
