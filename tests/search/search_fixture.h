// The ground of the search tests: a clean virtual machine with the screen up,
// a new data file pair in a temporary directory, an empty desk and an empty
// report list. Cards are made through the program's own functions: a new card
// from card_load(0) with its names, its keys added to the index, filed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

// A window of ten lines: rows 6..15, text from column 11.
constexpr ScreenRect TEN_LINE_WINDOW = {10, 5, 70, 16};
constexpr int TEN_TOP_ROW = 6;
constexpr int TEN_LEFT_COL = 11;

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        report_list_clear();
        FlowResult r = run_flow([] { ASSERT_EQ(data_file_create("FAM"), 1); }, {KEY_ENTER});
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        pair_is_open = true;
    }

    void TearDown() override {
        clear_screen_state();
        vconsole_clear_keys();
        vconsole_push_keys(std::vector<int>(20, KEY_ENTER));
        if (pair_is_open) run_flow([] { close_data_file_pair(); }, {});
        desk_clear();
        report_list_clear();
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

    // Takes away whatever a flow stopped at a key left on the screen.
    static void clear_screen_state() {
        message_box_level = 0;
        while (window_top > 0) close_window();
        screen_init();
        vconsole_clear_tones();
    }

    // One new card with these names (primary first; none gives an empty
    // names block), its keys in the index; filed and released. Its number.
    static int make_card(const std::vector<std::string>& names) {
        DeskEntry* entry = nullptr;
        FlowResult r = run_flow([&] { entry = card_load(0); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        if (entry == nullptr) return 0;
        std::string block;
        for (const std::string& name : names) block += name + '\0';
        if (!block.empty()) {
            EXPECT_EQ(card_area_resize(entry, 0, int(block.size())), 1);
            memcpy(entry->card.bytes + CARD_HEAD_SIZE, block.data(), block.size());
            card_set_names_length(&entry->card, int(block.size()));
        }
        card_set_text(&entry->card, CARD_BIRTH_PLACE, "Leeds");
        int number = card_number(&entry->card);
        for (const std::string& name : names) add_name_keys(name.c_str(), number);
        desk[desk_count++] = entry;
        EXPECT_EQ(file_cards(), 1);
        desk_clear();
        return number;
    }
    static void make_cards(const std::vector<std::string>& primary_names) {
        for (const std::string& name : primary_names) make_card({name});
    }

    // Deletes card `number` as "Delete a Card" does once it is confirmed.
    static void delete_card(int number) {
        FlowResult r = run_flow([&] {
            DeskEntry* entry = desk_take(number);
            ASSERT_NE(entry, nullptr);
            ASSERT_EQ(card_delete(entry), 1);
        }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
    }

    // Runs fn with the keys; expects it to end having read them all.
    static FlowResult run_all(const std::function<void()>& fn, const std::vector<int>& keys) {
        vconsole_clear_keys();
        vconsole_clear_tones();
        FlowResult r = run_flow(fn, keys);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
        return r;
    }

    // Runs fn with the keys until it waits for one more; the screen is then as
    // the user sees it at that wait (read it before clear_screen_state).
    static FlowResult run_until_wait(const std::function<void()>& fn, const std::vector<int>& keys) {
        vconsole_clear_keys();
        vconsole_clear_tones();
        FlowResult r = run_flow(fn, keys);
        EXPECT_TRUE(r.keys_ran_out) << r.screen;
        return r;
    }

    TempDir tmp;
    std::string saved_cwd;
    std::string saved_path;
};

// Keys that type a text.
inline std::vector<int> typed(const std::string& text) {
    std::vector<int> keys;
    for (unsigned char c : text) keys.push_back(c);
    return keys;
}
inline std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A list line as the list draws it (mode 0, name from column 1).
inline std::string list_row(const std::string& name, int number, const char* status) {
    char text[100];
    snprintf(text, sizeof text, " %-34s %-5d  %s", name.c_str(), number, status);
    return rtrim(text);
}

// The text of logical line `line` of a window whose inner area starts at
// (top_row, left_col), trailing blanks removed.
inline std::string window_line(int top_row, int left_col, int line, int width = 56) {
    return rtrim(screen_text(top_row + line, left_col, width));
}
inline std::string ten_line(int line) { return window_line(TEN_TOP_ROW, TEN_LEFT_COL, line, 59); }

// Tones of a frequency sounded since the last clear.
inline int tones_of(int frequency) {
    int n = 0;
    for (int hz : vconsole_tones())
        if (hz == frequency) n++;
    return n;
}
