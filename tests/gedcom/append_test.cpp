// `kinged import FILE.ged NAME --append`: a second tree of the Old family,
// overlapping the first in Abel and Bess, added to the pair the first made.
// The backup pair holds the file as it was, the report counts the cards added
// and names those that look like cards already there, and the pair is sound;
// a pair that is open in a program, or missing, is refused untouched.
#include "gedcom_fixture.h"

#include "kinship/kinship.h"
#include "platform/platform.h"
#include "support/status_checks.h"

namespace {

std::string old_family(const std::string& name) {
    return std::string(KINFOLIO_SOURCE_DIR) + "/tests/kinship/data/" + name;
}

class AppendTest : public GedcomTest {};

TEST_F(AppendTest, TheSecondTreeIsAddedWithItsDuplicatesNamedAndABackupKept) {
    KingedRun first = kinged("import " + shell_quote(old_family("old_first.ged")) + " OLD");
    ASSERT_EQ(first.code, 0) << first.out << first.err;
    std::string crd = tmp.read("OLD.CRD"), key = tmp.read("OLD.KEY");

    KingedRun run = kinged("import " + shell_quote(old_family("old_second.ged")) + " OLD --append");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(tmp.read("OLD.CR~"), crd);
    EXPECT_EQ(tmp.read("OLD.KE~"), key);
    EXPECT_TRUE(contains(run.out, "backup: OLD.CR~ and OLD.KE~\n")) << run.out;
    EXPECT_TRUE(contains(run.out,
                         "10 persons, 6 families appended to OLD (cards 0014 to 0023), 0 items not kept; "
                         "2 look like cards already there:\n"))
        << run.out;
    EXPECT_TRUE(
        contains(run.out, "  card 0015 Bess Old (1802-1880) may be card 0002 Bess Old (1802-1880) (score 90"))
        << run.out;
    EXPECT_TRUE(
        contains(run.out, "  card 0014 Abell Olde (1801-1870) may be card 0001 Abel Old (1800-1870) (score "))
        << run.out;

    std::map<int, CardView> cards;
    check_pair("OLD", &cards);
    ASSERT_EQ(cards.size(), 23u);
    // Dora, of the second tree, is the daughter of the second tree's Abell and Bess.
    const CardView& dora = cards[16];
    ASSERT_EQ(dora.names.size(), 1u);
    EXPECT_EQ(dora.names[0], "Old,Dora ");
    ASSERT_EQ(dora.parents.size(), 2u);
    EXPECT_EQ(dora.parents[0].number, 14);
    EXPECT_EQ(dora.parents[1].number, 15);
}

// The room of a pair is its version's: a full 1.1 pair refuses the second
// tree and names the way to enlarge it; once enlarged, the tree is added above
// card 2040.
TEST_F(AppendTest, TheRoomOfThePairIsThatOfItsVersion) {
    std::string persons = "0 HEAD\n1 CHAR UTF-8\n";
    for (int k = 1; k <= 2037; k++)
        persons += "0 @P" + std::to_string(k) + "@ INDI\n1 NAME Filler" + std::to_string(k) + " /Many/\n";
    tmp.write("many.ged", persons + "0 TRLR\n");
    ASSERT_EQ(kinged("import many.ged OLD").code, 0);

    KingedRun run = kinged("import " + shell_quote(old_family("old_second.ged")) + " OLD --append");
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_TRUE(contains(run.out,
                         "persons need 10 card records and OLD has room for 3; nothing was added (kinfolio "
                         "--enlarge OLD makes room for 65535 cards)"))
        << run.out;

    std::string command = "cd " + shell_quote(tmp.path()) + " && " + shell_quote(kinfolio_binary()) +
                          " --enlarge OLD >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    run = kinged("import " + shell_quote(old_family("old_second.ged")) + " OLD --append");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // Card numbers in the report take five digits in an enlarged pair.
    EXPECT_TRUE(contains(run.out, "appended to OLD (cards 02038 to 02047)")) << run.out;
    std::map<int, CardView> cards;
    check_pair("OLD", &cards);
    EXPECT_EQ(cards.size(), 2047u);
}

TEST_F(AppendTest, APairInUseOrMissingIsRefusedAndLeftAsItWas) {
    ASSERT_EQ(kinged("import " + shell_quote(old_family("old_first.ged")) + " OLD").code, 0);
    std::string crd = tmp.read("OLD.CRD");
    int handle = fs_open(tmp.file("OLD.CRD").c_str(), FS_READ_WRITE);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(fs_lock_exclusive(handle), 0);
    KingedRun run = kinged("import " + shell_quote(old_family("old_second.ged")) + " OLD --append");
    fs_close(handle);
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(contains(run.err, "OLD is in use by another program")) << run.err;
    EXPECT_EQ(tmp.read("OLD.CRD"), crd);
    EXPECT_FALSE(fs_exists(tmp.file("OLD.CR~").c_str()));

    run = kinged("import " + shell_quote(old_family("old_second.ged")) + " NONE --append");
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(contains(run.err, "NONE.CRD does not exist")) << run.err;
    run = kinged("import " + shell_quote(old_family("old_second.ged")) + " OLD --append --max 3");
    EXPECT_EQ(run.code, 2);
}

TEST_F(AppendTest, TheNotADuplicateMarkStaysOutOfTheExport) {
    ASSERT_EQ(kinged("import " + shell_quote(old_family("old_family.ged")) + " OLD").code, 0);
    int result = 0;
    FlowResult r = open_pair("OLD", {}, &result);
    ASSERT_EQ(result, 1) << r.screen;
    for (auto [card, other] : {std::pair{2, 14}, std::pair{14, 2}}) {
        DeskEntry* entry = desk_take(session().family, card);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(
            card_set_comments(entry, comments_with_not_duplicate(card_comments(&entry->card), other)));
        card_mark_changed(entry);
    }
    ASSERT_TRUE(status_ok(file_quietly()));
    close_pair();
    KingedRun run = kinged("export OLD -");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(contains(run.out, "duplicate")) << run.out;
    EXPECT_EQ(run.err, "");
}

} // namespace
