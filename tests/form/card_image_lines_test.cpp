// The texts of the card image's lines and where each group of lines starts.
#include "image_fixture.h"

#include "shell/shell.h"
#include "form/form.h"

#include <algorithm>
#include <iterator>

using namespace kinfolio;

namespace {

// An empty date part is 26 columns wide and an empty place part 30, the same widths the filled
// lines have, so an event line keeps its columns whether or not data was entered.
const std::string EMPTY_DATE = " Date:  __ ___ ____       ";
const std::string EMPTY_PLACE = "Place:" + blanks(24);

TEST_F(ImageTest, EmptyNewCardShowsWhereDataGo) {
    session().family.current_card =
        card_entry_new(session().family); // a new card: no number, no names, nothing else
    ASSERT_NE(session().family.current_card, nullptr);
    // A group with no links takes no lines, so all four starts fall on the same number.
    EXPECT_EQ(first_spouse_line(session()), 9);
    EXPECT_EQ(first_parent_line(session()), 9);
    EXPECT_EQ(first_child_line(session()), 9);
    EXPECT_EQ(comments_line(session()), 9);

    const std::string expected[] = {
        "aka: ",
        "Card ____ Sex:_  Occup: " + blanks(20) + " ",
        "Street:" + blanks(25) + "(County:" + blanks(11) + ")Phone:" + blanks(15),
        "City:" + blanks(24) + " State __ " + blanks(11),
        "Birth  " + EMPTY_DATE + EMPTY_PLACE,
        "Chrstn " + EMPTY_DATE + EMPTY_PLACE,
        "Death  " + EMPTY_DATE + EMPTY_PLACE,
        "Burial " + EMPTY_DATE + EMPTY_PLACE,
        "Source :" + blanks(25),
        "Comments:",
        "",
    };
    for (int n = 0; n < int(std::size(expected)); n++) EXPECT_EQ(line(n), expected[n]) << "line " << n;

    // Beyond the label the result is the card's own comment text, not the buffer.
    char buffer[CARD_LINE_SIZE];
    // Two char pointers are compared by address here, so a copy holding the same text would fail.
    // A caller must not assume that the returned line lies in its buffer.
    EXPECT_EQ(card_image_line(session(), buffer, 10), card_comments(&session().family.current_card->card));
    // This card was made by the test itself, so the test frees it, then clears current_card so
    // that the session does not keep a pointer to freed memory.
    card_entry_free(session().family.current_card);
    session().family.current_card = nullptr;
}

TEST_F(ImageTest, FilledHeadLines) {
    DeskEntry* card = add_card(12, SEX_FEMALE, {"Smith,Mary "});
    CardRecord* c = &card->card;
    card_set_text(c, CARD_OCCUPATION, "Weaver");
    card_set_text(c, CARD_STREET, "12 Elm Street");
    card_set_text(c, CARD_COUNTY, "Essex");
    card_set_text(c, CARD_PHONE, "555-1234");
    card_set_text(c, CARD_CITY, "Salem");
    card_set_text(c, CARD_STATE, "MA");
    card_set_text(c, CARD_ZIP, "01970");
    session().family.current_card = card;
    EXPECT_EQ(line(1), "Card 0012 Sex:F  Occup: " + pad("Weaver", 20) + " ");
    EXPECT_EQ(line(2),
              "Street:" + pad("12 Elm Street", 25) + "(County:" + pad("Essex", 11) + ")Phone:    555-1234");
    // A short ZIP is padded to 8 columns only, while the empty field above shows 11 blanks.
    EXPECT_EQ(line(3), "City:" + pad("Salem", 24) + " State MA " + pad("01970", 8));

    // A field filled to its width pushes nothing out; the phone is right-aligned
    // in 12 and a longer one simply takes more room.
    card_set_text(c, CARD_PHONE, "+1 978 555-1234");
    card_set_text(c, CARD_ZIP, "01970-12345");
    EXPECT_EQ(line(2), "Street:" + pad("12 Elm Street", 25) + "(County:" + pad("Essex", 11) +
                           ")Phone:+1 978 555-1234");
    EXPECT_EQ(line(3), "City:" + pad("Salem", 24) + " State MA 01970-12345");
}

struct AkaCase {
    std::vector<std::string> names;
    std::string text;
};

// With no names at all the list stays blank, while a single name gives "(none)". Otherwise "; "
// follows each listed name, the last one too, and a name's own trailing blank is kept in front of
// it.
TEST_F(ImageTest, AkaLineListsTheNamesAfterThePrimaryOne) {
    const AkaCase cases[] = {
        {{}, "aka: "},
        {{"Smith,John Paul"}, "aka: (none)"},
        {{"Smith,John Paul", "Smythe,Jack Peter"}, "aka: Smythe,Jack Peter; "},
        {{"Smith,John ", "Smythe,Jack ", "Smith,"}, "aka: Smythe,Jack ; Smith,; "},
        {{"", "Doe,Jane "}, "aka: Doe,Jane ; "}, // an empty primary name still has its aka
        {{"M\x81ller,J\x94rg ", "Gr\xfc\xdf,Jo "}, "aka: Gr\xfc\xdf,Jo ; "},
    };
    int number = 1;
    for (const AkaCase& c : cases) {
        // Earlier cards are not removed between cases, so each case takes a new card number.
        session().family.current_card = add_card(number++, SEX_MALE, c.names);
        EXPECT_EQ(line(0), c.text) << (c.names.empty() ? "(no names)" : c.names[0]);
    }
}

TEST_F(ImageTest, TwoSpousesOneParentThreeChildren) {
    DeskEntry* card = add_card(1, SEX_MALE, {"Smith,John Paul", "Smythe,Jack Peter"});
    add_card(2, SEX_FEMALE, {"Brown,Mary ", "Smith,Mary "});
    add_card(3, SEX_UNKNOWN, {"Jones,Pat "});
    add_card(4, SEX_FEMALE, {"Smith,Ann "});
    DeskEntry* tom = add_card(5, SEX_MALE, {"Smith,Tom "});
    add_card(6, SEX_FEMALE, {"Smith,Sue "});
    add_card(7, SEX_NOT_GIVEN); // no name at all
    // The qualifier takes the place of the word "Date": ":Approx" is as wide as " Date: ", so the
    // date behind it stays in its column. Date and place are set on Tom's own card, and the
    // child's second line on the parent's image reads them from there.
    card_set_birth_date(&tom->card, date_make(1850, 3, 12, DATE_APPROX, false));
    card_set_text(&tom->card, CARD_BIRTH_PLACE, "Boston");

    // The last argument is the name choice, counted from 0: choice 1 shows "Smith,Mary " and not
    // "Brown,Mary ".
    add_spouse(card, 2, date_make(1845, 6, 12, DATE_EXACT, false), "Salem", 0, 0, 1);
    add_spouse(card, 3);
    add_parent(card, 4, 1, 5); // name choice 5: no such name, the primary one shows
    // The link kinds 0, 2 and 3 come out as Biological, Step and Other; kind 1, on the parent
    // above, is Adopted.
    add_child(card, 5, 0);
    add_child(card, 6, 2);
    add_child(card, 7, 3);
    set_comments(card, "one\ntwo\x8athree");
    session().family.current_card = card;

    // Spouses and children take two lines per link, a parent one: 9 + 2 * 2 = 13, 13 + 1 = 14, 14
    // + 3 * 2 = 20.
    EXPECT_EQ(first_spouse_line(session()), 9);
    EXPECT_EQ(first_parent_line(session()), 13);
    EXPECT_EQ(first_child_line(session()), 14);
    EXPECT_EQ(comments_line(session()), 20);

    const std::string no_birth = "    Birth  " + EMPTY_DATE + EMPTY_PLACE;
    const std::pair<int, std::string> expected[] = {
        {0, "aka: Smythe,Jack Peter; "},
        {8, "Source :" + blanks(25)},
        {9, "Wife    Card 0002:" + pad("Smith,Mary ", 30)},
        {10, "    Married Date:  12 Jun 1845       Place:" + pad("Salem", 24)},
        {11, "Spouse  Card 0003:" + pad("Jones,Pat ", 30)},
        {12, "    Married" + EMPTY_DATE + EMPTY_PLACE},
        {13, "Mother Card 0004:" + pad("Smith,Ann ", 30) + " (Adopted)"},
        {14, "Son      Card 0005:" + pad("Smith,Tom ", 30) + " (Biological)"},
        {15, "    Birth  :Approx 12 Mar 1850       Place:" + pad("Boston", 24)},
        {16, "Daughter Card 0006:" + pad("Smith,Sue ", 30) + " (Step)"},
        {17, no_birth},
        {18, "Child    Card 0007:" + blanks(30) + " (Other)"},
        {19, no_birth},
        {20, "Comments:"},
        {21, "one\ntwo\x8athree"},
    };
    for (const auto& e : expected) EXPECT_EQ(line(e.first), e.second) << "line " << e.first;
}

struct EndCase {
    int reason;
    const char* suffix; // after the second line's event text
};

// The end date goes on the first spouse line and the reason on the second. An end date is stored
// in all the cases, yet with reason 0 neither part appears: the reason code decides, not the date.
TEST_F(ImageTest, EndedMarriageShowsItsEndDateAndReason) {
    // Marriage dates follow the style of the marriage event: month first here.
    session().family.event_table.defs[0].type = EVENT_DATE_MONTH_FIRST;
    const EndCase cases[] = {
        {3, "(Divorce)"}, {1, "(Annuled)"}, {2, "(Death)"},
        {4, "(Other)"},   {7, "(Other)"}, // a code beyond the table, from a damaged card
        {0, ""},
    };
    add_card(2, SEX_FEMALE, {"Brown,Mary "});
    int number = 10;
    for (const EndCase& c : cases) {
        DeskEntry* card = add_card(number++, SEX_MALE, {"Smith,John "});
        add_spouse(card, 2, date_make(1845, 6, 12, DATE_EXACT, false), "Salem", c.reason,
                   date_make(1850, 3, 2, DATE_BEFORE, false));
        session().family.current_card = card;
        std::string first = "Wife    Card 0002:" + pad("Brown,Mary ", 30);
        // The day is padded to two columns, hence the two blanks in "Mar  2".
        if (c.reason != 0) first += "|to:Before Mar  2 1850       ";
        EXPECT_EQ(line(9), first) << c.reason;
        EXPECT_EQ(line(10), "    Married Date:  Jun 12 1845       Place:" + pad("Salem", 24) + c.suffix)
            << c.reason;
    }
}

TEST_F(ImageTest, LinkedCardThatCannotBeFetched) {
    DeskEntry* card = add_card(1, SEX_MALE, {"Smith,John "});
    // No card 77 is ever added, so looking it up fails.
    add_spouse(card, 77);
    add_parent(card, 0); // no card at all: nothing to look up
    session().family.current_card = card;

    // The lookup tells the user (after the desk's own message about the number).
    FlowResult r = run_flow(
        [] {
            char buffer[CARD_LINE_SIZE];
            card_image_line(session(), buffer, 9);
        },
        {' '});
    // Two messages come up, one after the other. The single key answers the desk's, and the keys
    // run out at the second, which is therefore the one left on the screen.
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_NE(r.screen.find("No match found for card # 77"), std::string::npos) << r.screen;

    // Two keys answer both messages, and the line is still built, with a blank name and the
    // neutral word since no sex is known. Card number 0 below needs no keys because it brings up
    // no message.
    EXPECT_EQ(line(9, {' ', ' '}), "Spouse  Card 0077:" + blanks(30));
    EXPECT_EQ(line(11), "Parent Card 0000:" + blanks(30) + " (Biological)");
}

struct EventCase {
    int event;
    std::vector<uint8_t> data; // empty: no data (nullptr)
    std::string text;
};

// The bytes of a date event.
std::vector<uint8_t> date_data(PackedDate date, const std::string& place) {
    // The packed date fills the first four bytes, low byte first, and the place follows. Up to 25
    // bytes are copied, so a 25-character place leaves no closing zero, which the damaged-card
    // case relies on.
    std::vector<uint8_t> data(DATE_EVENT_SIZE, 0);
    card_put_le32(data.data(), date);
    memcpy(data.data() + 4, place.data(), std::min(place.size(), size_t(25)));
    return data;
}
std::vector<uint8_t> text_data(const std::string& text) {
    std::vector<uint8_t> data(TEXT_EVENT_SIZE, 0);
    // As with the place, 26 characters fill the text without a closing zero; the line then shows
    // 25 of them.
    memcpy(data.data(), text.data(), std::min(text.size(), size_t(26)));
    return data;
}

TEST_F(ImageTest, EventLines) {
    session().family.event_table.defs[2].type = EVENT_DATE_MONTH_FIRST; // Chrstn month first
    const PackedDate date = date_make(1821, 3, 12, DATE_EXACT, false);
    const EventCase cases[] = {
        {1, date_data(date, "Boston"), "Birth   Date:  12 Mar 1821       Place:Boston                  "},
        {2, date_data(date, "Boston"), "Chrstn  Date:  Mar 12 1821       Place:" + pad("Boston", 24)},
        {3, date_data(0, ""), "Death  " + EMPTY_DATE + EMPTY_PLACE},
        {4, {}, "Burial " + EMPTY_DATE + EMPTY_PLACE},
        {5, text_data("Parish register"), "Source :" + pad("Parish register", 25)},
        {5, text_data(""), "Source :" + blanks(25)},
        {5, {}, "Source :" + blanks(25)},
        // Fields that fill their bytes without a zero (a damaged card) are cut
        // to their width.
        {1, date_data(date, std::string(25, 'P')),
         "Birth   Date:  12 Mar 1821       Place:" + std::string(24, 'P')},
        {5, text_data(std::string(26, 'T')), "Source :" + std::string(25, 'T')},
        // An event the table does not hold.
        {19, {}, EMPTY_DATE + EMPTY_PLACE},
        {-1, date_data(date, "Boston"), " Date:  12 Mar 1821       Place:" + pad("Boston", 24)},
    };
    for (const EventCase& c : cases) {
        char buffer[CARD_LINE_SIZE];
        // An empty vector has to become nullptr explicitly, since its data() need not be null.
        // This keeps "no data" apart from data that is all zeros.
        const uint8_t* data = c.data.empty() ? nullptr : c.data.data();
        EXPECT_EQ(std::string(format_event_line(session(), buffer, c.event, data)), c.text) << c.event;
    }
}

TEST_F(ImageTest, EventLinesFollowTheFileTable) {
    // A table of its own: Married, Birth, Death and two text events.
    EventTable table;
    memset(&table, 0, sizeof table);
    table.counts[0] = 3;
    table.counts[1] = 2;
    const EventDef defs[] = {
        {0, 0, "Married"}, {1, 1, "Born   "}, {0, 2, "Died   "}, {2, 0, "Trade  "}, {2, 1, "Faith  "}};
    for (int i = 0; i < 5; i++) table.defs[i] = defs[i];
    session().family.event_table = table;
    ASSERT_TRUE(check_event_table(&table).is_ok());
    // The layout is computed after the table is replaced and before a card is added, so that the
    // card's event bytes lie where this table expects them.
    compute_event_layout(session().family);

    DeskEntry* card = add_card(3, SEX_MALE, {"Smith,Tom "});
    card_set_birth_date(&card->card, date_make(1850, 3, 12, DATE_EXACT, false));
    uint8_t* trade = event_data(&card->card, 3);
    ASSERT_NE(trade, nullptr);
    // Seven bytes are the six letters and the closing zero.
    memcpy(trade, "Cooper", 7);
    add_spouse(card, 0);
    session().family.current_card = card;

    EXPECT_EQ(first_spouse_line(session()), 8);
    EXPECT_EQ(line(4), "Born    Date:  Mar 12 1850       " + EMPTY_PLACE);
    EXPECT_EQ(line(5), "Died   " + EMPTY_DATE + EMPTY_PLACE);
    EXPECT_EQ(line(6), "Trade  :" + pad("Cooper", 25));
    EXPECT_EQ(line(7), "Faith  :" + blanks(25));
    EXPECT_EQ(line(8), "Spouse  Card 0000:" + blanks(30));
    EXPECT_EQ(line(10), "Comments:");
}

} // namespace
