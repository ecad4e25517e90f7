// The ground of the card image tests: the family file ground with no data
// file open. Cards are built in memory with the program's own card functions
// and put on the desk, where card_get finds the linked ones.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "form/form.h"
#include "support/family_file.h"

using namespace kinfolio;

// n underscores, the blank of an empty field.
inline std::string blanks(int n) {
    return std::string(size_t(n), '_');
}
// text padded with blanks to width (never cut), as "%-*s" does.
inline std::string pad(const std::string& text, int width) {
    return text.size() >= size_t(width) ? text : text + std::string(size_t(width) - text.size(), ' ');
}

class ImageTest : public FamilyFileTest {
protected:
    void SetUp() override {
        FamilyFileTest::SetUp();
        session().family.pair_is_open = false;
        session().family.highest_number = 0;
    }
    void TearDown() override {
        FamilyFileTest::TearDown();
        // A test may have changed the event table.
        event_table_default(&session().family.event_table);
        compute_event_layout(session().family);
    }

    // A card on the desk with the given number, sex and names.
    DeskEntry* add_card(int number, int sex, const std::vector<std::string>& names = {}) {
        DeskEntry* entry = card_entry_new(session().family);
        EXPECT_NE(entry, nullptr);
        card_set_number(&entry->card, uint16_t(number));
        card_set_sex(&entry->card, sex);
        set_names(entry, names);
        entry->status = CARD_UNCHANGED;
        session().family.desk[session().family.desk_count++] = entry;
        return entry;
    }

    // Fills the empty names block of the card.
    void set_names(DeskEntry* entry, const std::vector<std::string>& names) {
        int total = 0;
        for (const std::string& name : names) total += int(name.size()) + 1;
        if (total == 0) return;
        ASSERT_TRUE(card_area_resize(entry, 0, total).is_ok());
        int at = 0;
        for (const std::string& name : names) {
            int width = int(name.size()) + 1;
            ASSERT_EQ(card_text_put(&entry->card, CARD_HEAD_SIZE + at, width, name.c_str()), 1);
            at += width;
        }
        card_set_names_length(&entry->card, total);
    }

    // A spouse link at the end of the card's list (the count is raised first,
    // then room made at the new last link, as the program adds links).
    void add_spouse(DeskEntry* entry, int number, PackedDate married = 0, const char* place = "",
                    int end_reason = 0, PackedDate end = 0, int name_choice = 0) {
        CardRecord* card = &entry->card;
        int i = card_spouse_count(card);
        card_set_spouse_count(card, i + 1);
        ASSERT_TRUE(card_area_resize(entry, spouse_link_offset(card, i), SPOUSE_LINK_SIZE).is_ok());
        SpouseLink link;
        memset(&link, 0, sizeof link);
        link.spouse = uint16_t(number);
        link.marriage_date = married;
        strncpy(link.marriage_place, place, sizeof link.marriage_place - 1);
        link.end = end;
        if (end_reason < END_REASON_COUNT)
            spouse_set_end_reason(&link, end_reason);
        else
            link.end |= uint32_t(end_reason) & 0x07u; // a code a damaged card may hold
        spouse_set_name_choice(&link, name_choice);
        ASSERT_EQ(spouse_link_write(card, i, &link), 1);
    }

    void add_parent(DeskEntry* entry, int number, int relation = 0, int name_choice = 0) {
        add_kin(entry, true, number, relation, name_choice);
    }
    void add_child(DeskEntry* entry, int number, int relation = 0, int name_choice = 0) {
        add_kin(entry, false, number, relation, name_choice);
    }

    // The comment text of a card that has none yet.
    void set_comments(DeskEntry* entry, const std::string& text) {
        int at = comments_offset(&entry->card);
        ASSERT_TRUE(card_area_resize(entry, at, int(text.size())).is_ok());
        ASSERT_EQ(card_text_put(&entry->card, CARD_HEAD_SIZE + at, int(text.size()) + 1, text.c_str()), 1);
    }

    // Line n of current_card, built in a flow that may answer `keys` message
    // boxes and must not wait for more.
    std::string line(int n, const std::vector<int>& keys = {}) {
        std::string text;
        FlowResult r = run_flow(
            [&] {
                char buffer[CARD_LINE_SIZE];
                text = card_image_line(session(), buffer, n);
            },
            keys);
        EXPECT_FALSE(r.keys_ran_out) << "line " << n << "\n" << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << "line " << n;
        return text;
    }

    // Runs a drawing that must show no message box.
    void draw(const std::function<void()>& fn) {
        FlowResult r = run_flow(fn, {});
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
    }

private:
    // A parent or child link at the end of its list, added as add_spouse adds one.
    void add_kin(DeskEntry* entry, bool parent, int number, int relation, int name_choice) {
        CardRecord* card = &entry->card;
        int i = parent ? card_parent_count(card) : card_child_count(card);
        if (parent)
            card_set_parent_count(card, i + 1);
        else
            card_set_child_count(card, i + 1);
        int at = parent ? parent_link_offset(card, i) : child_link_offset(card, i);
        ASSERT_TRUE(card_area_resize(entry, at, KIN_LINK_SIZE).is_ok());
        const KinLink* link = kin(number, relation, name_choice);
        ASSERT_EQ(parent ? parent_link_write(card, i, link) : child_link_write(card, i, link), 1);
    }

    KinLink kin_link;
    const KinLink* kin(int number, int relation, int name_choice) {
        memset(&kin_link, 0, sizeof kin_link);
        kin_link.number = uint16_t(number);
        kin_set_relation(&kin_link, relation);
        kin_set_name_choice(&kin_link, name_choice);
        return &kin_link;
    }
};
