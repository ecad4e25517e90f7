// The card's head, its words and summary, and the layout checker on damaged
// cards built byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "cards/cards.h"
#include "cards/card_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

// The table is indexed as expected[relation][sex], so it also fixes the order of both
// enumerations: relations run 0 to 2 and sexes 0 to 3. Within a row every word has the same width,
// with blanks filling the shorter ones, so "Son" takes the eight characters of "Daughter".
TEST(CardRecord, RelationWordsFollowTheOtherCardsSex) {
    const char* expected[3][4] = {
        {"Spouse ", "Husband", "Wife   ", "Spouse "},
        {"Parent", "Father", "Mother", "Parent"},
        {"Child   ", "Son     ", "Daughter", "Child   "},
    };
    for (int relation = RELATION_SPOUSE; relation <= RELATION_CHILD; relation++)
        for (int sex = SEX_NOT_GIVEN; sex <= SEX_UNKNOWN; sex++)
            EXPECT_STREQ(relation_word(relation, sex), expected[relation][sex]) << relation << " " << sex;
    // One letter per sex code, in the same order as the columns above.
    EXPECT_STREQ(SEX_CHARS, "_MFU");
}

TEST(CardRecord, RecordKindsFromTheFlagsByte) {
    HandCard c;
    const struct {
        uint8_t flags;
        RecordKind kind;
    } cases[] = {
        {0x00, RECORD_MAIN},      {0x23, RECORD_MAIN},    {0x08, RECORD_EXPANSION},
        {0x0A, RECORD_EXPANSION}, {0x18, RECORD_DELETED}, {0x1B, RECORD_DELETED},
    };
    // Only the kind bits decide. 0x08 alone makes an expansion record and 0x08 with 0x10 a deleted
    // one, while the sex in the low two bits and the 0x20 bit leave the kind alone: 0x23 is still
    // a main card and 0x1B is still deleted.
    for (const auto& k : cases) {
        c.bytes[4] = k.flags;
        EXPECT_EQ(record_kind(c.bytes.data()), k.kind) << int(k.flags);
    }
}

TEST(CardRecord, HeadFieldsSitAtTheirOffsets) {
    HandCard c;
    // Words are stored low byte first and every byte of these values is different, so swapped
    // bytes would show: 0x0302 puts 0x02 in byte 0, and 0x0504 in bytes 2 and 3 puts 0x05 in byte
    // 3.
    card_set_number(&c.card, 0x0302);
    card_set_next_expansion(&c.card, 0x0504);
    card_set_flags(&c.card, FLAG_EDITED);
    // The sex shares byte 4 with the flags, so setting it must keep the edited flag: 0x20 and 0x02
    // give the 0x22 expected below.
    card_set_sex(&c.card, SEX_FEMALE);
    card_set_birth_date(&c.card, 0x11223344);
    card_set_death_date(&c.card, 0x55667788);
    card_set_spouse_count(&c.card, 1);
    card_set_parent_count(&c.card, 2);
    card_set_child_count(&c.card, 3);
    card_set_text(&c.card, CARD_STREET, "12345678901234567890123456789"); // cut to 25
    card_set_text(&c.card, CARD_STATE, "CAX");
    card_set_text(&c.card, CARD_DEATH_PLACE, "Leeds");
    EXPECT_EQ(c.bytes[0], 0x02);
    EXPECT_EQ(c.bytes[3], 0x05);
    EXPECT_EQ(c.bytes[4], 0x22);
    EXPECT_EQ(c.bytes[122], 0x44);
    EXPECT_EQ(c.bytes[125], 0x11);
    EXPECT_EQ(c.bytes[151], 0x88);
    EXPECT_EQ(c.bytes[180], 1);
    EXPECT_EQ(c.bytes[181], 2);
    EXPECT_EQ(c.bytes[182], 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&c.bytes[7])), "1234567890123456789012345");
    // The street field covers bytes 7 to 32. Its 25 characters end at byte 31 and the zero takes
    // byte 32, so a longer text cannot run into the city at 33.
    EXPECT_EQ(c.bytes[32], 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&c.bytes[58])), "CA");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&c.bytes[155])), "Leeds");
    char out[40];
    EXPECT_EQ(card_text(&c.card, CARD_STATE, out, sizeof out), 2);
    EXPECT_STREQ(out, "CA");
    c.counts(0, 0, 0); // counts without their links would be a fault
    EXPECT_TRUE(status_ok(check_card_layout(&c.card)));
}

