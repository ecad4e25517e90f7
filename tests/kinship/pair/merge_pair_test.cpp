// Merging two cards of one person on a real pair: fields filled and
// conflicts kept in the comments, names become aka names (in the index too),
// every link moved on both sides without duplicates, the other card deleted,
// and the pair checks sound afterwards; the merges that must be refused; the
// backup pair; and the "not a duplicate" mark on both cards.
#include <gtest/gtest.h>

#include <cstring>

#include "check/check.h"
#include "kinship/kinship.h"
#include "support/family_file.h"
#include "support/status_checks.h"

namespace {

// Merges cards of small families on a real pair and reads the outcome back from the cards, the
// name index and the pair checks. Cards and links are built on the desk and then filed, and the
// merge goes by card number. A merge takes two calls: merge_cards moves data and links and fills
// the report, then finish_merge deletes the other card. pair_checks_sound closes the pair, so it
// must come last in a test.
class MergeTest : public FamilyFileTest {
protected:
    MergeTest() { ground = quiet_pair_ground(FAMILY_IN_WORKING_DIR); }

    // A date holds the year from bit 20 up, so 1800 goes in as 1800 << 20 and comes back with >>
    // 20. A born of 0 leaves the birth date unset.
    static DeskEntry* person(const std::string& name, int sex, int born) {
        DeskEntry* entry = add_card({name});
        card_set_sex(&entry->card, sex);
        if (born) card_set_birth_date(&entry->card, uint32_t(born) << 20);
        return entry;
    }
    // Puts the link on both cards, because the tests read moved links from the parent's side and
    // from the child's.
    static void parent_of(DeskEntry* parent, DeskEntry* child) {
        append_link(parent, CHILDREN, card_number(&child->card));
        append_link(child, PARENTS, card_number(&parent->card));
    }
    // The numbers keep the order of the card's own list, so expected values depend on it. A card
    // that is not found gives an empty list, just like a card without links.
    static std::vector<int> links(int number, LinkList list) {
        DeskEntry* entry = card_get(session().family, number);
        std::vector<int> out;
        if (entry == nullptr) return out;
        const CardRecord* c = &entry->card;
        KinLink kin;
        SpouseLink spouse;
        int count = list == SPOUSES   ? card_spouse_count(c)
                    : list == PARENTS ? card_parent_count(c)
                                      : card_child_count(c);
        for (int i = 0; i < count; i++) {
            if (list == SPOUSES && spouse_link_read(c, i, &spouse)) out.push_back(spouse.spouse);
            if (list == PARENTS && parent_link_read(c, i, &kin)) out.push_back(kin.number);
            if (list == CHILDREN && child_link_read(c, i, &kin)) out.push_back(kin.number);
        }
        return out;
    }
    // Closes the pair and runs the check command's checks on it.
    ::testing::AssertionResult pair_checks_sound() {
        // The pair is closed first because the checks take it by its file paths. Nothing may read
        // cards through the session after this.
        close_pair();
        PairCheck check;
        Status named = check_pair_paths("FAM", &check.paths);
        if (!named.is_ok()) return ::testing::AssertionFailure() << named.message();
        session().family.key_index.db_errors_quiet = true;
        check_pair(session().family, &check);
        session().family.key_index.db_errors_quiet = false;
        // A check that stopped early may have found no problems yet, so this is asked first;
        // otherwise an unfinished check would pass as sound.
        if (!check.report.stopped.empty()) return ::testing::AssertionFailure() << check.report.stopped;
        std::string problems;
        for (const std::string& p : check.report.problems) problems += p + "\n";
        if (!problems.empty()) return ::testing::AssertionFailure() << problems;
        return ::testing::AssertionSuccess();
    }
};

// Abel (card 2) is kept and Abell (card 3) goes into him. Occupation and birth year clash, while
// birth place and death date stand on Abell's card alone: two conflicts, two filled fields. Abell
// has three links, but Bess is already Abel's wife, so two are moved.
TEST_F(MergeTest, TheKeptCardTakesTheOtherCardsDataNamesAndLinksOnBothSides) {
    DeskEntry* adam = person("Old,Adam", SEX_MALE, 1770);
    DeskEntry* abel = person("Old,Abel", SEX_MALE, 1800);
    DeskEntry* abell = person("Olde,Abell", SEX_MALE, 1801);
    DeskEntry* bess = person("Old,Bess", SEX_FEMALE, 1802);
    DeskEntry* carl = person("Old,Carl", SEX_MALE, 1825);
    DeskEntry* dora = person("Old,Dora", SEX_FEMALE, 1827);
    card_set_text(&abel->card, CARD_OCCUPATION, "Farmer");
    card_set_text(&abell->card, CARD_OCCUPATION, "Smith");
    card_set_text(&abell->card, CARD_BIRTH_PLACE, "Millbrook");
    card_set_death_date(&abell->card, 1870u << 20);
    ASSERT_TRUE(card_set_comments(abell, "Kept the forge."));
    marry(abel, bess);
    marry(abell, bess); // the same marriage, recorded twice
    parent_of(abel, carl);
    parent_of(bess, carl);
    parent_of(abell, dora);
    parent_of(adam, abell);
    const int a = card_number(&abel->card), o = card_number(&abell->card), b = card_number(&bess->card),
              c = card_number(&carl->card), d = card_number(&dora->card), p = card_number(&adam->card);
    ASSERT_TRUE(status_ok(file_quietly()));

    MergeReport report;
    ASSERT_TRUE(status_ok(merge_cards(session().family, a, o, &report)));
    EXPECT_EQ(report.links_moved, 2); // Dora and Adam; the marriage was there already
    EXPECT_EQ(report.fields_filled, 2);
    EXPECT_EQ(report.conflicts, 2); // occupation and birth date
    // Sorting puts Adam's children and Abel's lists in order in the program;
    // here the order is the order of moving.
    EXPECT_EQ(links(a, SPOUSES), (std::vector<int>{b}));
    EXPECT_EQ(links(a, CHILDREN), (std::vector<int>{c, d}));
    EXPECT_EQ(links(a, PARENTS), (std::vector<int>{p}));
    // Bess starts with spouse links to both 2 and 3. Merely renumbering the second would list Abel
    // twice, so it has to go.
    EXPECT_EQ(links(b, SPOUSES), (std::vector<int>{a}));
    EXPECT_EQ(links(d, PARENTS), (std::vector<int>{a}));
    EXPECT_EQ(links(p, CHILDREN), (std::vector<int>{a}));
    const CardRecord* kept = &card_get(session().family, a)->card;
    EXPECT_EQ(names_of(card_get(session().family, a)), "Old,Abel|Olde,Abell");
    char text[32];
    card_text(kept, CARD_BIRTH_PLACE, text, sizeof text);
    EXPECT_STREQ(text, "Millbrook");
    card_text(kept, CARD_OCCUPATION, text, sizeof text);
    EXPECT_STREQ(text, "Farmer");
    EXPECT_EQ(card_death_date(kept) >> 20, 1870u);
    EXPECT_EQ(card_birth_date(kept) >> 20, 1800u);
    // The heading gives the other card's number in four digits and its name turned round. The
    // values that lost follow, then Abell's own comment; filled fields are not listed.
    EXPECT_STREQ(card_comments(kept),
                 "Merged with card 0003 (Abell Olde):\n Birth date: 1801\n Occup: Smith\nKept the forge.");

    session().family.filing_quietly = true;
    ASSERT_TRUE(status_ok(finish_merge(session().family, o)));
    CardSummary gone;
    EXPECT_EQ(card_summary(session().family, o, &gone), -1); // a deleted record
    std::vector<std::string> keys = index_walk(NAME_KEY);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Olde,Abell#" + std::to_string(a)), 1)
        << ::testing::PrintToString(keys);
    // The six cards are numbered 1 to 6, so a search for "#3" cannot hit a longer number. With 30
    // cards or more it would also match "#30".
    for (const std::string& key : keys)
        EXPECT_EQ(key.find("#" + std::to_string(o)), std::string::npos) << key;
    EXPECT_TRUE(pair_checks_sound());
}

// The cases try both directions along the line: first the kept card is the ancestor, then the
// descendant. In the last one the two are two generations apart, so looking at direct parents
// alone would miss it.
TEST_F(MergeTest, MergesThatCannotBeOnePersonAreRefusedAndChangeNothing) {
    DeskEntry* father = person("Old,Abel", SEX_MALE, 1800);
    DeskEntry* son = person("Old,Abel", SEX_MALE, 1825);
    DeskEntry* grandson = person("Old,Abel", SEX_MALE, 1850);
    parent_of(father, son);
    parent_of(son, grandson);
    const int f = card_number(&father->card), s = card_number(&son->card), g = card_number(&grandson->card);
    ASSERT_TRUE(status_ok(file_quietly()));
    MergeReport report;
    const struct {
        int keep, other;
        const char* why;
    } refusals[] = {
        {f, f, "A card cannot be merged with itself"},
        {f, s, "A person cannot be merged with an ancestor or a descendant"},
        {g, f, "A person cannot be merged with an ancestor or a descendant"},
    };
    for (const auto& r : refusals) {
        Status refused = merge_cards(session().family, r.keep, r.other, &report);
        EXPECT_EQ(refused, MERGE_REFUSED) << r.why;
        EXPECT_EQ(refused.message(), r.why);
    }
    // The father takes part in all three refusals, so his card is the one examined. CARD_SAVED
    // shows that no refused merge marked it as changed after filing.
    EXPECT_EQ(links(f, CHILDREN), (std::vector<int>{s}));
    EXPECT_EQ(names_of(card_get(session().family, f)), "Old,Abel");
    EXPECT_EQ(desk_find(session().family, f)->status, CARD_SAVED);
}

// Ely has neither sex nor birth year, so his links raise a warning only once they belong to Eli: a
// man married to Carl, and a parent born in 1900 with a child born in 1905, which makes 5 years.
// Warnings do not stop the merge.
TEST_F(MergeTest, SameSexSpousesAndImplausibleAgesAreWarnedAbout) {
    DeskEntry* keep = person("Lund,Eli", SEX_MALE, 1900);
    DeskEntry* other = person("Lund,Ely", SEX_NOT_GIVEN, 0);
    DeskEntry* husband = person("Berg,Carl", SEX_MALE, 1890);
    DeskEntry* child = person("Lund,Ada", SEX_FEMALE, 1905);
    marry(other, husband);
    parent_of(other, child);
    ASSERT_TRUE(status_ok(file_quietly()));
    MergeReport report;
    ASSERT_TRUE(status_ok(
        merge_cards(session().family, card_number(&keep->card), card_number(&other->card), &report)));
    ASSERT_EQ(report.warnings.size(), 2u) << ::testing::PrintToString(report.warnings);
    EXPECT_EQ(report.warnings[0], "Warning! Both are same sex: Eli Lund and Carl Berg");
    EXPECT_EQ(report.warnings[1], "Warning! Parent age at birth: 5 years (Eli Lund, child Ada Lund)");
    session().family.filing_quietly = true;
    ASSERT_TRUE(status_ok(finish_merge(session().family, card_number(&other->card))));
    EXPECT_TRUE(pair_checks_sound());
}

TEST_F(MergeTest, TheBackupPairHoldsTheFileAsItWasBeforeTheMerge) {
    person("Old,Abel", SEX_MALE, 1800);
    session().family.filing_quietly = true;
    ASSERT_TRUE(status_ok(keep_backup_pair(session().family)));
    // The originals are read after the backup call, so the copies are compared with the files as
    // they stand then. The last check keeps two empty reads from passing as equal.
    std::string crd = tmp.read("FAM.CRD"), key = tmp.read("FAM.KEY");
    EXPECT_EQ(tmp.read("FAM.CR~"), crd);
    EXPECT_EQ(tmp.read("FAM.KE~"), key);
    EXPECT_FALSE(crd.empty());
}

TEST_F(MergeTest, NotADuplicateIsACommentLineOnBothCardsThatTheSearchHonours) {
    DeskEntry* one = person("Old,Bess", SEX_FEMALE, 1802);
    DeskEntry* two = person("Old,Bess", SEX_FEMALE, 1802);
    const int x = card_number(&one->card), y = card_number(&two->card);
    std::vector<DuplicatePair> pairs = find_duplicates(duplicate_facts_of_file(session().family));
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].score, 70);

    // Each card gets the other's number, written in four digits. The search below runs before
    // filing, so it must honour marks that are still on the desk.
    ASSERT_TRUE(card_set_comments(one, comments_with_not_duplicate(card_comments(&one->card), y)));
    ASSERT_TRUE(card_set_comments(two, comments_with_not_duplicate(card_comments(&two->card), x)));
    EXPECT_STREQ(card_comments(&one->card), "Not a duplicate of: 0002");
    EXPECT_EQ(not_duplicate_marks(card_comments(&two->card), session().family.card_limit), (std::vector<uint16_t>{uint16_t(x)}));
    EXPECT_TRUE(find_duplicates(duplicate_facts_of_file(session().family)).empty());
    ASSERT_TRUE(status_ok(file_quietly()));
    EXPECT_TRUE(pair_checks_sound());
}

} // namespace
