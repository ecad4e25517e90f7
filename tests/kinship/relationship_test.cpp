// How two people are related, on a fictional family of eight generations: the
// English name of the closest way for every kind of relation (direct lines,
// siblings and half-siblings, uncles and nephews with their greats, cousins
// with degree and removal, in-laws, step-, adoptive and foster relations), and
// the order and shape of the paths when there are several.
#include <gtest/gtest.h>

#include "kin_family.h"

namespace {

constexpr int M = SEX_MALE, F = SEX_FEMALE, U = SEX_UNKNOWN;
constexpr int BIO = 0, ADOPTED = 1, STEP = 2, OTHER = 3;

// Abel (1) and Bess (2) head two lines: through their son Carl (3) down to
// Ivan (9), through their daughter Dora (4) down to Lena (12); Ivan and Lena
// are third cousins twice removed, and married. Abel's second wife Nell (14)
// bore Otto (13), Carl's half-brother, whose son Ross (15) is Elsa's half
// first cousin. Carl married Pia (16), daughter of Quin (17). Ugo (19) is
// Elsa's step-father through a step link, Vic (20) Dora's adopted son, Wren
// (21) Fritz's foster daughter.
const std::vector<KinRow> FAMILY = {
    {1, "Old,Abel", M, 1800, {}, {2, 14}},
    {2, "Old,Bess", F, 1802, {}, {1}},
    {3, "Old,Carl", M, 1825, {{1, BIO}, {2, BIO}}, {16}},
    {4, "Old,Dora", F, 1827, {{1, BIO}, {2, BIO}}, {}},
    {5, "Old,Elsa", F, 1850, {{3, BIO}, {16, BIO}, {19, STEP}}, {}},
    {6, "Vale,Fritz", M, 1852, {{4, BIO}}, {}},
    {7, "Old,Gus", M, 1875, {{5, BIO}}, {22}},
    {8, "Vale,Hilda", F, 1877, {{6, BIO}}, {}},
    {9, "Old,Ivan", M, 1900, {{7, BIO}, {22, BIO}}, {12}},
    {10, "Vale,Jon", M, 1902, {{8, BIO}}, {}},
    {11, "Vale,Kurt", U, 1925, {{10, BIO}}, {}},
    {12, "Vale,Lena", F, 1950, {{11, BIO}}, {9}},
    {13, "Old,Otto", M, 1835, {{1, BIO}, {14, BIO}}, {}},
    {14, "Old,Nell", F, 1810, {}, {1}},
    {15, "Old,Ross", M, 1860, {{13, BIO}}, {}},
    {16, "Old,Pia", F, 1828, {{17, BIO}}, {3}},
    {17, "Quist,Quin", M, 1800, {}, {}},
    {19, "Ulm,Ugo", M, 1820, {}, {}},
    {20, "Old,Vic", M, 1855, {{4, ADOPTED}}, {}},
    {21, "Vale,Wren", F, 1880, {{6, OTHER}}, {}},
    {22, "Old,Zita", F, 1878, {}, {7}},
};

struct Case {
    int first, second;
    std::vector<std::string> ways; // what the second is to the first, closest first
};

TEST(Relationship, TheClosestWayIsNamedInEnglish) {
    const Case cases[] = {
        // Direct lines.
        {3, 1, {"father"}},
        {3, 2, {"mother"}},
        {5, 1, {"grandfather"}},
        {9, 1, {"great-great-grandfather"}},
        {1, 9, {"great-great-grandson"}},
        {1, 11, {"great-great-great-grandchild"}},
        {1, 12, {"great-great-granddaughter-in-law", "great-great-great-great-granddaughter"}},
        {10, 11, {"child"}},
        // Siblings, full and half.
        {3, 4, {"sister"}},
        {4, 3, {"brother"}},
        {3, 13, {"half-brother"}},
        // Uncles, aunts, nephews and nieces with their greats.
        {5, 4, {"aunt"}},
        {7, 4, {"great-aunt"}},
        {9, 4, {"great-great-aunt"}},
        {3, 6, {"nephew"}},
        {3, 8, {"great-niece"}},
        {3, 10, {"great-great-nephew"}},
        {5, 13, {"half-uncle"}},
        // Cousins: degree from the nearer generation, removal the difference.
        {5, 6, {"first cousin"}},
        {5, 8, {"first cousin once removed"}},
        {8, 5, {"first cousin once removed"}},
        {7, 8, {"second cousin"}},
        {7, 11, {"second cousin twice removed"}},
        {9, 10, {"grandfather-in-law", "third cousin"}},
        {9, 12, {"wife"}},
        {12, 7, {"father-in-law", "second cousin three times removed"}},
        {5, 15, {"half first cousin"}},
        // By marriage: a spouse's blood relatives and a blood relative's spouse.
        {3, 16, {"wife"}},
        {16, 3, {"husband"}},
        {3, 17, {"father-in-law"}},
        {17, 3, {"son-in-law"}},
        {16, 4, {"sister-in-law"}},
        {4, 16, {"sister-in-law"}},
        {1, 16, {"daughter-in-law"}},
        {6, 16, {"aunt-in-law"}},
        // Step through a parent's spouse who is not a parent, and its converse.
        {3, 14, {"step-mother"}},
        {14, 3, {"step-son"}},
        {14, 5, {"step-granddaughter"}},
        // Step, adoptive and foster links.
        {5, 19, {"step-father"}},
        {19, 5, {"step-daughter"}},
        {20, 4, {"adoptive mother"}},
        {4, 20, {"adopted son"}},
        {20, 1, {"adoptive grandfather"}},
        {20, 6, {"adoptive brother"}},
        {21, 6, {"foster father"}},
        {6, 21, {"foster daughter"}},
    };
    for (const Case& c : cases) {
        KinGraph graph{kin_rows_source(FAMILY), {}, {}};
        std::vector<Relationship> ways = find_relationships(&graph, c.first, c.second);
        ASSERT_GE(ways.size(), c.ways.size()) << c.first << " to " << c.second;
        for (size_t i = 0; i < c.ways.size(); i++)
            EXPECT_EQ(ways[i].name, c.ways[i]) << c.first << " to " << c.second;
        EXPECT_EQ(ways[0].path.front(), c.first);
        EXPECT_EQ(ways[0].path.back(), c.second);
    }
}

TEST(Relationship, ThirdCousinsTwiceRemovedWhoMarriedHaveBothWaysClosestFirst) {
    KinGraph graph{kin_rows_source(FAMILY), {}, {}};
    std::vector<Relationship> ways = find_relationships(&graph, 9, 12);
    ASSERT_EQ(ways.size(), 2u);
    EXPECT_EQ(ways[0].name, "wife");
    EXPECT_EQ(ways[0].links, 1);
    EXPECT_EQ(ways[1].name, "third cousin twice removed");
    EXPECT_EQ(ways[1].links, 10);
    // Up from Ivan to Abel and Bess, the couple counted as one way, then down
    // through Dora's line to Lena.
    const std::vector<uint16_t> path = {9, 7, 5, 3, 1, 4, 6, 8, 10, 11, 12};
    EXPECT_EQ(ways[1].path, path);
    EXPECT_EQ(ways[1].ancestors, (std::vector<uint16_t>{1, 2}));
    const std::vector<uint8_t> moves = {KIN_START, KIN_UP,   KIN_UP,   KIN_UP,   KIN_UP,  KIN_DOWN,
                                        KIN_DOWN,  KIN_DOWN, KIN_DOWN, KIN_DOWN, KIN_DOWN};
    EXPECT_EQ(ways[1].moves, moves);
}

TEST(Relationship, HalfSiblingsHaveOneCommonAncestorAndUnrelatedPeopleNone) {
    KinGraph graph{kin_rows_source(FAMILY), {}, {}};
    std::vector<Relationship> half = find_relationships(&graph, 3, 13);
    ASSERT_FALSE(half.empty());
    EXPECT_EQ(half[0].ancestors, (std::vector<uint16_t>{1}));
    std::vector<Relationship> full = find_relationships(&graph, 3, 4);
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full[0].ancestors.size(), 2u);

