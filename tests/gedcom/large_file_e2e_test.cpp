// Large family files as a user meets them in a real terminal: a tree of more
// than 10,000 persons imported whole into a 1.2 file, found by name, shown
// with its family, both charts and the surname index printed into a file;
// and a full 1.1 file that refuses a new card with "FILE IS FULL" and offers
// to be enlarged: No leaves it as it was, Yes keeps the backups and the
// enlarged file takes the card.
#include "gedcom_fixture.h"

#include "support/e2e_keys.h"

namespace {

class LargeFileE2eTest : public GedcomTest {
public:
    void SetUp() override {
        GedcomTest::SetUp();
        setenv("PATH", found_place().path.c_str(), 1);
    }

    // A line of descent of `persons` fathers and sons, each with a wife from
    // outside; the surnames of the line go round seven families.
    static std::string line_with_wives(int persons) {
        std::string g = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
        std::string fams;
        for (int k = 1; k <= persons; k++) {
            std::string id = std::to_string(k);
            g += "0 @I" + id + "@ INDI\n1 NAME Son" + id + " /Line" + std::to_string(k % 7) + "/\n1 SEX M\n";
            g += "0 @W" + id + "@ INDI\n1 NAME Wife" + id + " /Outside/\n1 SEX F\n";
            fams += "0 @F" + id + "@ FAM\n1 HUSB @I" + id + "@\n1 WIFE @W" + id + "@\n";
            if (k < persons) fams += "1 CHIL @I" + std::to_string(k + 1) + "@\n";
        }
        return g + fams + "0 TRLR\n";
    }
};

// In the print dialogue: a text file of that name; ends when it is printed.
::testing::AssertionResult print_into_file(Tmux& tmux, const std::string& name) {
    for (auto step : {e2e_press(tmux, {"2", "Enter"}, "Starting page number:"),
                      e2e_press(tmux, {"Enter"}, "Enter desired file name:"),
                      e2e_type(tmux, name, {"Enter"}, "Character Translation:")})
        if (!step) return step;
    tmux.send_keys({"1", "Enter"});
    return e2e_wait_gone(tmux, "Character Translation:");
}

TEST_F(LargeFileE2eTest, AFileOfTenThousandPersonsIsFoundShownChartedAndIndexed) {
    tmp.write("tree.ged", line_with_wives(5200)); // 10,400 persons
    KingedRun run = kinged("import tree.ged BIG");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "family file version 1.2: the 10400 card records do not fit")) << run.out;

    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, tmp, "BIG"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_press(tmux, {"F5"}, "Name to look for:"));
    // Son 5190 is card 10379, his wife 10380; his father is card 10377.
    ASSERT_TRUE(e2e_type(tmux, "Line3,Son5190", {"Enter"}, "10379"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Card 10379 Sex:M")) << tmux.capture();
    std::string pane = tmux.capture();
    for (const char* shown : {"Wife    Card 10380:Outside,Wife5190", "Father Card 10377:Line2,Son5189",
                              "Son      Card 10381:Line4,Son5191"})
        EXPECT_TRUE(contains(pane, shown)) << shown << "\n" << pane;
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors"));
    ASSERT_TRUE(e2e_press(tmux, {"F7"}, "Ancestors of Line3,Son5190"));
    EXPECT_TRUE(e2e_wait(tmux, "Line2,Son5189"));
    EXPECT_TRUE(e2e_wait(tmux, "Line1,Son5188"));
    // F8 there: the descendants of the father the chart's cursor stands on.
    ASSERT_TRUE(e2e_press(tmux, {"F8"}, "Descendants of Line2,Son5189"));
    EXPECT_TRUE(e2e_wait(tmux, ":  .  Line4,Son5191"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));

    ASSERT_TRUE(e2e_press(tmux, {"F3"}, "F3-Print Index"));
    ASSERT_TRUE(e2e_press(tmux, {"F3"}, "F3 - Surname"));
    ASSERT_TRUE(e2e_press(tmux, {"F3"}, "Where should file be printed?"));
    ASSERT_TRUE(print_into_file(tmux, "index.txt"));
    ASSERT_TRUE(e2e_wait(tmux, "Alphabetical by Surname", 60000)); // 10,400 lines
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F3-Print Index"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));
    tmux.send_keys({"Escape"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();

    std::string index = tmp.read("index.txt");
    EXPECT_TRUE(contains(index, "Line3,Son5190")) << index.substr(0, 2000);
    EXPECT_TRUE(contains(index, "Outside,Wife5200"));
    check_pair("BIG");
}

TEST_F(LargeFileE2eTest, AFullOldFileIsEnlargedOnlyWhenTheUserSaysYes) {
    tmp.write("tree.ged", line_with_wives(1020)); // 2,040 persons: a full 1.1 file
    KingedRun run = kinged("import tree.ged FULL");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(contains(run.out, "version 1.2")) << run.out;
    const std::string card_file = tmp.read("FULL.CRD"), key_file = tmp.read("FULL.KEY");

    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, tmp, "FULL"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F3 - Create a new card"));
    ASSERT_TRUE(e2e_press(tmux, {"F3"}, "FILE IS FULL"));
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "Older versions of the"));
    EXPECT_TRUE(contains(tmux.capture(), "This file holds 2040 cards")) << tmux.capture();
    EXPECT_TRUE(contains(tmux.capture(), "Enlarge it? No")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "F3 - Create a new card"));
    EXPECT_FALSE(contains(tmux.capture(), "Enter Surname"));
    EXPECT_EQ(tmp.read("FULL.CRD"), card_file);
    EXPECT_EQ(tmp.read("FULL.KEY"), key_file);
    EXPECT_FALSE(tmp.exists("FULL.CR~"));

    ASSERT_TRUE(e2e_press(tmux, {"F3"}, "FILE IS FULL"));
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "Older versions of the"));
    ASSERT_TRUE(e2e_press(tmux, {"Y", "Enter"}, "Enter Surname"));
    EXPECT_EQ(tmp.read("FULL.CR~"), card_file);
    EXPECT_EQ(tmp.read("FULL.KE~"), key_file);
    EXPECT_EQ(tmp.read("FULL.CRD").substr(11, 4), std::string("\1\0\2\0", 4));
    ASSERT_TRUE(e2e_fill_new_card(tmux, {"Newcomer,Anna", "F", "", "", ""}));
    ASSERT_TRUE(e2e_wait(tmux, "Card 02041 Sex:F")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();

    std::map<int, CardView> cards;
    check_pair("FULL", &cards);
    ASSERT_EQ(cards.count(2041), 1u);
    EXPECT_EQ(cards[2041].names[0], "Newcomer,Anna ");
}

} // namespace
