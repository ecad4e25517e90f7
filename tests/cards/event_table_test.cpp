// The event table: the default, its stored form, its checks and the layout that
// places every event's data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cards/cards.h"
#include "form/form.h"
#include "support/harness.h"
#include "support/status_checks.h"

using namespace kinfolio;

// Checks how an event table becomes places for event data: the table's counts and definitions are
// checked first, and the layout is then computed from them as offsets and a block size. The layout
// tests share the one table in session(); set_table fills it and TearDown puts the default back,
// so that no test sees another's table. Marriage, birth and death stay out of the event block. The
// other dates fill it in role order at 29 bytes each, and texts of 26 bytes follow.
class EventLayout : public ::testing::Test {
protected:
    void TearDown() override {
        // The table must be back before the layout is computed, because the layout is derived from
        // what the table holds at that moment.
        event_table_default(&session().family.event_table);
        compute_event_layout(session().family);
    }
    static void set_table(std::initializer_list<EventDef> defs, int dates, int texts) {
        // Zeroing first leaves the definitions past the list, and the counts from 2 on, empty. The
        // counts are separate arguments so that a case can make them disagree with the
        // definitions. The list must fit into defs, since the loop does not check.
        memset(&session().family.event_table, 0, sizeof session().family.event_table);
        session().family.event_table.counts[0] = uint8_t(dates);
        session().family.event_table.counts[1] = uint8_t(texts);
        int i = 0;
        for (const EventDef& def : defs) session().family.event_table.defs[i++] = def;
    }
};

TEST_F(EventLayout, DefaultTableAndItsLayout) {
    EventTable table;
    event_table_default(&table);
    const uint8_t counts[6] = {5, 1, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(table.counts, counts, 6), 0);
    const char* labels[6] = {"Married", "Birth  ", "Chrstn ", "Death  ", "Burial ", "Source "};
    const int types[6] = {0, 0, 0, 0, 0, 2};
    const int roles[6] = {0, 1, 3, 2, 4, 0};
    for (int i = 0; i < 6; i++) {
        EXPECT_STREQ(table.defs[i].label, labels[i]);
        EXPECT_EQ(table.defs[i].type, types[i]);
        EXPECT_EQ(table.defs[i].role, roles[i]);
    }
    EXPECT_EQ(event_count(&table), 6);
    EXPECT_TRUE(status_ok(check_event_table(&table)));

    // The layout in force before any file is opened is the default's.
    int16_t before[EVENT_DEF_LIMIT];
    // Taken before this test touches the session's table, so that the comparison below shows a
    // fresh computation changing nothing.
    memcpy(before, session().family.event_offset, sizeof before);
    int block = session().family.event_block_size;
    session().family.event_table = table;
    ASSERT_TRUE(check_event_table(&session().family.event_table).is_ok());
    compute_event_layout(session().family);
    EXPECT_EQ(memcmp(before, session().family.event_offset, sizeof before), 0);
    EXPECT_EQ(block, 84);
    EXPECT_EQ(session().family.event_block_size, 84);
    EXPECT_EQ(session().family.marriage_event, 0);
    EXPECT_EQ(session().family.birth_event, 1);
    EXPECT_EQ(session().family.death_event, 3);
    // Birth and death get negative offsets, 29 apart, as they lie before the block. Inside it a
    // date sits at (role - 3) * 29, so role 3 is at 0 and role 4 at 29; the source follows at 58,
    // and 58 + 26 gives the block size of 84.
    const int16_t offsets[6] = {EVENT_NOT_STORED, -63, 0, -34, 29, 58};
    for (int i = 0; i < 6; i++) EXPECT_EQ(session().family.event_offset[i], offsets[i]) << i;
}

TEST_F(EventLayout, StoredBytesRoundTrip) {
    uint8_t bytes[EVENT_TABLE_SIZE];
    // The product wraps at 256, and as 37 is odd a value comes back only after 256 steps, so
    // misplaced bytes show up in the comparison.
    for (int i = 0; i < EVENT_TABLE_SIZE; i++) bytes[i] = uint8_t(i * 37 + 11); // labels without zeros too
    EventTable table;
    event_table_decode(bytes, &table);
    uint8_t again[EVENT_TABLE_SIZE];
    event_table_encode(&table, again);
    // These bytes make no valid table, so the round trip also requires that decoding and encoding
    // neither reject nor tidy anything.
    EXPECT_EQ(memcmp(bytes, again, sizeof bytes), 0);
    // The ninth character is the terminator, which decoding must supply even when the eight before
    // it are all non-zero.
    for (int i = 0; i < EVENT_DEF_LIMIT; i++) EXPECT_EQ(table.defs[i].label[8], 0);
}

