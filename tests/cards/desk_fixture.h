// The ground of the desk tests: a clean virtual machine with the screen up, a
// new empty data file pair in a temporary directory, the default event table
// and an empty desk. Cards are put into the file through the program's own
// creation and filing, or written as raw records to build damaged files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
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

class DeskTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A death test stops the program at a message box it waits on; the
        // child runs the test afresh so that it starts from a clean process.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        harness_reset();
        screen_init();
        guarded_files_reset();
        config_set_defaults();
        disk_failed = false;
        quiet_filing = true;
        char cwd[1024];
        ASSERT_TRUE(fs_current_dir(cwd, sizeof cwd));
        saved_cwd = cwd;
        ASSERT_TRUE(fs_change_dir(tmp.path().c_str()));
        data_directory[0] = 0;
        index_directory[0] = 0;
        const char* path = getenv("PATH");
        saved_path = path ? path : "";
        setenv("PATH", "", 1);
        event_table_default(&event_table);
        compute_event_layout();
        ASSERT_TRUE(desk_tables_alloc());
        desk_clear();
        // A new pair tells that it is empty and waits for a key.
        FlowResult r = run_flow([] { ASSERT_EQ(data_file_create("FAM"), 1); }, {KEY_ENTER});
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        pair_is_open = true;
    }

    void TearDown() override {
        vconsole_clear_keys();
        vconsole_push_keys(std::vector<int>(20, KEY_ENTER)); // whatever closing may say
        if (pair_is_open) {
            run_flow([] { close_data_file_pair(); }, {});
        }
        desk_clear();
        pair_is_open = false;
        if (card_file_handle >= 0) guarded_close(card_file_handle);
        card_file_handle = -1;
        guarded_files_reset();
        fs_clear_faults();
        quiet_filing = false;
        disk_failed = false;
        fs_change_dir(saved_cwd.c_str());
        setenv("PATH", saved_path.c_str(), 1);
    }

    // Runs fn and expects it to read exactly `keys` (one per message box).
    void run_ok(const std::function<void()>& fn, const std::vector<int>& keys = {}) {
        vconsole_clear_keys();
        FlowResult r = run_flow(fn, keys);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
    }

    // The screen at the first key the flow waits for (a flow that allocates
    // nothing before that wait, so that ending it there leaks nothing).
    std::string screen_at_wait(const std::function<void()>& fn) {
        vconsole_clear_keys();
        FlowResult r = run_flow(fn, {});
        EXPECT_TRUE(r.keys_ran_out) << r.screen;
        return r.screen;
    }

    // New cards named as given, filed, and the desk emptied: cards 1..n.
    void make_cards(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            DeskEntry* entry = card_load(0);
            ASSERT_NE(entry, nullptr);
            memcpy(entry->card.bytes + CARD_HEAD_SIZE, name.c_str(), name.size() + 1);
            card_set_names_length(&entry->card, int(name.size() + 1));
            desk[desk_count++] = entry;
            if (desk_count == DESK_LIMIT) {
                ASSERT_EQ(file_cards(), 1);
                desk_clear();
            }
        }
        ASSERT_EQ(file_cards(), 1);
        desk_clear();
    }

    // Raw record bytes into the card file at record `number` (no checks).
    void put_record(int number, const uint8_t* record) {
        long at = records_base + long(CARD_RECORD_SIZE) * number;
        ASSERT_EQ(fs_seek(card_file_handle, at, 0), at);
        ASSERT_EQ(fs_write(card_file_handle, record, CARD_RECORD_SIZE), CARD_RECORD_SIZE);
    }
    void get_record(int number, uint8_t* record) {
        long at = records_base + long(CARD_RECORD_SIZE) * number;
        ASSERT_EQ(fs_seek(card_file_handle, at, 0), at);
        ASSERT_EQ(fs_read(card_file_handle, record, CARD_RECORD_SIZE), CARD_RECORD_SIZE);
    }

    TempDir tmp;
    std::string saved_cwd;
    std::string saved_path;
};

// The text of a screen dump contains `text`.
inline bool shows(const std::string& screen, const std::string& text) {
    return screen.find(text) != std::string::npos;
}
