// Two overlapping trees of the Old family made one, as a user does it: kinged
// imports the first and appends the second, the program lists the possible
// duplicates (Bess twice, Abel and Abell), each pair is compared and merged,
// and the merged card holds both cards' links and data; the backup pair holds
// the file as it was before the first merge, and the check finds it sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

int run_in(const TempDir& dir, const std::string& command) {
    return std::system(("cd " + shell_quote(dir.path()) + " && " + command + " >.out 2>&1").c_str());
}

std::string old_family(const std::string& name) {
    return shell_quote(source_dir() + "/tests/kinship/data/" + name);
}

bool shows(Tmux& tmux, const std::string& text) {
    return tmux.capture().find(text) != std::string::npos;
}

TEST(MergeCards, TheDuplicatesOfAnAppendedTreeAreFoundComparedAndMerged) {
    TempDir dir;
    const std::string kinged = shell_quote(build_dir() + "/kinged");
    ASSERT_EQ(run_in(dir, kinged + " import " + old_family("old_first.ged") + " OLD"), 0) << dir.read(".out");
    ASSERT_EQ(run_in(dir, kinged + " import " + old_family("old_second.ged") + " OLD --append"), 0)
        << dir.read(".out");
    const std::string appended = dir.read("OLD.CRD");

    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, dir, "OLD"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "F6-Merge"));
    ASSERT_TRUE(e2e_press(tmux, {"F6"}, "1 - Find possible duplicates"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Possible Duplicates"));
    std::vector<std::string> rows = e2e_rows(tmux);
    EXPECT_TRUE(shows(tmux, "  90   0002  Bess Old                      0015  Bess Old")) << tmux.capture();
    EXPECT_TRUE(shows(tmux, "  73   0001  Abel Old                      0014  Abell Olde")) << tmux.capture();

    // Bess: compared side by side, merged into card 2.
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Compare Cards"));
    EXPECT_TRUE(shows(tmux, "same surname, same given name, born the same year, died the same year"));
    EXPECT_TRUE(shows(tmux, "Spouse: Abel Old                      Spouse: Abell Olde")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"m"}, "Keep which card?"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Cards Merged"));
    EXPECT_TRUE(shows(tmux, "Card 0015 (Bess Old) is merged into card 0002 (Bess Old).")) << tmux.capture();
    EXPECT_EQ(dir.read("OLD.CR~"), appended) << "the backup holds the file as it was before the merge";

    // Abel and Abell now share a wife: a better score. Merged into card 1.
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "Possible Duplicates"));
    EXPECT_TRUE(shows(tmux, "  93   0001  Abel Old                      0014  Abell Olde")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "same spouse"));
    ASSERT_TRUE(e2e_press(tmux, {"m"}, "Keep which card?"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Cards Merged"));
    EXPECT_TRUE(shows(tmux, "Card 0014 (Abell Olde) is merged into card 0001 (Abel Old).")) << tmux.capture();
    EXPECT_TRUE(shows(tmux, "0 fields filled, 3 values kept in the comments, 1 links moved."))
        << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "No possible duplicates found"));
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "F6-Merge"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));

    // Abel's card: one wife Bess, both trees' children in birth order,
    // Abell's name as an aka name, and what Abell's card held otherwise
    // under a heading in the comments.
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F4 - Search for card by number"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Select card number"));
    ASSERT_TRUE(e2e_type(tmux, "1", {"Enter"}, "Cards by Number"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Card 0001"));
    std::string card = tmux.capture();
    for (const char* part : {"aka: Olde,Abell", "Wife    Card 0002:Old,Bess", "Son      Card 0003:Old,Carl",
                             "Daughter Card 0016:Old,Dora", "Merged with card 0014 (Abell Olde):"})
        EXPECT_NE(card.find(part), std::string::npos) << part << "\n" << card;
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0);

    ASSERT_EQ(run_in(dir, shell_quote(kinfolio_binary()) + " --check OLD"), 0) << dir.read(".out");
    EXPECT_NE(dir.read(".out").find("OLD: sound (21 cards"), std::string::npos) << dir.read(".out");
}

// In an enlarged file card numbers take five digits on every duplicates
// screen; the list's second pair of columns stays where it is.
TEST(MergeCards, AnEnlargedFileShowsFiveDigitCardNumbers) {
    TempDir dir;
    const std::string kinged = shell_quote(build_dir() + "/kinged");
    ASSERT_EQ(run_in(dir, kinged + " import " + old_family("old_first.ged") + " OLD --format 1.2"), 0)
        << dir.read(".out");
    ASSERT_EQ(run_in(dir, kinged + " import " + old_family("old_second.ged") + " OLD --append"), 0)
        << dir.read(".out");

    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, dir, "OLD"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "F6-Merge"));
    ASSERT_TRUE(e2e_press(tmux, {"F6"}, "1 - Find possible duplicates"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Possible Duplicates"));
    EXPECT_TRUE(shows(tmux, "Score  Card   Name                         Card   Name")) << tmux.capture();
    EXPECT_TRUE(shows(tmux, "  90   00002  Bess Old                     00015  Bess Old")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Compare Cards"));
    EXPECT_TRUE(shows(tmux, "Card 00002  Sex:")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"m"}, "Keep which card?"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Cards Merged"));
    EXPECT_TRUE(shows(tmux, "Card 00015 (Bess Old) is merged into card 00002 (Bess Old).")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "Possible Duplicates"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F6-Merge"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0);
}

} // namespace
