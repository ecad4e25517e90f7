// An imported family as a user meets it: kinged makes the pair, the real
// program opens it in a real terminal, shows a card with its family and the
// ancestor chart of a child, and leaves again with the index untouched.
#include "gedcom_fixture.h"

#include "support/e2e_keys.h"
#include "form/form.h"

namespace {

// The terminal and the program it runs are found along the PATH the test started with.
class ImportE2eTest : public GedcomTest {
public:
    void SetUp() override {
        GedcomTest::SetUp();
        setenv("PATH", found_place().path.c_str(), 1);
    }
};

TEST_F(ImportE2eTest, TheProgramOpensTheImportedFamilyWithItsLinksAndCharts) {
    import_sample("family.ged", "FAM");
    std::string key_before = tmp.read("FAM.KEY");

    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, tmp, "FAM"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F4 - Search for card by number"));
    EXPECT_FALSE(contains(tmux.capture(), "rebuilding index"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Select card number"));
    ASSERT_TRUE(e2e_type(tmux, "1", {"Enter"}, "Cards by Number"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Card 0001")) << tmux.capture();
    std::string pane = tmux.capture();
    for (const char* shown : {"Quillfeather,Albert Edwin", "Wife    Card 0003:Brightwater,Clara",
                              "Wife    Card 0011:Marchbanks,Ivy",
                              "Son      Card 0005:Quillfeather,Edgar             (Adopted)", "Wheelwright"})
        EXPECT_TRUE(contains(pane, shown)) << shown << "\n" << pane;
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors")) << tmux.capture();

    // The ancestors of Dora: her father and mother from the imported family.
    // (Albert's card takes an expansion record: Dora is card 4.)
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "Select card number"));
    ASSERT_TRUE(e2e_type(tmux, "4", {"Enter"}, "Cards by Number"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Card 0004")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"F7"}, "Ancestors of Quillfeather,Dora")) << tmux.capture();
    pane = tmux.capture();
    EXPECT_TRUE(contains(pane, "  Quillfeather,Albert Edwi")) << pane; // the chart box shows 24 characters
    EXPECT_TRUE(contains(pane, "┤Brightwater,Clara")) << pane;
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors")) << tmux.capture();
    ASSERT_TRUE(e2e_leave_from_search_menu(tmux));
    EXPECT_EQ(tmux.exit_code(), 0);
    // Nothing was changed, and the index was never rebuilt.
    check_pair("FAM");
}

// The Files menu's GEDCOM entries: F7 picks a GEDCOM file, names the new
// family file, shows the report and opens the new file; F8 writes it out
// again in the version chosen. Both keep their report beside the GEDCOM file.
TEST_F(ImportE2eTest, TheFilesMenuImportsAndExportsGedcom) {
    import_sample("family.ged", "FAM");
    tmp.write("researcher.ged", read_file(sample_path("researcher.ged")));
    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, tmp, "FAM"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "F7 - Import GEDCOM       F8 - Export GEDCOM"));
    ASSERT_TRUE(e2e_press(tmux, {"F7"}, "Path: Present Directory")) << tmux.capture();
    EXPECT_TRUE(contains(tmux.capture(), "│research ")) << tmux.capture(); // the picker shows 8 characters
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Name of the new family file")) << tmux.capture();
    ASSERT_TRUE(e2e_type(tmux, "FENWICK", {"Enter"}, "a DEAT N (the event did not happen: none made)"))
        << tmux.capture();
    // The report goes on over more than one window: its last page holds the summary.
    if (!contains(tmux.capture(), "5 persons, 2 families imported, 1 items not kept")) {
        ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "5 persons, 2 families imported, 1 items not kept"))
            << tmux.capture();
    }
    if (!contains(tmux.capture(), "The report is kept in researcher.ged.txt")) {
        ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "The report is kept in researcher.ged.txt")) << tmux.capture();
    }
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "File:FENWICK")) << tmux.capture();
    EXPECT_TRUE(
        contains(tmp.read("researcher.ged.txt"), "5 persons, 2 families imported, 1 items not kept\n"));

    ASSERT_TRUE(e2e_press(tmux, {"F8"}, "Write the GEDCOM file")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "2 - GEDCOM 7.0")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Down", "Enter"}, "The family file FENWICK is written to FENWICK.ged"))
        << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "File:FENWICK")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, ""));
    EXPECT_EQ(tmux.exit_code(), 0);
    std::string g = tmp.read("FENWICK.ged");
    EXPECT_TRUE(contains(g, "2 VERS 7.0\n")) << g;
    EXPECT_TRUE(contains(g, "1 FAMC @F1@\n2 PEDI OTHER\n3 PHRASE Godchild\n")) << g;
    EXPECT_TRUE(contains(g, "0 @S1@ SOUR\n1 TITL Westborough parish register\n")) << g;
    EXPECT_TRUE(contains(tmp.read("FENWICK.ged.txt"), "written to FENWICK.ged"));
    check_pair("FENWICK");
    check_pair("FAM");
}

// Importing into a name that is a family file already adds the GEDCOM file's
// persons to it, after the backup pair, and names the likely duplicates.
TEST_F(ImportE2eTest, TheFilesMenuAddsAGedcomFileToAnExistingFamilyFile) {
    std::string data = std::string(KINFOLIO_SOURCE_DIR) + "/tests/kinship/data/";
    tmp.write("first.ged", read_file(data + "old_first.ged"));
    tmp.write("second.ged", read_file(data + "old_second.ged"));
    ASSERT_EQ(kinged("import first.ged FAM").code, 0);
    std::string before = tmp.read("FAM.CRD");
    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, tmp, "FAM"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "F7 - Import GEDCOM"));
    ASSERT_TRUE(e2e_press(tmux, {"F7"}, "Path: Present Directory")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Down", "Enter"}, "Name of the new family file")) << tmux.capture();
    ASSERT_TRUE(e2e_type(tmux, "FAM", {"Enter"}, "FAM exists. Add the GEDCOM file's persons to it? No"))
        << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Y", "Enter"}, "appended to FAM")) << tmux.capture();
    EXPECT_TRUE(contains(tmux.capture(), "backup: FAM.CR~ and FAM.KE~")) << tmux.capture();
    EXPECT_TRUE(contains(tmux.capture(), "2 look like cards already")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "File:FAM")) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, ""));
    EXPECT_EQ(tmux.exit_code(), 0);
    EXPECT_EQ(tmp.read("FAM.CR~"), before);
    check_pair("FAM");
}

} // namespace