TEST(CardRecord, TextWithoutItsZeroIsReadCutToTheField) {
    HandCard c;
    // The state field is bytes 58 to 60 and its last byte is reserved for the zero. The reader
    // therefore returns two characters even though three are stored.
    memset(&c.bytes[58], 'X', 3); // state: three characters, no zero
    char out[40];
    EXPECT_EQ(card_text(&c.card, CARD_STATE, out, sizeof out), 2);
    EXPECT_STREQ(out, "XX");
    // A field that does not lie inside the buffer.
    EXPECT_EQ(card_text_get(&c.card, 500, 10, out, sizeof out), -1);
    // The refused read empties the output, so the "XX" of the earlier read does not linger as if
    // it were this field's text.
    EXPECT_STREQ(out, "");
    EXPECT_EQ(card_text_put(&c.card, 500, 10, "x"), 0);
}

TEST(CardRecord, SummaryTakesNameNumberAndYears) {
    HandCard c;
    c.names({"Abercrombie-Fitzwilliam,Johnathan", "Smith,J"}); // 33 characters: too long, cut in the summary
    card_set_number(&c.card, 77);
    // The year sits above the low 20 bits of a date, so the 0x1234 below it must not disturb the
    // 1901. A date of 0 gives the year 0.
    card_set_birth_date(&c.card, (1901u << 20) | 0x1234);
    card_set_death_date(&c.card, 0);
    CardSummary s;
    // The status is handed in by the caller and copied to the summary; the record itself supplies
    // only the name, number and years.
    card_summary_fill(&c.card, CARD_CHANGED, &s);
    EXPECT_EQ(std::string(s.name), std::string("Abercrombie-Fitzwilliam,Johnathan").substr(0, 30));
    EXPECT_EQ(s.number, 77);
    EXPECT_EQ(s.status, CARD_CHANGED);
    EXPECT_EQ(s.birth_year, 1901);
    EXPECT_EQ(s.death_year, 0);
}

// A sound card with names, every link kind and comments, to be damaged one way
// at a time.
static HandCard sound_card() {
    // Reads event_block_size from the session, so the event layout must be computed before this is
    // called.
    HandCard c;
    c.names({"Smith,John", "Smyth,Jack"});
    c.counts(1, 1, 1);
    int names = c.bytes[6];
    // The names take 11 + 11 = 22 bytes. With the default event block of 84 bytes the spouse link
    // starts at area offset 106, the parent link at 141, the child link at 144 and the comments at
    // 147.
    int spouse = names + session().family.event_block_size;
    c.put16(CARD_HEAD_SIZE + spouse, 12);
    c.put32(CARD_HEAD_SIZE + spouse + 31, 3); // ended by divorce
    c.put16(CARD_HEAD_SIZE + spouse + 35, 4); // parent 4, biological
    c.put16(CARD_HEAD_SIZE + spouse + 38, 5); // child 5
    c.area()[spouse + 40] = 0x21;             // step, name 2
    memcpy(c.area() + spouse + 41, "Notes", 6);
    return c;
}

