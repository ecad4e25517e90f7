// The common ground of the data file pair tests: a clean virtual machine with
// the screen up, an empty temporary directory as the current directory (the
// data and index directories are ""), an empty desk and no pair open; helpers
// that create a pair, put cards with names on the desk, and read the files back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "storage/storage.h"
#include "support/harness.h"

class PairTest : public ::testing::Test {
public:
    void SetUp() override {
        harness_reset();
        screen_init();
        guarded_files_reset();
        config_set_defaults();
        ASSERT_TRUE(desk_tables_alloc());
        disk_failed = false;
        quiet_filing = false;
        char cwd[1024];
        ASSERT_TRUE(fs_current_dir(cwd, sizeof cwd));
        saved_cwd = cwd;
        ASSERT_TRUE(fs_change_dir(tmp.path().c_str()));
        data_directory[0] = '\0';
        index_directory[0] = '\0';
        event_table_default(&event_table);
        compute_event_layout();
    }

    void TearDown() override {
        forget_pair();
        fs_clear_faults();
        fs_set_free_space_override(-1);
        fs_change_dir(saved_cwd.c_str());
    }

    // Drops whatever pair is open without writing anything more to it.
    static void forget_pair() {
        disk_failed = false; // else the closing calls below would end the program
        if (db_mode != 0) release_engine_quietly();
        if (card_file_handle >= 0) fs_close(card_file_handle);
        card_file_handle = -1;
        card_file_path[0] = '\0';
        desk_clear();
        guarded_files_reset();
        pair_is_open = false;
        data_file_name[0] = '\0';
        highest_number = 0;
        records_base = 0;
        update_stamp = 0;
        quiet_filing = false;
        disk_failed = false;
    }

    // The engine is closed as the program closes it (stamping the key file):
    // forgetting a pair in a test never leaves the engine open for the next.
    static void release_engine_quietly() { db_close(update_stamp); }

    // Creates the pair `stem` (the "File is Empty" notice takes one key) and
    // marks it open as data_file_ensure_open does.
    static void create_pair(const char* stem) {
        FlowResult r = run_flow([&] { ASSERT_EQ(data_file_create(stem), 1); }, {KEY_ENTER});
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        pair_is_open = true;
    }

    // Closes the open pair as the Files menu does (stamp + 1, cards filed quietly).
    static void close_pair() {
        quiet_filing = true;
        FlowResult r = run_flow([] { close_data_file_pair(); }, {});
        quiet_filing = false;
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        ASSERT_FALSE(pair_is_open);
    }

    // Opens the pair `stem` with data_file_open, answering with `keys`.
    static FlowResult open_pair(const char* stem, const std::vector<int>& keys, int* result) {
        *result = -1;
        FlowResult r = run_flow([&] { *result = data_file_open(stem); }, keys);
        if (*result == 1) pair_is_open = true;
        return r;
    }

    // A new card on the desk with these names (primary first) and a comment of
    // `comment_length` letters; a long comment gives the card expansion records.
    static DeskEntry* add_card(const std::vector<std::string>& names, int comment_length = 0) {
        DeskEntry* entry = nullptr;
        FlowResult r = run_flow([&] { entry = card_load(0); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        if (entry == nullptr) return nullptr;
        std::string block;
        for (const std::string& name : names) block += name + '\0';
        EXPECT_EQ(card_area_resize(entry, 0, int(block.size())), 1);
        memcpy(entry->card.bytes + CARD_HEAD_SIZE, block.data(), block.size());
        card_set_names_length(&entry->card, int(block.size()));
        if (comment_length > 0) {
            int at = comments_offset(&entry->card);
            EXPECT_EQ(card_area_resize(entry, at, comment_length), 1);
            memset(entry->card.bytes + CARD_HEAD_SIZE + at, 'c', size_t(comment_length));
        }
        EXPECT_EQ(check_card_layout(&entry->card, nullptr, 0), 1);
        // What the creation dialogue does once the new card is complete: its
        // names are indexed and it goes onto the desk.
        for (const std::string& name : names) add_name_keys(name.c_str(), card_number(&entry->card));
        desk[desk_count++] = entry;
        return entry;
    }

    // Runs fn until it waits for a key (a message box, a question), gives the
    // screen at that moment and then takes everything the flow left on the
    // screen away, so that the next check cannot see it.
    static FlowResult stop_at_key(const std::function<void()>& fn) {
        FlowResult r = run_flow(fn, {});
        EXPECT_TRUE(r.keys_ran_out) << r.screen;
        message_box_level = 0;
        while (window_top > 0) close_window();
        screen_init();
        return r;
    }

    // Files the desk quietly; the result of file_cards.
    static int file_quietly() {
        int result = -1;
        quiet_filing = true;
        FlowResult r = run_flow([&] { result = file_cards(); }, {});
        quiet_filing = false;
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        return result;
    }

    // Every entry of key `key` in order, as "value#card".
    static std::vector<std::string> index_walk(int key) {
        std::vector<std::string> walk;
        char value[KEY_LENGTH + 1];
        int32_t card = 0;
        key_find(key, nullptr, &card);
        while (key_next(key, value, &card) == 0) walk.push_back(std::string(value) + "#" + std::to_string(card));
        return walk;
    }

    // The 505 bytes of record `number` in the card file `stem`.CRD on disk.
    std::string record_on_disk(const std::string& stem, int number) const {
        std::string bytes = tmp.read(stem + ".CRD");
        size_t at = size_t(records_base) + size_t(CARD_RECORD_SIZE) * size_t(number);
        if (bytes.size() < at + CARD_RECORD_SIZE) return "";
        return bytes.substr(at, CARD_RECORD_SIZE);
    }

    // A little-endian 16-bit word of the file `name`.
    int word_in(const std::string& name, size_t at) const {
        std::string bytes = tmp.read(name);
        if (bytes.size() < at + 2) return -1;
        return uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8);
    }

    // Overwrites bytes of the file `name` at `at`.
    void patch(const std::string& name, size_t at, const std::string& bytes) const {
        std::string all = tmp.read(name);
        if (all.size() < at + bytes.size()) all.resize(at + bytes.size(), '\0');
        all.replace(at, bytes.size(), bytes);
        tmp.write(name, all);
    }

    static std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

    TempDir tmp;
    std::string saved_cwd;
};
