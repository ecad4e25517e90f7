// Addressing the blocks of the variable area: names, events, links, comments.
#include <gtest/gtest.h>

#include <string>

#include "cards/cards.h"
#include "cards/card_fixture.h"
#include "form/form.h"

using namespace kinfolio;

class CardLayout : public ::testing::Test {
protected:
    void SetUp() override {
        event_table_default(&session().family.event_table);
        compute_event_layout(session().family);
    }
};

TEST_F(CardLayout, NamesAreWalkedInsideTheBlock) {
    HandCard c;
    EXPECT_EQ(card_name(&c.card, 0), nullptr); // empty block
    c.names({"Smith,John"});
    ASSERT_NE(card_name(&c.card, 0), nullptr);
    EXPECT_STREQ(card_name(&c.card, 0), "Smith,John");
    EXPECT_EQ(card_name(&c.card, 1), nullptr); // a single name
    c.names({"Smith,John", "Smythe,Jack Peter", "Smit,J"});
    EXPECT_STREQ(card_name(&c.card, 2), "Smit,J");
    EXPECT_EQ(card_name(&c.card, 3), nullptr);
    EXPECT_EQ(card_name_count(&c.card), 3);
    // A last name whose zero lies beyond names_length is not a name.
    c.bytes[6] = uint8_t(c.bytes[6] - 1);
    EXPECT_EQ(card_name(&c.card, 2), nullptr);
    EXPECT_STREQ(card_name(&c.card, 1), "Smythe,Jack Peter");
}

TEST_F(CardLayout, BlocksFollowEachOtherFromTheCounts) {
    HandCard c;
    c.names({"Ng,Li"}); // 6 bytes
    // No links: the comments start right after the event block.
    EXPECT_EQ(comments_offset(&c.card), 6 + 84);
    EXPECT_EQ(spouse_link_offset(&c.card, 0), 6 + 84);
    c.counts(2, 1, 3);
    EXPECT_EQ(spouse_link_offset(&c.card, 1), 90 + 35);
    EXPECT_EQ(parent_link_offset(&c.card, 0), 90 + 70);
    EXPECT_EQ(child_link_offset(&c.card, 0), 90 + 73);
    EXPECT_EQ(child_link_offset(&c.card, 2), 90 + 79);
    EXPECT_EQ(comments_offset(&c.card), 90 + 82);
}

TEST_F(CardLayout, EventDataAddressTheHeadOrTheEventBlock) {
    HandCard c;
    c.names({"Ng,Li"});
    const struct {
        int event;
        int at; // card offset, -1 = none
    } cases[] = {
        {0, -1},           // marriage: in each spouse link
        {1, 122},          // birth in the head
        {2, 185 + 6},      // Chrstn: event block 0
        {3, 151},          // death in the head
        {4, 185 + 6 + 29}, // Burial
        {5, 185 + 6 + 58}, // Source (text)
        {6, -1},           {-1, -1}, {25, -1},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(event_data_offset(&c.card, k.event), k.at) << k.event;
        EXPECT_EQ(event_data(&c.card, k.event), k.at < 0 ? nullptr : c.bytes.data() + k.at) << k.event;
    }
    // A names block so long that the event block runs past the main record:
    // the events beyond the buffer have no address until the card grows.
    std::string longname(29, 'n');
    c.names({longname, longname, longname, longname, longname, longname, longname, longname}); // 240 bytes
    EXPECT_NE(event_data(&c.card, 2), nullptr); // area 240..268
    EXPECT_NE(event_data(&c.card, 4), nullptr); // area 269..297
    EXPECT_EQ(event_data(&c.card, 5), nullptr); // area 298..323: past the capacity
}

