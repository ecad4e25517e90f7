// Scoring pairs of cards that may be one person: a table of pairs with the
// score each must reach or stay under, the pairs that can never be one
// person, and the order of the list.
#include <gtest/gtest.h>

#include "kinship/kinship.h"

using namespace kinfolio;

namespace {

// Builds the facts of one card the way the scoring expects them. A year of 0 means not known, and
// a card has no not-a-duplicate marks until a test sets them.
DuplicateFacts facts(int number, const char* surname, const char* given, int sex, int born, int died,
                     std::vector<uint16_t> parents = {}, std::vector<uint16_t> spouses = {}) {
    DuplicateFacts f;
    f.number = uint16_t(number);
    f.surname = surname;
    f.given = given;
    f.sex = sex;
    f.birth_year = uint16_t(born);
    f.death_year = uint16_t(died);
    // The sound codes come from the surname alone, so they must be made anew if the surname is
    // changed afterwards.
    f.sounds = dm_soundex(surname);
    f.parents = parents;
    f.spouses = spouses;
    // Relatives are the parents followed by the spouses, and have to agree with those two lists.
    f.relatives = parents;
    f.relatives.insert(f.relatives.end(), spouses.begin(), spouses.end());
    return f;
}

TEST(Duplicates, PairsAreScoredByNamesYearsAndFamily) {
    const int M = SEX_MALE, F = SEX_FEMALE, N = SEX_NOT_GIVEN;
    // A fact missing on one side neither counts nor rules the pair out. The row with 1870 against
    // 0 gives no reason about deaths, and a sex not given goes with a male card. Two different
    // given sexes bring the score to 0.
    const struct {
        DuplicateFacts a, b;
        int score;
        const char* reasons;
    } cases[] = {
        {facts(1, "OLD", "BESS", F, 1802, 0), facts(2, "OLD", "BESS", F, 1802, 0), 70,
         "same surname, same given name, born the same year"},
        {facts(1, "OLD", "ABEL", M, 1800, 1870), facts(2, "OLDE", "ABELL", M, 1801, 0), 53,
         "surnames alike, given names alike, born 1 year apart"},
        {facts(1, "SMITH", "JOHN PAUL", M, 1850, 0, {7}), facts(2, "SCHMIDT", "JOHN", N, 0, 0, {7}), 65,
         "surnames alike, same given name, same parents"},
        {facts(1, "MEYER", "ANNA", F, 0, 1900, {}, {9}), facts(2, "MAIER", "ANNE", F, 0, 1903, {}, {9}), 66,
         "surnames alike, given names alike, died 3 years apart, same spouse"},
        {facts(1, "MEYER", "ANNA", F, 1850, 0), facts(2, "MAIER", "ALICE", F, 1850, 0), 45,
         "surnames alike, same initial, born the same year"},
        // Never one person.
        {facts(1, "OLD", "BESS", F, 1802, 0), facts(2, "OLD", "BESS", M, 1802, 0), 0, ""},
        {facts(1, "OLD", "BESS", F, 1802, 0), facts(2, "OLD", "BESS", F, 1812, 0), 0, ""},
        {facts(1, "OLD", "BESS", F, 1802, 0), facts(2, "JONES", "BESS", F, 1802, 0), 0, ""},
        {facts(1, "OLD", "BESS", F, 1802, 0), facts(2, "OLD", "MARY", F, 1802, 0), 0, ""},
        {facts(1, "OLD", "BESS", F, 1802, 0, {2}), facts(2, "OLD", "BESS", F, 1780, 0), 0, ""},
    };
    for (const auto& c : cases) {
        std::string reasons;
        EXPECT_EQ(duplicate_score(c.a, c.b, &reasons), c.score) << c.a.given << " / " << c.b.given;
        // The reasons are compared only for pairs that score, so their text for a refused pair is
        // left open.
        if (c.score > 0) { EXPECT_EQ(reasons, c.reasons); }
    }
    DuplicateFacts marked = facts(1, "OLD", "BESS", F, 1802, 0), other = facts(2, "OLD", "BESS", F, 1802, 0);
    // Only one of the two cards carries the mark, and it must rule the pair out whichever card is
    // passed first.
    marked.not_duplicates = {2};
    std::string reasons;
    EXPECT_EQ(duplicate_score(marked, other, &reasons), 0);
    EXPECT_EQ(duplicate_score(other, marked, &reasons), 0);
}

TEST(Duplicates, TheListIsHighestFirstAndCanBeLimitedToTheCardsAdded) {
    std::vector<DuplicateFacts> cards = {
        facts(1, "OLD", "ABEL", SEX_MALE, 1800, 0),   facts(2, "OLD", "BESS", SEX_FEMALE, 1802, 0),
        facts(3, "OLDE", "ABELL", SEX_MALE, 1801, 0), facts(4, "OLD", "BESS", SEX_FEMALE, 1802, 0),
        facts(5, "VALE", "JON", SEX_MALE, 1902, 0),
    };
    // Cards 2 and 4 agree in names and birth year, so they come before 1 and 3, which are merely
    // alike and born a year apart. Pairs hold card numbers, not positions in the list, with the
    // lower number first.
    std::vector<DuplicatePair> pairs = find_duplicates(cards);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, 2);
    EXPECT_EQ(pairs[0].second, 4);
    EXPECT_EQ(pairs[1].first, 1);
    EXPECT_EQ(pairs[1].second, 3);
    // One listed card is enough to keep a pair: 1 and 3 stay because of 3, while 2 and 4 drop out.
    // Card 5 is listed but has no match.
    pairs = find_duplicates(cards, {3, 5});
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, 1);
    EXPECT_TRUE(find_duplicates({}).empty());
}

TEST(NotDuplicateMarks, OnlyTheKeptLineCounts) {
    // A mark must fill its line from the start, with one blank before the number. Leading zeros
    // are optional, and the numbers keep the order of the text. The sentence about 0003, the x,
    // the number 9999 and the line with two blanks are passed over. The expected vector is in
    // parentheses because the macro would otherwise split it at its comma.
    EXPECT_EQ(not_duplicate_marks(
                  "Born at sea.\nNot a duplicate of: 0012\nNot a duplicate of: 7\n"
                  "He was not a duplicate of: 0003\nNot a duplicate of: x\nNot a duplicate of: 9999\n"
                  "Not a duplicate of:  0004",
                  CARD_LIMIT),
              (std::vector<uint16_t>{12, 7}));
    // The number is padded to four digits and the mark goes on a line of its own. A mark already
    // there is not repeated, and empty comments get no newline in front.
    EXPECT_EQ(comments_with_not_duplicate("Born at sea.", 12), "Born at sea.\nNot a duplicate of: 0012");
    EXPECT_EQ(comments_with_not_duplicate("Not a duplicate of: 0012", 12), "Not a duplicate of: 0012");
    EXPECT_EQ(comments_with_not_duplicate("", 5), "Not a duplicate of: 0005");
}

} // namespace