    EXPECT_TRUE(find_relationships(&graph, 17, 19).empty());
    EXPECT_TRUE(find_relationships(&graph, 3, 3).empty());
    EXPECT_TRUE(find_relationships(&graph, 3, 999).empty());
}

TEST(Relationship, ALoopOfDescentInADamagedFileEndsTheWalk) {
    // 1 is its own grandparent through 2: the walk must not go round.
    const std::vector<KinRow> looped = {
        {1, "Loop,One", M, 0, {{2, BIO}}, {}},
        {2, "Loop,Two", M, 0, {{1, BIO}}, {}},
        {3, "Loop,Three", F, 0, {{1, BIO}}, {}},
    };
    KinGraph graph{kin_rows_source(looped), {}, {}};
    std::vector<Relationship> ways = find_relationships(&graph, 3, 2);
    bool grandfather = false;
    for (const Relationship& way : ways) grandfather = grandfather || way.name == "grandfather";
    EXPECT_TRUE(grandfather);
}

TEST(Relationship, BloodNamesCountGreatsAndRemovals) {
    EXPECT_EQ(kin_blood_name(6, 4, M, false), "third cousin twice removed");
    EXPECT_EQ(kin_blood_name(13, 14, F, false), "twelfth cousin once removed");
    EXPECT_EQ(kin_blood_name(14, 25, F, false), "13th cousin 11 times removed");
    EXPECT_EQ(kin_blood_name(5, 1, U, false), "great-great-great-uncle or aunt");
    EXPECT_EQ(kin_blood_name(1, 3, F, true), "half-great-niece");
}

} // namespace

namespace {

TEST(RelationshipText, ThePathReadsCardByCardThroughTheCommonCouple) {
    KinGraph graph{kin_rows_source(FAMILY), {}, {}};
    std::vector<Relationship> ways = find_relationships(&graph, 5, 8);
    ASSERT_FALSE(ways.empty());
    EXPECT_EQ(relationship_sentence(&graph, ways[0]), "Hilda Vale is Elsa Old's first cousin once removed.");
    EXPECT_EQ(relationship_ancestors_line(&graph, ways[0]), "Common ancestors: Abel Old and Bess Old");
    const std::vector<std::string> lines = {
        "                   Elsa Old (b. 1850)                             #0005",
        "daughter of        Carl Old (b. 1825)                             #0003",
        "son of             Abel Old (b. 1800)                             #0001",
        "and                Bess Old (b. 1802)                             #0002",
        "parents of         Dora Old (b. 1827)                             #0004",
        "mother of          Fritz Vale (b. 1852)                           #0006",
        "father of          Hilda Vale (b. 1877)                           #0008",
    };
    EXPECT_EQ(relationship_path_lines(&graph, ways[0]), lines);

    ways = find_relationships(&graph, 20, 4);
    ASSERT_FALSE(ways.empty());
    EXPECT_EQ(relationship_path_lines(&graph, ways[0])[1].substr(0, 19), "adopted son of     ");
    ways = find_relationships(&graph, 3, 16);
    ASSERT_FALSE(ways.empty());
    EXPECT_EQ(relationship_ancestors_line(&graph, ways[0]), "");
    EXPECT_EQ(relationship_path_lines(&graph, ways[0])[1].substr(0, 19), "husband of         ");
}

} // namespace