TEST_F(CardLayout, LinksRoundTripWithTheirSpareBits) {
    HandCard c;
    c.names({"Ng,Li"});
    c.counts(2, 1, 1);
    SpouseLink s = {};
    s.spouse = 2040;
    s.marriage_date = 0xABCDEF00;
    strcpy(s.marriage_place, "St Mary's, Whitby");
    spouse_set_end_reason(&s, 4);
    spouse_set_name_choice(&s, 15);
    EXPECT_EQ(s.end & 0x7F, 4u | (15u << 3));
    ASSERT_EQ(spouse_link_write(&c.card, 1, &s), 1);
    KinLink p = {9, 0};
    kin_set_relation(&p, 2);
    kin_set_name_choice(&p, 3);
    EXPECT_EQ(p.qualifier, 0x32);
    ASSERT_EQ(parent_link_write(&c.card, 0, &p), 1);
    KinLink k = {10, 0x01};
    ASSERT_EQ(child_link_write(&c.card, 0, &k), 1);
    // The bytes where the layout puts them.
    int at = CARD_HEAD_SIZE + 6 + 84 + 35;
    EXPECT_EQ(c.bytes[at], 0xF8);
    EXPECT_EQ(c.bytes[at + 1], 0x07);
    EXPECT_EQ(c.bytes[at + 31], 4 | (15 << 3));
    EXPECT_EQ(c.bytes[at + 35], 9);
    EXPECT_EQ(c.bytes[at + 37], 0x32);
    EXPECT_EQ(c.bytes[at + 38], 10);

    SpouseLink back;
    ASSERT_EQ(spouse_link_read(&c.card, 1, &back), 1);
    EXPECT_EQ(back.spouse, 2040);
    EXPECT_EQ(back.marriage_date, 0xABCDEF00u);
    EXPECT_STREQ(back.marriage_place, "St Mary's, Whitby");
    EXPECT_EQ(spouse_end_reason(&back), 4);
    EXPECT_EQ(spouse_name_choice(&back), 15);
    EXPECT_EQ(find_spouse_link(&c.card, 2040), 1);
    EXPECT_EQ(find_spouse_link(&c.card, 7), -1);
    KinLink kb;
    ASSERT_EQ(parent_link_read(&c.card, 0, &kb), 1);
    EXPECT_EQ(kin_relation(&kb), 2);
    EXPECT_EQ(kin_name_choice(&kb), 3);
    // Outside the counts.
    EXPECT_EQ(spouse_link_read(&c.card, 2, &back), 0);
    EXPECT_EQ(child_link_read(&c.card, 1, &kb), 0);
    EXPECT_EQ(parent_link_write(&c.card, -1, &kb), 0);
}

TEST_F(CardLayout, LinkCountsBeyondTheCapacityReadNothing) {
    HandCard c;
    c.names({"Ng,Li"});
    c.counts(255, 255, 255);
    SpouseLink s;
    KinLink k;
    EXPECT_EQ(spouse_link_read(&c.card, 5, &s), 1); // 90 + 175 + 35 <= 320
    EXPECT_EQ(spouse_link_read(&c.card, 6, &s), 0);
    EXPECT_EQ(parent_link_read(&c.card, 0, &k), 0);
    EXPECT_EQ(child_link_write(&c.card, 254, &k), 0);
    EXPECT_EQ(card_comments(&c.card), nullptr);
    EXPECT_EQ(find_spouse_link(&c.card, 12345), -1);
    EXPECT_EQ(check_card_layout(&c.card), FAULT_FOUND);
}

TEST_F(CardLayout, CommentsAndBytesInUse) {
    HandCard c;
    c.names({"Ng,Li"});
    c.counts(0, 0, 1);
    memcpy(c.area() + 93, "Born at sea", 12);
    ASSERT_NE(card_comments(&c.card), nullptr);
    EXPECT_STREQ(card_comments(&c.card), "Born at sea");
    EXPECT_EQ(card_area_used(&c.card), 93 + 11);
    memset(c.area() + 93, 'x', 320 - 93); // no zero before the capacity
    EXPECT_EQ(card_comments(&c.card), nullptr);
    EXPECT_EQ(card_area_used(&c.card), 320);
}
