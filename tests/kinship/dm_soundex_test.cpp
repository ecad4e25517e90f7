// Daitch-Mokotoff codes: the examples its authors published, the names the
// surname search is meant to bring together, and names without letters.
#include <gtest/gtest.h>

#include <algorithm>

#include "kinship/kinship.h"

using namespace kinfolio;

namespace {

// Works on a copy, so that a comparison does not depend on the order in which the branches of a
// name were coded.
std::vector<std::string> sorted(std::vector<std::string> codes) {
    std::sort(codes.begin(), codes.end());
    return codes;
}

TEST(DaitchMokotoff, ThePublishedExamplesGiveTheirCodes) {
    // Each list of codes must be written in ascending order, since only the result is sorted
    // before the two are compared. The comparison is of whole lists, so a missing or an extra code
    // fails.
    const struct {
        const char* name;
        std::vector<std::string> codes;
    } cases[] = {
        {"Peters", {"734000", "739400"}},
        {"Peterson", {"734600", "739460"}},
        {"Moskowitz", {"645740"}},
        {"Moskovitz", {"645740"}},
        {"Auerbach", {"097400", "097500"}},
        {"Uhrbach", {"097400", "097500"}},
        {"Jackson", {"145460", "154600", "445460", "454600"}},
        {"Lipshitz", {"874400"}},
        {"Lippszyc", {"874400", "874500"}},
        {"Lewinsky", {"876450"}},
        {"Levinski", {"876450"}},
        {"Szlamawicz", {"486740"}},
        {"Shlamovitz", {"486740"}},
    };
    for (const auto& c : cases) EXPECT_EQ(sorted(dm_soundex(c.name)), c.codes) << c.name;
}

TEST(DaitchMokotoff, NamesSaidAlikeShareACode) {
    // Each name is compared with the first of its group, not with every other name in it. One
    // shared code is enough to sound alike.
    const std::vector<std::vector<const char*>> groups = {
        {"Smith", "Smyth", "Schmidt", "SMITH"},
        {"Meyer", "Maier", "Mayer"},
    };
    for (const auto& group : groups)
        for (const char* name : group)
            EXPECT_TRUE(dm_sounds_alike(dm_soundex(group[0]), dm_soundex(name))) << name;
    // Codes are filled with zeros to six digits, so the three digits 463 become 463000.
    EXPECT_EQ(dm_soundex("Smith"), std::vector<std::string>{"463000"});
    EXPECT_EQ(dm_soundex("Meyer"), std::vector<std::string>{"619000"});
    EXPECT_FALSE(dm_sounds_alike(dm_soundex("Smith"), dm_soundex("Jones")));
    // Accented letters of the screen's character set count as their letters;
    // blanks and hyphens are left out.
    EXPECT_EQ(dm_soundex("M\x81ller"), dm_soundex("Muller"));
    EXPECT_EQ(dm_soundex("van der Berg"), dm_soundex("Vanderberg"));
}

TEST(DaitchMokotoff, ANameWithoutLettersHasNoCodeAndBranchesAreBounded) {
    EXPECT_TRUE(dm_soundex("").empty());
    EXPECT_TRUE(dm_soundex("1234 -,").empty());
    // C and J can each be coded in more than one way, so a long run of them multiplies the
    // branches. The limit must cut the list without emptying it or leaving a code short of six
    // digits.
    std::vector<std::string> many = dm_soundex("CCCCCCCCCCCCCCCCCCCCCCJJJJJJJJJJJJJ");
    EXPECT_FALSE(many.empty());
    EXPECT_LE(many.size(), size_t(DM_CODE_LIMIT));
    for (const std::string& code : many) EXPECT_EQ(code.size(), 6u);
}

} // namespace

namespace {

TEST(DaitchMokotoff, TheQuickTestNeverRefusesANameThatSharesACode) {
    const char* names[] = {"Smith", "Schmidt", "Smyth",  "Jackson", "Auerbach", "Uhrbach", "Tsar",
                           "Czar",  "Jones",   "Xavier", "Chaim",   "Haim",     "Yankel",  "Ostrowski"};
    // Both orders of a pair are tried because the quick test is not symmetric: it takes codes on
    // one side and a plain name on the other.
    for (const char* a : names)
        for (const char* b : names)
            if (dm_sounds_alike(dm_soundex(a), dm_soundex(b))) {
                // Only this direction is required. The quick test may let through a name that
                // shares no code, but refusing one that does would lose a match.
                EXPECT_TRUE(dm_may_sound_alike(dm_soundex(a), b)) << a << " " << b;
            }
    // Without these refusals, a quick test that accepted everything would pass the loop above.
    EXPECT_FALSE(dm_may_sound_alike(dm_soundex("Smith"), "Berg"));
    EXPECT_FALSE(dm_may_sound_alike(dm_soundex("Smith"), ""));
}

} // namespace
