// The common ground of the menu tests: a clean virtual machine with the screen
// up and the base window framed as at the main menu, an empty desk and report
// list, no pair open, and a family file pair made through the program's own
// functions in a temporary data directory (the data and index directories
// name it; the working directory is another, empty one).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "storage/storage.h"
#include "support/harness.h"

class MenusTest : public ::testing::Test {
public:
    void SetUp() override {
        harness_reset();
        screen_init();
        show_title_screen();
        guarded_files_reset();
        config_set_defaults();
        ASSERT_TRUE(desk_tables_alloc());
        disk_failed = false;
        quiet_filing = false;
        in_help = false;
        report_list_clear();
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
        report_list_clear();
        fs_clear_faults();
        fs_set_free_space_override(-1);
        fs_change_dir(saved_cwd.c_str());
    }

    // Drops whatever pair is open without filing anything more.
    static void forget_pair() {
        disk_failed = false; // else the closing calls below would end the program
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
        quiet_filing = false;
    }

    // Creates the pair `stem` (the "File is Empty" notice takes one key) and
    // marks it open as data_file_ensure_open does.
    static void create_pair(const char* stem) {
        FlowResult r = run_flow([&] { ASSERT_EQ(data_file_create(stem), 1); }, {KEY_ENTER});
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        snprintf(data_file_name, sizeof data_file_name, "%s", stem);
        pair_is_open = true;
        screen_init(); // the notice was written over the title screen
        show_title_screen();
    }

    // A new card on the desk with these names (primary first), indexed as the
    // creation dialogue indexes it.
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
        EXPECT_EQ(check_card_layout(&entry->card, nullptr, 0), 1);
        for (const std::string& name : names) add_name_keys(name.c_str(), card_number(&entry->card));
        desk[desk_count++] = entry;
        return entry;
    }

    // Links the two cards as spouses, on both cards.
    static void marry(DeskEntry* a, DeskEntry* b) {
        link_spouse(a, b);
        link_spouse(b, a);
    }
    // One half of a marriage: a spouse link to `other` on the card of `e`.
    static void link_spouse(DeskEntry* e, const DeskEntry* other) {
        ASSERT_EQ(card_area_resize(e, spouse_link_offset(&e->card, 0), SPOUSE_LINK_SIZE), 1);
        card_set_spouse_count(&e->card, 1);
        SpouseLink link = {};
        link.spouse = card_number(&other->card);
        ASSERT_EQ(spouse_link_write(&e->card, 0, &link), 1);
        ASSERT_EQ(check_card_layout(&e->card, nullptr, 0), 1);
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

    // Cards with names filed into a fresh pair `stem` and left on the desk
    // as Saved; the first card's number is 1.
    static void family_on_desk(const char* stem, const std::vector<std::string>& primaries) {
        create_pair(stem);
        for (const std::string& name : primaries) ASSERT_NE(add_card({name}), nullptr);
        ASSERT_EQ(file_quietly(), 1);
    }

    // The numbers of the cards on the desk, in desk order.
    static std::vector<int> desk_numbers() {
        std::vector<int> numbers;
        for (int i = 0; i < desk_count; i++) numbers.push_back(card_number(&desk[i]->card));
        return numbers;
    }

    // The 505 bytes of record `number` of the card file `stem`.CRD on disk.
    std::string record_on_disk(const std::string& stem, int number) const {
        std::string bytes = data.read(stem + ".CRD");
        size_t at = size_t(records_base) + size_t(CARD_RECORD_SIZE) * size_t(number);
        if (bytes.size() < at + CARD_RECORD_SIZE) return "";
        return bytes.substr(at, CARD_RECORD_SIZE);
    }

    // The primary name held by a record image, "" when it holds none.
    static std::string name_in_record(const std::string& record) {
        if (record.size() < size_t(CARD_HEAD_SIZE) + 1) return "";
        return std::string(record.c_str() + CARD_HEAD_SIZE);
    }

    TempDir data; // the data and index directory
    TempDir work; // the working directory
    std::string saved_cwd;
};
