// The common ground of the setup tests: a clean virtual machine with the screen
// framed as at the main menu, the built-in settings and event table, no pair
// open, a working directory of its own (where kinfolio.cfg is written) and a
// data directory for family files made through the program's own functions.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "files/files.h"
#include "platform/platform.h"
#include "reports/reports.h"
#include "screen/screen.h"
#include "setup/setup.h"
#include "shell/shell.h"
#include "storage/storage.h"
#include "support/harness.h"

class SetupTest : public ::testing::Test {
public:
    void SetUp() override {
        harness_reset();
        screen_init();
        show_title_screen();
        guarded_files_reset();
        config_set_defaults();
        print_channel_reset();
        ASSERT_TRUE(desk_tables_alloc());
        disk_failed = false;
        quiet_filing = false;
        in_help = false;
        in_printer_setup = false;
        text_changed = false;
        insert_mode = false;
        char cwd[1024];
        ASSERT_TRUE(fs_current_dir(cwd, sizeof cwd));
        saved_cwd = cwd;
        ASSERT_TRUE(fs_change_dir(work.path().c_str()));
        snprintf(data_directory, sizeof data_directory, "%s/", data.path().c_str());
        snprintf(index_directory, sizeof index_directory, "%s/", data.path().c_str());
        event_table_default(&event_table);
        compute_event_layout();
    }

    void TearDown() override {
        while (window_top > 0) close_window();
        message_box_level = 0;
        forget_pair();
        event_table_default(&event_table);
        compute_event_layout();
        fs_clear_faults();
        fs_change_dir(saved_cwd.c_str());
    }

    // Drops whatever pair is open without filing anything more.
    static void forget_pair() {
        disk_failed = false;
        if (db_mode != 0) db_close(update_stamp);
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
    }

    // Creates the pair `stem` with the table in memory (the "File is Empty"
    // notice takes one key) and marks it open as data_file_ensure_open does.
    static void create_pair(const char* stem) {
        FlowResult r = run_flow([&] { ASSERT_EQ(data_file_create(stem), 1); }, {KEY_ENTER});
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        snprintf(data_file_name, sizeof data_file_name, "%s", stem);
        pair_is_open = true;
        screen_init();
        show_title_screen();
    }

    // The event table stored in the header of the card file `stem`.CRD.
    EventTable table_on_disk(const std::string& stem) const {
        std::string bytes = data.read(stem + ".CRD");
        EventTable table = {};
        EXPECT_GE(bytes.size(), size_t(CRD_EVENT_TABLE_AT + EVENT_TABLE_SIZE));
        if (bytes.size() >= size_t(CRD_EVENT_TABLE_AT + EVENT_TABLE_SIZE))
            event_table_decode(reinterpret_cast<const uint8_t*>(bytes.data()) + CRD_EVENT_TABLE_AT, &table);
        return table;
    }

    // A flow that must run to its end with the window stack as it began.
    static FlowResult run_whole(const std::function<void()>& fn, const std::vector<int>& keys) {
        int top = window_top;
        FlowResult r = run_flow(fn, keys);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
        EXPECT_EQ(window_top, top);
        return r;
    }

    // Keys that type a text.
    static std::vector<int> typed(const std::string& text) {
        std::vector<int> keys;
        for (char c : text) keys.push_back(static_cast<unsigned char>(c));
        return keys;
    }

    // Joins key lists.
    static std::vector<int> keys_of(std::initializer_list<std::vector<int>> parts) {
        std::vector<int> keys;
        for (const std::vector<int>& part : parts) keys.insert(keys.end(), part.begin(), part.end());
        return keys;
    }

    TempDir data; // the data and index directory
    TempDir work; // the working directory
    std::string saved_cwd;
};