TEST(CardRecord, CheckerFindsEachDamage) {
    // These tests have no fixture to set the event layout, and sound_card places its links by it.
    event_table_default(&session().family.event_table);
    compute_event_layout(session().family);
    {
        HandCard c = sound_card();
        // The card must address the buffer of this very object; after a return by value its
        // pointer could still refer to the object it was copied from.
        c.card.bytes = c.bytes.data();
        ASSERT_TRUE(status_ok(check_card_layout(&c.card)));
    }
    struct Case {
        const char* what;
        void (*damage)(HandCard&);
        // Matching a part of the message proves that the intended fault was found, not just some
        // fault.
        const char* fault; // part of the text
    };
    const Case cases[] = {
        {"expansion flag", [](HandCard& c) { c.bytes[4] |= FLAG_NOT_MAIN; }, "not a main card"},
        {"unused flag bits", [](HandCard& c) { c.bytes[4] |= 0x40; }, "unused bits"},
        {"city without zero", [](HandCard& c) { memset(&c.bytes[33], 'c', 25); }, "offset 33"},
        {"name of 31 characters",
         [](HandCard& c) {
             // 26 letters, a comma and 4 letters make 31 characters, one more than a name may
             // have.
             c.names({"Abcdefghijklmnopqrstuvwxyz,abcd"});
             // The new names length moves every later block, so the old link and comment bytes
             // would be read at wrong places. Dropping the counts and clearing the area behind the
             // names leaves the long name as the only damage.
             c.counts(0, 0, 0);
             memset(c.area() + c.bytes[6], 0, 200);
         },
         "31 characters"},
        {"last name without zero", [](HandCard& c) { c.bytes[6] = 5; }, "no zero"},
        {"spouse count beyond capacity", [](HandCard& c) { c.bytes[180] = 9; }, "beyond capacity"},
        {"link to card 0",
         [](HandCard& c) { c.put16(CARD_HEAD_SIZE + c.bytes[6] + session().family.event_block_size, 0); },
         "names card 0"},
        {"link beyond the card limit",
         [](HandCard& c) {
             // The parent link follows the single 35-byte spouse link.
             c.put16(CARD_HEAD_SIZE + c.bytes[6] + session().family.event_block_size + 35, 2041);
         },
         "card 2041"},
        {"end reason 6",
         [](HandCard& c) {
             // Byte 31 of the spouse link is the low byte of its end word, whose lowest three bits
             // hold the reason.
             c.bytes[CARD_HEAD_SIZE + c.bytes[6] + session().family.event_block_size + 31] = 6;
         },
         "end reason 6"},
        {"relation 5",
         [](HandCard& c) { c.area()[c.bytes[6] + session().family.event_block_size + 40] = 0x25; },
         "relation 5"},
        {"marriage place without zero",
         [](HandCard& c) { memset(c.area() + c.bytes[6] + session().family.event_block_size + 6, 'p', 25); },
         "marriage place"},
        {"comments without zero",
         [](HandCard& c) {
             // Together the two fills cover area bytes 150 to 319. The comments start at 147, so
             // the zero after "Notes" is overwritten and none follows before the capacity of 320.
             memset(c.area() + 300, 'z', 20);
             memset(c.area() + 150, 'z', 150);
         },
         "comments"},
        {"byte after the comments", [](HandCard& c) { c.area()[319] = 1; }, "after the comments"},
        {"capacity not a whole record", [](HandCard& c) { c.card.capacity = 319; }, "capacity 319"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from a fresh sound card, so damages do not add up.
        HandCard c = sound_card();
        c.card.bytes = c.bytes.data();
        k.damage(c);
        Status layout = check_card_layout(&c.card);
        EXPECT_EQ(layout, FAULT_FOUND);
        EXPECT_NE(layout.message().find(k.fault), std::string::npos) << layout.message();
        // Every reader stays inside the buffer of a damaged card (ASan checks).
        char dump[400];
        card_dump(&c.card, dump, sizeof dump);
        card_comments(&c.card);
        card_area_used(&c.card);
        for (int i = 0; i < 4; i++) card_name(&c.card, i);
        SpouseLink s;
        KinLink kin;
        // Ten rounds go past the single link of each kind and also past the spouse count of 9 that
        // one case sets. Results are ignored here, since only the memory accesses matter.
        for (int i = 0; i < 10; i++) {
            spouse_link_read(&c.card, i, &s);
            parent_link_read(&c.card, i, &kin);
            child_link_read(&c.card, i, &kin);
        }
        for (int i = 0; i < EVENT_DEF_LIMIT; i++) event_data(&c.card, i);
    }
}
