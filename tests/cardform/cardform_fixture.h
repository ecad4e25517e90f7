// The ground of the card form tests: a clean virtual machine with the screen
// frame up, a new empty family file in a temporary directory (the data and
// index directories are that directory), the default event table and an empty
// desk. Cards are made with the program's own functions: a new card from the
// number pool, its names put into its names block and the index.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "files/files.h"
#include "form/form.h"
#include "links/links.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "storage/storage.h"
#include "support/harness.h"

class CardFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_reset();
        screen_init();
        guarded_files_reset();
        config_set_defaults();
        disk_failed = false;
        quiet_filing = true;
        current_year = 2024;
        snprintf(data_directory, sizeof data_directory, "%s/", tmp.path().c_str());
        snprintf(index_directory, sizeof index_directory, "%s/", tmp.path().c_str());
        const char* path = getenv("PATH");
        saved_path = path ? path : "";
        setenv("PATH", "", 1);
        event_table_default(&event_table);
        compute_event_layout();
        ASSERT_TRUE(desk_tables_alloc());
        desk_clear();
        // A new pair tells that it is empty and waits for a key. Each set-up
        // of a test gets a pair of its own.
        static int pairs = 0;
        std::string stem = "FAM" + std::to_string(++pairs);
        FlowResult r = run_flow([&] { ASSERT_EQ(data_file_create(stem.c_str()), 1); }, {KEY_ENTER});
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        pair_is_open = true;
        show_title_screen();
        clear_window();
        text_changed = false;
        insert_mode = false;
    }

    void TearDown() override {
        message_box_level = 0;
        while (window_top > 0) close_window();
        vconsole_clear_keys();
        vconsole_push_keys(std::vector<int>(20, KEY_ENTER)); // whatever closing may say
        if (pair_is_open) run_flow([] { close_data_file_pair(); }, {});
        desk_clear();
        pair_is_open = false;
        if (card_file_handle >= 0) guarded_close(card_file_handle);
        card_file_handle = -1;
        guarded_files_reset();
        fs_clear_faults();
        quiet_filing = false;
        disk_failed = false;
        setenv("PATH", saved_path.c_str(), 1);
    }

    // A fresh family file for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }

    // A new card on the desk with these names (primary first), their keys in
    // the index.
    static DeskEntry* add_card(const std::vector<std::string>& names) {
        DeskEntry* entry = nullptr;
        FlowResult r = run_flow([&] { entry = card_load(0); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        if (entry == nullptr) return nullptr;
        std::string block;
        for (const std::string& name : names) block += name + '\0';
        EXPECT_EQ(card_area_resize(entry, 0, int(block.size())), 1);
        memcpy(entry->card.bytes + CARD_HEAD_SIZE, block.data(), block.size());
        card_set_names_length(&entry->card, int(block.size()));
        for (const std::string& name : names) add_name_keys(name.c_str(), card_number(&entry->card));
        desk[desk_count++] = entry;
        return entry;
    }

    // Links two cards as spouses, on both cards.
    static void marry(DeskEntry* a, DeskEntry* b) {
        for (auto [one, other] : {std::pair{a, b}, std::pair{b, a}}) {
            int i = card_spouse_count(&one->card);
            ASSERT_EQ(card_area_resize(one, spouse_link_offset(&one->card, i), SPOUSE_LINK_SIZE), 1);
            card_set_spouse_count(&one->card, i + 1);
            SpouseLink link = {};
            link.spouse = card_number(&other->card);
            ASSERT_EQ(spouse_link_write(&one->card, i, &link), 1);
        }
    }

    // The names block of a card, names separated by "|".
    static std::string names_of(const DeskEntry* entry) {
        std::string all;
        for (int i = 0; i < card_name_count(&entry->card); i++) {
            if (i > 0) all += "|";
            all += card_name(&entry->card, i);
        }
        return all;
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

    // The card screen for `entry`: a tab window over the frame with the
    // card's image, as the Get Card screen shows it before editing.
    static void open_card_screen(DeskEntry* entry) {
        current_card = entry;
        open_tab_window("CARD");
        FlowResult r = run_flow([] { show_card_image(); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
    }

    // The screen row of window line n of the current window (scroll 0).
    static int row_of(int n) { return current_window->inner.top + n - current_window->scroll; }

    // Runs fn with the keys; expects it to use them all and end by itself.
    static FlowResult run_all(const std::function<void()>& fn, const std::vector<int>& keys) {
        FlowResult r = run_flow(fn, keys);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
        return r;
    }

    // Runs fn until it waits for a key after `keys`; gives the screen then.
    static FlowResult run_until_wait(const std::function<void()>& fn, const std::vector<int>& keys) {
        FlowResult r = run_flow(fn, keys);
        EXPECT_TRUE(r.keys_ran_out) << r.screen;
        return r;
    }

    // The codes of a typed text followed by more keys.
    static std::vector<int> typed(const std::string& text, std::vector<int> after = {}) {
        std::vector<int> keys(text.begin(), text.end());
        keys.insert(keys.end(), after.begin(), after.end());
        return keys;
    }
    static std::vector<int> join(std::vector<std::vector<int>> parts) {
        std::vector<int> all;
        for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }

    TempDir tmp;
    std::string saved_path;
};
