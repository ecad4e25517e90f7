// The common ground of the menu tests: the family file ground with the base
// window framed as at the main menu and no pair open. The pairs a test makes
// live in a temporary data directory (the data and index directories name it;
// the working directory is another, empty one).
#pragma once

#include <string>
#include <vector>

#include "support/family_file.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

class MenusTest : public FamilyFileTest {
public:
    MenusTest() { ground.place = FAMILY_IN_DATA_DIR; }

    void SetUp() override {
        FamilyFileTest::SetUp();
        show_title_screen();
    }

    // Creates the pair `stem` (the "File is Empty" notice takes one key),
    // marks it open as data_file_ensure_open does and frames the screen
    // again, since the notice was written over the title screen.
    static void create_pair(const char* stem) {
        FamilyFileTest::create_pair(stem);
        screen_init();
        show_title_screen();
    }

    // Cards with names filed into a fresh pair `stem` and left on the desk
    // as Saved; the first card's number is 1.
    static void family_on_desk(const char* stem, const std::vector<std::string>& primaries) {
        create_pair(stem);
        for (const std::string& name : primaries) ASSERT_NE(add_card({name}), nullptr);
        ASSERT_TRUE(status_ok(file_quietly()));
    }

    // The numbers of the cards on the desk, in desk order.
    static std::vector<int> desk_numbers() {
        std::vector<int> numbers;
        for (int i = 0; i < session().family.desk_count; i++)
            numbers.push_back(card_number(&session().family.desk[i]->card));
        return numbers;
    }

    // The primary name held by a record image, "" when it holds none.
    static std::string name_in_record(const std::string& record) {
        if (record.size() < size_t(CARD_HEAD_SIZE) + 1) return "";
        return std::string(record.c_str() + CARD_HEAD_SIZE);
    }
};
