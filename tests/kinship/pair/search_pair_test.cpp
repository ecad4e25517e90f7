// The searches of the kinship layer on a real pair: by the sound of a surname
// through the name index (aka names too), and by place, years and event
// through one reading of the card file, with cards that need expansion
// records and a change still on the desk.
#include <gtest/gtest.h>

#include <cstring>

#include "kinship/kinship.h"
#include "support/family_file.h"
#include "support/status_checks.h"

namespace {

class KinshipSearchTest : public FamilyFileTest {
protected:
    KinshipSearchTest() { ground = quiet_pair_ground(FAMILY_IN_WORKING_DIR); }

    // Replaces the card's (empty) comments with `text`.
    static void set_comments(DeskEntry* entry, const std::string& text) {
        int at = comments_offset(&entry->card);
        ASSERT_TRUE(card_area_resize(entry, at, int(text.size())).is_ok());
        memcpy(entry->card.bytes + CARD_HEAD_SIZE + at, text.data(), text.size());
        ASSERT_TRUE(status_ok(check_card_layout(&entry->card)));
    }

    static void set_birth(DeskEntry* entry, int year, const char* place) {
        card_set_birth_date(&entry->card, uint32_t(year) << 20);
        card_set_text(&entry->card, CARD_BIRTH_PLACE, place);
    }
};

TEST_F(KinshipSearchTest, SurnamesThatSoundAlikeAreFoundThroughEveryNameInIndexOrder) {
    int smith = card_number(&add_card({"Smith,John "})->card);
    int schmidt = card_number(&add_card({"Schmidt,Anna"})->card);
    int jones = card_number(&add_card({"Jones,Mary", "Smyth,Mary"})->card);
    add_card({"Meyer,Otto"});
    add_card({"Mayer,Eva"});
    ASSERT_TRUE(status_ok(file_quietly()));

    int status = -1;
    // Key order: Jones, Mayer, Meyer, Schmidt, Smith, Smyth (Jones's aka).
    EXPECT_EQ(cards_sounding_like(session().family, "Smyth", &status),
              (std::vector<uint16_t>{uint16_t(schmidt), uint16_t(smith), uint16_t(jones)}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cards_sounding_like(session().family, "Maier,Hans", &status).size(), 2u);
    EXPECT_TRUE(cards_sounding_like(session().family, "Quackenbush", &status).empty());
    EXPECT_TRUE(cards_sounding_like(session().family, " ,", &status).empty());
}

TEST_F(KinshipSearchTest, EventsMatchByPlaceYearsAndKindReadingEachCardWhole) {
    DeskEntry* anna = add_card({"Berg,Anna"});
    set_birth(anna, 1850, "Millbrook");
    // A long comment gives this card expansion records; its marriage is in
    // a spouse link behind them.
    DeskEntry* carl = add_card({"Berg,Carl"}, 900);
    set_birth(carl, 1848, "Ferndale");
    DeskEntry* dora = add_card({"Lund,Dora"});
    set_birth(dora, 1870, "Harlow Bay");
    marry(carl, dora);
    SpouseLink link;
    ASSERT_EQ(spouse_link_read(&carl->card, 0, &link), 1);
    link.marriage_date = 1890u << 20;
    strcpy(link.marriage_place, "St Ida, Millbrook");
    ASSERT_EQ(spouse_link_write(&carl->card, 0, &link), 1);
    DeskEntry* eli = add_card({"Lund,Eli"});
    set_birth(eli, 1860, "Upper Millbrook, Avalon");
    set_comments(
        eli,
        "Moved to Ferndale as a boy.\nBirth place as given: Upper Millbrook, Avalon County,\n  Old Kingdom");
    int a = card_number(&anna->card), c = card_number(&carl->card), d = card_number(&dora->card),
        e = card_number(&eli->card);
    ASSERT_GT(card_entry_expansion_count(carl), 0);
    ASSERT_TRUE(status_ok(file_quietly()));
    desk_clear(session().family);

    const int birth = session().family.birth_event, marriage = session().family.marriage_event,
              death = session().family.death_event;
    // The place is kept as plain text here and the query made in the loop: an
    // array of aggregates holding strings draws a false "may be used
    // uninitialized" from gcc 12.
    struct Case {
        const char* place;
        int from_year, to_year, event;
        std::vector<int> cards;
    } cases[] = {
        {"millbrook", 0, 0, -1, {a, c, e}},   // a birth, a marriage place, a whole place kept
        {"MILLBROOK", 1849, 1855, -1, {a}},   // in any case, in the range
        {"Old Kingdom", 1860, 1860, -1, {e}}, // the kept place, continued, with its event's year
        {"Old Kingdom", 1861, 0, -1, {}},
        {"Ferndale", 0, 0, -1, {c}}, // free text of the comments does not count
        {"", 1889, 1890, -1, {c}},   // only the marriage falls in the range (Dora's half is empty)
        {"", 1870, 0, -1, {c, d}},   // from a year on
        {"", 0, 1849, -1, {c}},      // up to a year
        {"Kingdom", 0, 0, birth, {e}},
        {"Millbrook", 0, 0, birth, {a, e}}, // one kind of event
        {"Millbrook", 0, 0, marriage, {c}},
        {"Avalon", 0, 0, death, {}},
        {"Nowhere", 0, 0, -1, {}},
    };
    for (const Case& k : cases) {
        const EventQuery query{k.place, k.from_year, k.to_year, k.event};
        int failed = -1, progress_calls = 0;
        std::vector<uint16_t> found = find_cards_by_events(
            session().family, query, [&](int, int) { progress_calls++; }, &failed);
        std::vector<uint16_t> expected(k.cards.begin(), k.cards.end());
        EXPECT_EQ(found, expected) << k.place << " " << k.from_year << "-" << k.to_year;
        EXPECT_EQ(failed, 0);
        EXPECT_GE(progress_calls, 1);
    }

    // A change on the desk counts before it is filed.
    DeskEntry* taken = desk_take(session().family, d);
    ASSERT_NE(taken, nullptr);
    card_set_text(&taken->card, CARD_BIRTH_PLACE, "Millbrook");
    card_mark_changed(taken);
    int failed = 0;
    EXPECT_EQ(find_cards_by_events(session().family, {"millbrook", 1870, 1870, -1}, nullptr, &failed),
              (std::vector<uint16_t>{uint16_t(d)}));
}

// Both searches reach the cards of a 1.2 file above 2040, here above 40000,
// with the numbers below given up (records never written).
TEST_F(KinshipSearchTest, SearchesReachCardsFarAboveTheOldLimit) {
    constexpr int GIVEN_UP = 40000;
    set_file_version(session().family, FILE_VERSION_WIDE_MINOR);
    ASSERT_EQ(guarded_truncate(session().family.card_file_handle, session().family.records_base + long(CARD_RECORD_SIZE) * (GIVEN_UP + 1)), 0);
    session().family.highest_number = GIVEN_UP;
    DeskEntry* anna = add_card({"Maier,Anna"});
    set_birth(anna, 1850, "Millbrook");
    DeskEntry* hans = add_card({"Meyer,Hans"});
    int a = card_number(&anna->card), h = card_number(&hans->card);
    ASSERT_EQ(a, GIVEN_UP + 1);
    ASSERT_TRUE(status_ok(file_quietly()));
    desk_clear(session().family);

    int status = -1;
    std::vector<uint16_t> alike = cards_sounding_like(session().family, "Mayer", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(alike, (std::vector<uint16_t>{uint16_t(a), uint16_t(h)}));
    int failed = -1;
    EXPECT_EQ(find_cards_by_events(session().family, {"Millbrook", 0, 0, -1}, nullptr, &failed),
              (std::vector<uint16_t>{uint16_t(a)}));
    EXPECT_EQ(failed, 0);
}

} // namespace