TEST_F(EventLayout, TablesOfOtherShapes) {
    // Marriage, birth and death only: no event block.
    set_table({{1, 0, "Married"}, {0, 2, "Death  "}, {1, 1, "Birth  "}}, 3, 0);
    ASSERT_TRUE(check_event_table(&session().family.event_table).is_ok());
    compute_event_layout(session().family);
    // The three dates kept outside the block are the whole table, so nothing is left to store in
    // it.
    EXPECT_EQ(session().family.event_block_size, 0);
    // These are positions in the table, not roles: birth has role 1 but is listed third, hence 2.
    EXPECT_EQ(session().family.birth_event, 2);
    EXPECT_EQ(session().family.death_event, 1);
    EXPECT_EQ(session().family.event_offset[0], EVENT_NOT_STORED);

    // Text events follow the date slots, in role order.
    set_table({{0, 0, "Married"},
               {2, 1, "Occup  "},
               {0, 1, "Birth  "},
               {0, 2, "Death  "},
               {1, 4, "Emigr  "},
               {1, 3, "Bapt   "},
               {2, 0, "Source "}},
              5, 2);
    ASSERT_TRUE(check_event_table(&session().family.event_table).is_ok());
    compute_event_layout(session().family);
    // Type 1 events share the date slots with type 0: role 3 comes first although it is listed
    // after role 4.
    EXPECT_EQ(session().family.event_offset[5], 0);
    EXPECT_EQ(session().family.event_offset[4], 29);
    EXPECT_EQ(session().family.event_offset[6], 58);
    // Two dates take 58 bytes. This text has role 1, so it goes behind the text with role 0,
    // although the table lists it earlier.
    EXPECT_EQ(session().family.event_offset[1], 58 + 26);
    EXPECT_EQ(session().family.event_block_size, 58 + 52);
}

TEST_F(EventLayout, BrokenTablesAreReportedAndKeptSmall) {
    // The arrays behind the initializer lists live as long as cases itself, so the loop can still
    // read them.
    const struct {
        const char* what;
        std::initializer_list<EventDef> defs;
        int dates, texts;
        const char* fault;
    } cases[] = {
        {"first is not the marriage",
         {{0, 1, "Birth  "}, {0, 0, "Married"}, {0, 2, "Death  "}},
         3,
         0,
         "event 0"},
        {"role twice", {{0, 0, "Married"}, {0, 1, "Birth  "}, {0, 1, "Death  "}}, 3, 0, "role"},
        {"slot beyond the count",
         {{0, 0, "Married"}, {0, 1, "Birth  "}, {0, 2, "Death  "}, {0, 200, "Odd    "}},
         4,
         0,
         "role"},
        {"text slot beyond the count",
         {{0, 0, "Married"}, {0, 1, "Birth  "}, {0, 2, "Death  "}, {2, 90, "Odd    "}},
         3,
         1,
         "role"},
        {"no death", {{0, 0, "Married"}, {0, 1, "Birth  "}}, 2, 0, "at least 3"},
        {"type 7",
         {{0, 0, "Married"}, {0, 1, "Birth  "}, {0, 2, "Death  "}, {7, 0, "Odd    "}},
         3,
         1,
         "type 7"},
        {"counts disagree",
         {{0, 0, "Married"}, {0, 1, "Birth  "}, {0, 2, "Death  "}, {2, 0, "Src    "}},
         4,
         0,
         "date events"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        set_table(k.defs, k.dates, k.texts);
        Status table = check_event_table(&session().family.event_table);
        EXPECT_EQ(table, FAULT_FOUND);
        // The message has to name the fault planted, or a case could pass because some other check
        // failed.
        EXPECT_NE(table.message().find(k.fault), std::string::npos) << table.message();
        // Role 200 taken at face value would put its data at (200 - 3) * 29 = 5713, far beyond the
        // limit tested next.
        compute_event_layout(session().family); // a layout all the same, inside its bounds
        EXPECT_LE(session().family.event_block_size,
                  (EVENT_LIMIT - 3) * DATE_EVENT_SIZE + EVENT_LIMIT * TEXT_EVENT_SIZE);
    }
    // Twenty events, and a count in group 2.
    set_table({{0, 0, "Married"}, {0, 1, "Birth  "}, {0, 2, "Death  "}}, 3, 0);
    // Three dates and 17 texts make twenty, though only three definitions are filled in.
    session().family.event_table.counts[1] = 17;
    EXPECT_EQ(check_event_table(&session().family.event_table), FAULT_FOUND);
    // Back to zero, so that the next fault can only come from counts[3].
    session().family.event_table.counts[1] = 0;
    session().family.event_table.counts[3] = 1;
    EXPECT_EQ(check_event_table(&session().family.event_table), FAULT_FOUND);
    // A label without its zero.
    set_table({{0, 0, "Married"}, {0, 1, "Birth  "}, {0, 2, "Death  "}}, 3, 0);
    // Nine bytes cover label[0] to label[8], the terminator included; the rest of the table stays
    // valid.
    memset(session().family.event_table.defs[1].label, 'L', 9);
    EXPECT_EQ(check_event_table(&session().family.event_table), FAULT_FOUND);
}
