// The ground of the desk tests: the family file ground with a new empty data
// file pair in the temporary working directory, filed quietly, and closed at
// the end of each test. Cards are put into the file through the program's own
// creation and filing, or written as raw records to build damaged files.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/family_file.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

class DeskTest : public FamilyFileTest {
protected:
    DeskTest() { ground = quiet_pair_ground(FAMILY_IN_WORKING_DIR); }

    void SetUp() override {
        // A death test stops the program at a message box it waits on; the
        // child runs the test afresh so that it starts from a clean process.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        FamilyFileTest::SetUp();
    }

    // Runs fn and expects it to read exactly `keys` (one per message box).
    void run_ok(const std::function<void()>& fn, const std::vector<int>& keys = {}) {
        vconsole_clear_keys();
        run_all(fn, keys);
    }

    // The screen at the first key the flow waits for (a flow that allocates
    // nothing before that wait, so that ending it there leaks nothing).
    std::string screen_at_wait(const std::function<void()>& fn) {
        vconsole_clear_keys();
        return run_until_wait(fn, {}).screen;
    }

    // New cards named as given, filed, and the desk emptied: cards 1..n.
    void make_cards(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            DeskEntry* entry = nullptr;
            ASSERT_TRUE(card_load(session().family, 0, &entry).is_ok());
            ASSERT_NE(entry, nullptr);
            memcpy(entry->card.bytes + CARD_HEAD_SIZE, name.c_str(), name.size() + 1);
            card_set_names_length(&entry->card, int(name.size() + 1));
            session().family.desk[session().family.desk_count++] = entry;
            if (session().family.desk_count == DESK_LIMIT) {
                ASSERT_TRUE(status_ok(file_cards(session().family)));
                desk_clear(session().family);
            }
        }
        ASSERT_TRUE(status_ok(file_cards(session().family)));
        desk_clear(session().family);
    }

    // Raw record bytes into the card file at record `number` (no checks).
    void put_record(int number, const uint8_t* record) {
        long at = session().family.records_base + long(CARD_RECORD_SIZE) * number;
        ASSERT_EQ(fs_seek(session().family.card_file_handle, at, 0), at);
        ASSERT_EQ(fs_write(session().family.card_file_handle, record, CARD_RECORD_SIZE), CARD_RECORD_SIZE);
    }
    void get_record(int number, uint8_t* record) {
        long at = session().family.records_base + long(CARD_RECORD_SIZE) * number;
        ASSERT_EQ(fs_seek(session().family.card_file_handle, at, 0), at);
        ASSERT_EQ(fs_read(session().family.card_file_handle, record, CARD_RECORD_SIZE), CARD_RECORD_SIZE);
    }
};

// The text of a screen dump contains `text`.
inline bool shows(const std::string& screen, const std::string& text) {
    return screen.find(text) != std::string::npos;
}
