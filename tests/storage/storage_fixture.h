// The common ground of the storage tests: a clean virtual machine with the
// screen up, a temporary index directory, and an engine of the test's own with
// the dictionary of a new pair loaded and a new empty key file FAMILY.KEY open.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/family_file.h"
#include "form/form.h"

using namespace kinfolio;

// One entry as a walk returns it.
struct Walked {
    std::string value;
    int32_t card;
    bool operator==(const Walked& o) const { return value == o.value && card == o.card; }
};

inline std::ostream& operator<<(std::ostream& os, const Walked& w) {
    return os << "(" << w.value << ", " << w.card << ")";
}

// The shape of one node: its entries' values and its children.
struct NodeShape {
    int count = -1;
    std::vector<std::string> values;
    std::vector<int32_t> cards;
    std::vector<int32_t> children;
};

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        family_machine_reset();
        snprintf(session().family.index_directory, sizeof session().family.index_directory, "%s/",
                 tmp.path().c_str());
        snprintf(session().family.data_file_name, sizeof session().family.data_file_name, "%s", "FAMILY");
        ASSERT_EQ(load_dictionary(), 0);
        ASSERT_EQ(db_initialize(ix, "x", 1), 0);
    }

    void TearDown() override {
        if (ix.db_mode != 0) db_close(ix, 1);
        fs_clear_faults();
        guarded_files_reset();
        guarded_set_disk_failed(false);
    }

    // Writes the dictionary of a new pair into a scratch file and reads it back,
    // as opening a card file does.
    int load_dictionary() {
        std::string path = tmp.file("dict.bin");
        int handle = guarded_create(path.c_str(), FILE_READ_WRITE);
        if (handle < 0) return -1;
        int status = dict_write(handle).code();
        if (status == 0) {
            guarded_seek(handle, 0, 0);
            status = dict_read(ix, handle, session().family.data_file_name, session().family.index_directory,
                               nullptr)
                         .code();
        }
        guarded_close(handle);
        return status;
    }

    std::string key_path() const { return tmp.file("FAMILY.KEY"); }
    std::string key_bytes() const { return tmp.read("FAMILY.KEY"); }

    // Closes the engine with a stamp and opens it again; the status of db_open.
    int reopen(uint32_t stamp = 7) {
        db_close(ix, stamp);
        uint32_t got = 0;
        int status = db_open(ix, "x", &got).code();
        if (status == 0) { EXPECT_EQ(got, stamp); }
        return status;
    }

    // The screen while fn waits for a key (the message box it shows), or "" when
    // it finished without waiting. fn is cut short at the wait.
    std::string screen_while_waiting(const std::function<void()>& fn) {
        FlowResult r = run_flow(fn, {});
        return r.keys_ran_out ? r.screen : std::string();
    }

    // The tree checker's verdict, with its reason on failure.
    ::testing::AssertionResult tree_sound() {
        Status status = check_key_tree(ix, 0);
        if (status.is_ok()) return ::testing::AssertionSuccess();
        std::string picture;
        dump_key_tree(ix, 0, &picture);
        return ::testing::AssertionFailure()
               << "check_key_tree " << status.code() << ": " << status.message() << "\n"
               << picture;
    }

    // Every entry of a key, first to last or last to first (from a reset cursor).
    std::vector<Walked> walk_forward(int key, size_t limit = 100000) { return walk(key, true, limit); }
    std::vector<Walked> walk_backward(int key, size_t limit = 100000) { return walk(key, false, limit); }
    std::vector<Walked> walk(int key, bool forward, size_t limit) {
        std::vector<Walked> out;
        (void)key_find(ix, key, nullptr, nullptr);
        char value[KEY_LENGTH + 1];
        int32_t card = 0;
        while (out.size() < limit && (walk_status = forward ? key_next(ix, key, value, &card).code()
                                                            : key_prev(ix, key, value, &card).code()) == 0)
            out.push_back({value, card});
        return out;
    }
    int walk_status = 0; // the status that ended the last walk

    // A node of the key file as it stands in the pool.
    NodeShape node_at(int32_t page) {
        NodeShape shape;
        page_select_file(ix, 0);
        const uint8_t* node = page_get(ix, page, false, nullptr);
        if (node == nullptr) return shape;
        KeyTree tree;
        node_tree_of_key(ix, 0, &tree);
        shape.count = node_count(node);
        for (int i = 0; i < shape.count && i < tree.max_keys; i++) {
            KeyEntry e;
            node_get_entry(&tree, node, i, &e);
            shape.values.push_back(e.value);
            shape.cards.push_back(e.address);
        }
        for (int i = 0; i <= shape.count && i <= tree.max_keys; i++)
            shape.children.push_back(node_child(&tree, node, i));
        return shape;
    }

    // The names N00, N01 ... used for trees of a known shape.
    static std::string seq_name(int i) {
        char name[16];
        snprintf(name, sizeof name, "N%02d", i);
        return name;
    }

    // Inserts N00 .. N(n-1) into key 0, card i for name i.
    void insert_sequence(int n) {
        for (int i = 0; i < n; i++) ASSERT_EQ(key_insert(ix, 0, seq_name(i).c_str(), i), 0) << i;
    }

    static std::vector<std::string> seq_names(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i <= to; i++) out.push_back(seq_name(i));
        return out;
    }

    // Little-endian access to file images in tests.
    static int32_t int32_at(const std::string& bytes, size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; i--) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
        return static_cast<int32_t>(v);
    }
    static int int16_at(const std::string& bytes, size_t at) {
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                    (static_cast<uint8_t>(bytes[at + 1]) << 8));
    }
    static void put32_at(std::string* bytes, size_t at, int32_t v) {
        for (int i = 0; i < 4; i++)
            (*bytes)[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    }
    static void put16_at(std::string* bytes, size_t at, int v) {
        (*bytes)[at] = static_cast<char>(v & 0xFF);
        (*bytes)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    }

    TempDir tmp;
    KeyIndex ix; // the engine under test
};
