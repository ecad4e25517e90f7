// Importing GEDCOM files with the real kinged: what reaches the cards and the
// links, what the report says, the round trips, and the files it refuses.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gedcom_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

namespace {

// Builds or picks a GEDCOM file, runs the real kinged on it as a separate process in the test's
// folder, and compares exit code, report and resulting files with what is expected. Helpers at the
// top make the input texts and reduce cards to values that compare easily. A finished pair is
// mostly judged through check_pair, which opens it in the test's own process and hands the cards
// back as plain records by card number. Because kinged sees just the files on disk, a pair made
// inside a test has to be filed and closed before kinged runs on it. An existing pair is refused,
// so a test that imports again takes a new stem.
PackedDate date_of(int year, int month, int day, int qualifier = DATE_EXACT, bool julian = false) {
    return date_make(year, month, day, qualifier, julian);
}

// Looks for the half of a marriage that this card holds. The pointer leads into card.spouses, so
// it lasts no longer than the card it came from; it is null when the card has no link to that
// number.
const SpouseLink* spouse_to(const CardView& card, int number) {
    for (const SpouseLink& l : card.spouses)
        if (l.spouse == number) return &l;
    return nullptr;
}

// Keeps the order of the links as the card lists them, so comparing the result with a vector also
// checks their order and not just who is linked.
std::vector<int> numbers_of(const std::vector<KinLink>& links) {
    std::vector<int> out;
    for (const KinLink& l : links) out.push_back(l.number);
    return out;
}

// A file of `persons` persons in one line of descent: @I(k)@ is the father of @I(k+1)@.
std::string line_of_descent(int persons) {
    // The header names UTF-8 and the version so that the import has nothing to guess about the
    // text.
    std::string g = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
    for (int k = 1; k <= persons; k++) {
        g += "0 @I" + std::to_string(k) + "@ INDI\n1 NAME Person" + std::to_string(k) + " /Line/\n1 SEX M\n";
        // The birth year stays within four digits however long the line is: person 1250 gets 1250,
        // person 999 gets 1999 and person 1000 gets 1000 again. From there on a son can have an
        // earlier year than his father, which is of no matter to these tests.
        g += "1 BIRT\n2 DATE " + std::to_string(1000 + k % 1000) + "\n";
    }
    // Stops one short of the last person, who has no child: N persons give N - 1 families, so 2040
    // persons report 2039.
    for (int k = 1; k < persons; k++)
        g += "0 @F" + std::to_string(k) + "@ FAM\n1 HUSB @I" + std::to_string(k) + "@\n1 CHIL @I" +
             std::to_string(k + 1) + "@\n";
    return g + "0 TRLR\n";
}

// A file of `persons` persons without families.
std::string persons_alone(int persons) {
    // With no families there are no links to build, so the number of persons alone decides whether
    // the file is taken. That allows 65536 persons, one more than a card file can number, with a
    // short record for each.
    std::string g = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
    for (int k = 1; k <= persons; k++)
        g += "0 @I" + std::to_string(k) + "@ INDI\n1 NAME Person" + std::to_string(k) + " /Alone/\n";
    return g + "0 TRLR\n";
}

// The files of a folder, by name.
std::vector<std::string> files_in(const std::string& folder) {
    // Names that begin with a dot are left out. That drops the folder's own entries, and also
    // .kinged.out and .kinged.err, which the fixture's runs leave in the test's folder; a stray
    // ~NAME.CRD or a .tmp file still shows up.
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened gives an empty list, the same as an empty folder; a test that
    // expects certain names then fails on the comparison.
    if (dir == nullptr) return names;
    while (struct dirent* e = readdir(dir))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(dir);
    // readdir promises no order, so the names are sorted for comparison with a fixed list. The
    // sort goes by bytes, with capitals before small letters: BIG.CRD, BIG.KEY, big.ged.
    std::sort(names.begin(), names.end());
    return names;
}

class ImportTest : public GedcomTest {};

// Follows one sample with many oddities from the GEDCOM text to the cards. First come the fields
// of a full card, then the links between the cards, then the values that had to be changed to fit,
// and last the report that names those changes.
TEST_F(ImportTest, SampleFamilyReachesTheCardsAsTheProgramStoresThem) {
    KingedRun run = import_sample("family.ged", "FAM");
    std::map<int, CardView> cards;
    check_pair("FAM", &cards);
    ASSERT_EQ(cards.size(), 10u);

    // A name is stored as surname, comma, given names, and a single given name is followed by a
    // blank. card_named compares the whole string, so a lookup needs that blank:
    // "Brightwater,Clara " finds the card and "Brightwater,Clara" does not.
    const CardView& albert = card_named(cards, "Quillfeather,Albert Edwin");
    EXPECT_EQ(albert.names, (std::vector<std::string>{"Quillfeather,Albert Edwin", "Quill,Bert "}));
    EXPECT_EQ(albert.sex, SEX_MALE);
    EXPECT_EQ(albert.birth, date_of(1850, 3, 12));
    EXPECT_EQ(albert.birth_place, "Millbrook, Avalon County");
    EXPECT_EQ(albert.events.at("Chrstn"),
              std::make_pair(date_of(1850, 4, 2), std::string("St Ida, Millbrook")));
    // Zero for month and day marks the parts the source does not give; the qualifier carries the
    // "about".
    EXPECT_EQ(albert.death, date_of(1921, 0, 0, DATE_APPROX));
    EXPECT_EQ(albert.events.at("Burial").first, date_of(1922, 1, 10, DATE_BEFORE));
    EXPECT_EQ(albert.texts[CARD_OCCUPATION], "Wheelwright");
    EXPECT_EQ(albert.texts[CARD_STREET], "14 Orchard Lane");
    EXPECT_EQ(albert.texts[CARD_CITY], "Millbrook");
    EXPECT_EQ(albert.texts[CARD_STATE], "NV");
    EXPECT_EQ(albert.texts[CARD_ZIP], "89001");
    EXPECT_EQ(albert.texts[CARD_PHONE], "555-0101");
    // The comments collect what has no field of its own, one item after another: the notes first,
    // then the id, the sources and the notes of each family with the partner's name. The text is
    // compared whole, so a change in order or wording of any item fails here.
    EXPECT_EQ(albert.comments,
              "Albert kept the village forge\nafter his father. He was known for his carts.\n"
              "He served as parish clerk\nfor forty years.\n"
              "Id: _UID 1234ABCD\nSource: Parish register of Millbrook\n"
              "Source (Marriage with Clara Brightwater): Parish register of Millbrook\n"
              "Note (Family with Ivy Marchbanks): A second marriage.");
    // The card's source field holds the title of its first citation.
    EXPECT_EQ(albert.events.at("Source").second, "Parish register of Millbr");

    // These are references into the map `cards`, so it must stay as it is while they are used. A
    // name that is not found adds a failure and gives an empty card, whose number is 0.
    const CardView& clara = card_named(cards, "Brightwater,Clara ");
    const CardView& ivy = card_named(cards, "Marchbanks,Ivy ");
    const CardView& dora = card_named(cards, "Quillfeather,Dora ");
    const CardView& edgar = card_named(cards, "Quillfeather,Edgar ");
    const CardView& given = card_named(cards, "Thornbury,Given R Jr");
    const CardView& noname = card_named(cards, "?,no name I6");
    const CardView& lucja = card_named(cards, "Wierzbicka-Quillfeather,Lucja ");
    const CardView& hester = card_named(cards, "Quillfeather,Hester ");
    const CardView& jasper = card_named(cards, "Quillfeather,Jasper ");

    // Marriages in order of date; the death of Clara ends hers on Albert's card only.
    ASSERT_EQ(albert.spouses.size(), 2u);
    // The second marriage must come after the first because the import sorts by date, so the index
    // in spouses has a meaning here.
    EXPECT_EQ(albert.spouses[0].spouse, clara.number);
    EXPECT_EQ(albert.spouses[1].spouse, ivy.number);
    EXPECT_EQ(albert.spouses[0].marriage_date, date_of(1872, 5, 4));
    EXPECT_STREQ(albert.spouses[0].marriage_place, "Millbrook");
    // The way a marriage ended is joined to the low bits of the packed date of its end: 2 stands
    // for a death and 3 for a divorce. A plain date in this field would therefore not compare
    // equal.
    EXPECT_EQ(albert.spouses[0].end, date_of(1890, 6, 3) | 2);
    // Clara's half of the same marriage has no end at all, so the two halves of a link may differ
    // in this field.
    EXPECT_EQ(spouse_to(clara, albert.number)->end, 0u);
    // A divorce is on both cards.
    ASSERT_NE(spouse_to(dora, given.number), nullptr);
    // Both halves are looked up from their own side and must hold the same date and the same kind
    // of end.
    EXPECT_EQ(spouse_to(dora, given.number)->end, date_of(1905, 0, 0) | 3);
    EXPECT_EQ(spouse_to(given, dora.number)->end, date_of(1905, 0, 0) | 3);
    EXPECT_EQ(spouse_to(given, dora.number)->marriage_date, date_of(1894, 0, 0, DATE_APPROX));

    // Children in order of birth, with their relations on both cards.
    EXPECT_EQ(numbers_of(albert.children),
              (std::vector<int>{jasper.number, edgar.number, dora.number, hester.number}));
    // Index 1 is Edgar, as the order checked above has Jasper first. The relation is stored in
    // both halves of the link, so the child's side is read as well.
    EXPECT_EQ(kin_relation(&albert.children[1]), 1); // adopted
    EXPECT_EQ(kin_relation(&edgar.parents[0]), 1);
    EXPECT_EQ(numbers_of(dora.parents), (std::vector<int>{albert.number, clara.number}));
    EXPECT_EQ(numbers_of(noname.parents), (std::vector<int>{given.number, dora.number}));
    // The card has no value of its own for a foster child. The relation becomes 3, and the word
    // "Foster" is kept in the child's comments, once for each parent.
    EXPECT_EQ(kin_relation(&lucja.parents[0]), 3); // foster -> Other

    // The oddities, as well as a card can hold them.
    EXPECT_EQ(given.sex, SEX_FEMALE);
    // 31 February is expected on the card as the file gives it, not moved to a day in March.
    EXPECT_EQ(given.birth, date_of(1870, 2, 31));
    // The place is cut to 24 characters, and the report names the line with the full text kept in
    // the comments. Albert's "Millbrook, Avalon County" has exactly 24 and stays whole.
    EXPECT_EQ(given.birth_place, "Brackenridge upon the Wi");
    // The Julian flag is part of the packed date, so the same day without it would not compare
    // equal.
    EXPECT_EQ(noname.birth, date_of(1712, 9, 5, DATE_EXACT, true));
    EXPECT_EQ(lucja.sex, SEX_UNKNOWN);
    // A death date that is only a phrase gives no date, which is 0 on the card; the phrase itself
    // is found in the comments below.
    EXPECT_EQ(lucja.death, 0u);
    // Each value that was changed on its way to the card is repeated here as the file gave it, so
    // that nothing is lost by the nearest fit.
    EXPECT_EQ(lucja.comments,
              "Name as given: Lucja Osz /Wierzbicka-Quillfeather/\nBirth date as given: EST 1895\n"
              "Death date as given: ; phrase in the great storm\n"
              "Relation to Given R Jr Thornbury: Foster\nRelation to Dora Quillfeather: Foster");
    // A range is reduced to its first date with the qualifier "after": BET 1873 AND 1875 becomes
    // after 1873. The comments keep both ends.
    EXPECT_EQ(dora.birth, date_of(1873, 0, 0, DATE_AFTER));
    EXPECT_EQ(dora.comments, "Birth date as given: BET 1873 AND 1875");
    // A period is handled like a range: FROM 1901 TO 1902 becomes after 1901. The year before
    // Christ in the same record leaves no date, just its text.
    EXPECT_EQ(hester.birth, date_of(1901, 0, 0, DATE_AFTER));
    EXPECT_EQ(hester.comments, "Birth date as given: FROM 1901 TO 1902\nDeath date as given: 1999 B.C.");
    EXPECT_EQ(ivy.birth, date_of(1860, 0, 0));
    EXPECT_EQ(ivy.death, 0u);
    EXPECT_EQ(jasper.birth, date_of(1749, 3, 11));
    // A year of two digits is taken as it stands, the year 87, and is not filled up to a century.
    EXPECT_EQ(jasper.events.at("Chrstn").first, date_of(87, 3, 17));
    EXPECT_EQ(edgar.texts[CARD_OCCUPATION], "Carpenter and joiner");

    // The report: kinds with counts and line numbers, and the closing line.
    for (const char* line :
         {"SUBM records: 1 not kept (line 9)\n",
          "a place longer than the card holds (cut, the whole text in the comments): 1 (line 73)\n",
          "an estimated date (the nearest date kept, the text in the comments): 1 (line 84)\n",
          "a NAME with more than two slashes: 1 (line 69)\n",
          "a person without a NAME (named \"?,no name ID\"): 1 (line 75)\n",
          "a husband whose SEX is F: 1 (line 123)\n",
          "a pointer to @I99@, a record that does not exist: 1 not kept (line 127)\n",
          "a date range (the nearest date kept, the text in the comments): 1 "
          "(line 57)\n",
          "a year before Christ (no date on the card, the text in the comments): 1 (line 95)\n",
          // on the card and in the name kept whole in the comments
          "letters code page 437 lacks (written as their base letter): 2 (lines 81, 80)\n",
          "10 persons, 3 families imported, 3 items not kept\n"})
        EXPECT_TRUE(contains(run.out, line)) << line << "\nin:\n" << run.out;
}

// Goes through both GEDCOM versions from one imported pair. Comparing the card files by bytes is
// stricter than comparing the views, since it also covers card numbers, the order of links and the
// places of the records.
TEST_F(ImportTest, RoundTripsGiveTheSameCardsAndTheSameFile) {
    import_sample("family.ged", "FIRST");
    for (const char* version : {"5.5.1", "7"}) {
        // The first character of the version, 5 or 7, goes into the stem, so the rounds make
        // AGAIN5 and AGAIN7 and the second import does not meet the pair of the first.
        std::string v = version;
        ASSERT_EQ(kinged("export FIRST out" + v + ".ged --gedcom " + v).code, 0);
        ASSERT_EQ(kinged("import out" + v + ".ged AGAIN" + v.substr(0, 1)).code, 0);
        // This second export has to use the same version as the first, or the two texts would
        // differ in form even with equal cards.
        ASSERT_EQ(kinged("export AGAIN" + v.substr(0, 1) + " back" + v + ".ged --gedcom " + v).code, 0);
        // import -> export -> import: the same cards and links, byte for byte.
        EXPECT_EQ(tmp.read("FIRST.CRD"), tmp.read("AGAIN" + v.substr(0, 1) + ".CRD")) << version;
        // export -> import -> export: the same file but for the header's date.
        EXPECT_EQ(without_head_date(tmp.read("out" + v + ".ged")),
                  without_head_date(tmp.read("back" + v + ".ged")))
            << version;
        // Equal bytes would also be found between two pairs with the same damage, and the
        // comparison above leaves out the key file; this checks links and index as well.
        check_pair("AGAIN" + v.substr(0, 1));
    }
    EXPECT_TRUE(contains(tmp.read("out5.5.1.ged"), "1 CHAR UTF-8\n"));
    EXPECT_TRUE(contains(tmp.read("out7.ged"), "1 GEDC\n2 VERS 7.0\n"));
}

// The file name "-" sends the export to standard output, so the text is taken from run.out and no
// file is read back.
TEST_F(ImportTest, ExportWritesEveryCardAndLinkInGedcomForm) {
    import_sample("family.ged", "FAM");
    KingedRun run = kinged("export FAM -");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string& g = run.out;
    for (const char* part :
         {"0 HEAD\n1 SOUR KINFOLIO\n2 NAME KINFOLIO kinged\n2 VERS 1.07\n",
          "2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n",
          "0 @I1@ INDI\n1 NAME Albert Edwin /Quillfeather/\n1 NAME Bert /Quill/\n1 SEX M\n1 _UID 1234ABCD\n"
          "1 BIRT\n2 DATE 12 MAR 1850\n",
          "1 DEAT\n2 DATE ABT 1921\n", "1 BURI\n2 DATE BEF 10 JAN 1922\n", "1 OCCU Wheelwright\n",
          "1 RESI\n2 ADDR 14 Orchard Lane\n3 CITY Millbrook\n3 STAE NV\n3 POST 89001\n2 PHON 555-0101\n",
          "1 NOTE Albert kept the village forge\n2 CONT after his father. He was known for his carts.\n",
          "2 DATE @#DJULIAN@ 5 SEP 1712\n", "1 FAMC @F1@\n2 PEDI adopted\n",
          "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n", "1 DIV\n2 DATE 1905\n", "0 TRLR\n"})
        EXPECT_TRUE(contains(g, part)) << part;
    // The marriage ended by Clara's death is said by her death alone.
    EXPECT_FALSE(contains(g, "2 TYPE Marriage ended"));
    // GEDCOM 7 writes the same facts in other words: the calendar is JULIAN without the @#D
    // escape, the relation is in capitals, and CONC does not exist.
    KingedRun v7 = kinged("export FAM - --gedcom 7");
    ASSERT_EQ(v7.code, 0);
    EXPECT_TRUE(contains(v7.out, "2 DATE JULIAN 5 SEP 1712\n"));
    EXPECT_TRUE(contains(v7.out, "2 PEDI ADOPTED\n"));
    EXPECT_FALSE(contains(v7.out, "CONC"));
}

// Takes a note through import, export and import again. Equal card files at the end show that the
// wrapping done by the first import is stable: wrapping lines that are already wrapped changes
// nothing.
TEST_F(ImportTest, LongNotesAreWrittenInLinesUnder255AndReadBackWhole) {
    std::string word = "abcdefghij";
    std::string long_line;
    for (int i = 0; i < 60; i++) long_line += word; // 600 characters without a blank
    // The long line is given as 200 characters in NOTE and 400 in CONC. CONC joins its text
    // without a blank and CONT starts a new line, so the note means one line of 600 characters and
    // a short second one.
    std::string g = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Long/\n1 NOTE " +
                    long_line.substr(0, 200) + "\n2 CONC " + long_line.substr(200) +
                    "\n2 CONT second line\n0 TRLR\n";
    tmp.write("long.ged", g);
    ASSERT_EQ(kinged("import long.ged LONG").code, 0);
    std::map<int, CardView> cards;
    check_pair("LONG", &cards);
    ASSERT_EQ(cards.size(), 1u);
    // 600 characters at 75 a line make 8 pieces with 7 line ends between them. The 12 are the line
    // end before "second line" and its 11 characters, which gives 619.
    EXPECT_EQ(cards.begin()->second.comments.size(),
              600u + 7 + 12); // wrapped at 75: 7 line ends, then the last line
    // The lines are measured with their level and tag but without the line end, which getline
    // takes off.
    ASSERT_EQ(kinged("export LONG long-out.ged").code, 0);
    std::istringstream lines(tmp.read("long-out.ged"));
    std::string line;
    while (std::getline(lines, line)) EXPECT_LT(line.size(), 255u) << line;
    ASSERT_EQ(kinged("import long-out.ged LONG2").code, 0);
    EXPECT_EQ(tmp.read("LONG.CRD"), tmp.read("LONG2.CRD"));
}

// Takes the bytes of both files before the second import and compares them after it, so that a
// refusal that still touched the pair would be found.
TEST_F(ImportTest, AnExistingPairIsNeverOverwritten) {
    import_sample("family.ged", "FAM");
    std::string crd = tmp.read("FAM.CRD"), key = tmp.read("FAM.KEY");
    // Calls kinged directly, as import_sample expects exit code 0 and would add a failure of its
    // own.
    KingedRun run = kinged("import " + shell_quote(sample_path("family.ged")) + " FAM");
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(contains(run.err, "FAM.CRD already exists; it is not overwritten")) << run.err;
    EXPECT_EQ(tmp.read("FAM.CRD"), crd);
    EXPECT_EQ(tmp.read("FAM.KEY"), key);
    // A key file alone is a pair's half too.
    tmp.write("HALF.KEY", "x");
    // The refusal must come before anything is written: no card file may appear beside the lone
    // key file.
    EXPECT_EQ(kinged("import " + shell_quote(sample_path("family.ged")) + " HALF").code, 2);
    EXPECT_FALSE(tmp.exists("HALF.CRD"));
}

// Exit code 1 goes with a GEDCOM file that is refused, with the reason on standard output; exit
// code 2 goes with errors of use, of files or of a card that cannot hold its data. In both cases
// the folder must look as it did before the run.
TEST_F(ImportTest, RefusedFilesLeaveNothingBehind) {
    struct Case {
        const char* what;
        std::string text;
        int code;
        const char* says;
        const char* options = "";
    };
    // The inputs lie just past a limit where there is one: 65536 persons against 65535 card
    // numbers, and a line of LINE_BYTES_LIMIT characters plus its "1 NOTE ". The zero byte is
    // added as a string of length 1, since a literal given as a C string would end there. It
    // stands in the fourth line, which the message names.
    std::vector<Case> cases = {
        {"not GEDCOM", "hello\nworld\n", 1, "file refused: it does not begin with a GEDCOM header (0 HEAD)"},
        {"no persons", "0 HEAD\n1 CHAR UTF-8\n0 @F1@ FAM\n0 TRLR\n", 1, "file refused: it holds no persons"},
        {"more persons than an old card file numbers", line_of_descent(2100), 1,
         "file refused: its 2100 persons need at least 2100 card records, and a card file holds 2040; import "
         "the persons around one with --around XREF (and --max N)",
         " --format 1.1"},
        {"more persons than any card file numbers", persons_alone(65536), 1,
         "file refused: its 65536 persons need at least 65536 card records, and a card file holds at most "
         "65535; import the persons around one with --around XREF (and --max N)"},
        {"a zero byte", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME A" + std::string(1, '\0') + "n /B/\n0 TRLR\n", 1,
         "file refused: line 4 holds a zero byte (this is no GEDCOM text)"},
        {"a line without end", "0 HEAD\n1 NOTE " + std::string(LINE_BYTES_LIMIT, 'x') + "\n0 TRLR\n", 1,
         "file refused: line 2 is longer than 1048576 characters (this is no GEDCOM text)"},
    };
    // A note of 70000 characters is good GEDCOM, but more than one card can take. This ends with
    // code 2 and not 1, and it must clean up just like a refusal.
    cases.push_back(
        {"a card larger than a card holds",
         "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME A /B/\n1 NOTE " + std::string(70000, 'w') + "\n0 TRLR\n",
         2, ""});
    // The cases share one folder and one output stem, so a file left by one case would also show
    // in the cases after it.
    for (const Case& c : cases) {
        tmp.write("in.ged", c.text);
        KingedRun run = kinged(std::string("import in.ged OUT") + c.options);
        EXPECT_EQ(run.code, c.code) << c.what;
        EXPECT_TRUE(contains(run.out, c.says)) << c.what << ": " << run.out;
        // Nothing but the GEDCOM file and kinged's own output: no pair, no marker.
        EXPECT_EQ(files_in(tmp.path()), std::vector<std::string>{"in.ged"}) << c.what;
        EXPECT_FALSE(tmp.exists("OUT.CRD")) << c.what;
        EXPECT_FALSE(tmp.exists("OUT.KEY")) << c.what;
        EXPECT_FALSE(tmp.exists("~OUT.CRD")) << c.what;
    }
    // Usage and file errors: exit 2 with a word on standard error.
    for (const char* args : {"import", "import missing.ged OUT", "import in.ged bad/name",
                             "export NONE x.ged", "import in.ged OUT --max zero", "import in.ged OUT --format 2.1",
                             "frobnicate"}) {
        KingedRun run = kinged(args);
        EXPECT_EQ(run.code, 2) << args;
        EXPECT_FALSE(run.err.empty()) << args;
    }
}

// An endless stream of zero bytes is refused at once, in little memory:
// kinged runs with a time limit and an address space of 256 MB (but under
// the address sanitizer).
TEST_F(ImportTest, AnEndlessStreamIsRefusedAtOnce) {
    // The fixture's kinged() goes through a shell and sets no limits, so this test forks and sets
    // them in the child before kinged takes its place.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Comes first because .zero.out and ZERO are relative names and must land in the test's
        // folder. The child leaves by _exit, so that it never goes on with the test program or its
        // cleanup.
        if (chdir(tmp.path().c_str()) != 0) _exit(127);
#ifndef __SANITIZE_ADDRESS__ // the sanitizer's shadow memory takes far more address space
        // 256u << 20 is 268435456 bytes, as soft and hard limit. The limit stays in force across
        // execl and so holds for kinged; reading the stream into memory without end would run into
        // it.
        struct rlimit memory = {256u << 20, 256u << 20};
        setrlimit(RLIMIT_AS, &memory);
#endif
        // A pending alarm also outlives execl. When it fires the child ends by a signal, WIFEXITED
        // is false below, and the message gives the signal's number.
        alarm(20); // killed by the alarm when it is not done by then
        int out = open(".zero.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Both streams share one open file and so one write position; they add to the file in turn
        // and do not write over each other.
        dup2(out, 1);
        dup2(out, 2);
        execl(KINGED_BINARY, "kinged", "import", "/dev/zero", "ZERO", static_cast<char*>(nullptr));
        // Reached only when execl fails. Code 127 differs from the expected 1, so a missing binary
        // is not taken for a refusal.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The whole output is compared, so nothing else may be said on either stream.
    EXPECT_EQ(tmp.read(".zero.out"), "file refused: line 1 holds a zero byte (this is no GEDCOM text)\n");
    EXPECT_FALSE(tmp.exists("ZERO.CRD"));
    EXPECT_FALSE(tmp.exists("~ZERO.CRD"));
}

// In a line of descent each step outward adds one ancestor and one descendant, so the persons
// taken and the distance reached can be worked out by hand.
TEST_F(ImportTest, AroundTakesTheNearestPersonsUntilTheFileIsFull) {
    tmp.write("line.ged", line_of_descent(2500));
    // Five persons are 1250 itself, 1249 and 1251 at distance 1, and 1248 and 1252 at distance 2.
    // That leaves out 2495 of 2500, and the four families between them are kept.
    KingedRun few = kinged("import line.ged FEW --around @I1250@ --max 5 --report few.txt");
    ASSERT_EQ(few.code, 0) << few.err;
    std::string report = tmp.read("few.txt");
    EXPECT_TRUE(contains(report, "2495 persons left out; the import stopped at distance 2 from @I1250@\n"))
        << report;
    EXPECT_TRUE(contains(report, "5 persons, 4 families imported, 0 items not kept\n")) << report;
    std::map<int, CardView> cards;
    check_pair("FEW", &cards);
    std::vector<std::string> names;
    // The map runs by card number, so this list shows the order in which the persons were taken:
    // by distance, and the father before the child at the same distance.
    for (const auto& c : cards) names.push_back(c.second.names[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"Line,Person1250 ", "Line,Person1249 ", "Line,Person1251 ",
                                               "Line,Person1248 ", "Line,Person1252 "}));
    // Links run only between imported persons.
    EXPECT_EQ(card_named(cards, "Line,Person1248 ").parents.size(), 0u);

    // The XREF is also accepted without its @ signs. With 2040 records, distance 1019 is complete
    // at 1 + 2 * 1019 = 2039 persons; the last one is at distance 1020, and 2500 - 2040 = 460 stay
    // out.
    KingedRun full = kinged("import line.ged FULL --around I1250 --format 1.1");
    ASSERT_EQ(full.code, 0) << full.err;
    EXPECT_TRUE(
        contains(full.out, "460 persons left out; the import stopped at distance 1020 from @I1250@\n"))
        << full.out;
    // check_pair puts cards into the map by number and does not empty it first, so the cards of
    // FEW are cleared before the size is compared.
    cards.clear();
    check_pair("FULL", &cards);
    EXPECT_EQ(cards.size(), size_t(CARD_LIMIT));

    // An unknown start person is an error of use, told on standard error with code 2, and not a
    // refused file.
    KingedRun unknown = kinged("import line.ged NONE --around @I9999@");
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(contains(unknown.err, "no person @I9999@")) << unknown.err;
}

// A tree that fits in 2040 records makes a 1.1 file, a larger one a 1.2 file;
// --format names the version instead. The report says which and why.
TEST_F(ImportTest, TheFileVersionIsTheSmallestThatHoldsTheTree) {
    struct Case {
        int persons;
        const char* options;
        int minor; // version word made
        const char* says;
    };
    // 2040 and 2041 persons stand on both sides of the limit of a 1.1 file. The last two rows
    // start from 2500 persons: with --max 2100 the choice is still too large for 1.1 and makes a
    // 1.2 file, while --format 1.1 cuts the choice itself down to 2040.
    const Case cases[] = {
        {2040, "", 1, "2040 persons, 2039 families imported"}, // as imports always were: no line on it
        {2041, "", 2,
         "family file version 1.2: the 2041 card records do not fit in the 2040 of a 1.1 file; older versions "
         "of the program do not open it"},
        {30, " --format 1.2", 2, "family file version 1.2 (--format), 30 card records"},
        {2500, " --around @I1250@ --max 2100", 2, "family file version 1.2: the 2100 card records"},
        {2500, " --around @I1250@ --format 1.1", 1, "family file version 1.1 (--format), 2040 card records"},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.persons) + c.options);
        // Each row gets its own stem, V1 to V5, because tree.ged is written anew but an existing
        // pair is not.
        std::string stem = "V" + std::to_string(++made);
        tmp.write("tree.ged", line_of_descent(c.persons));
        KingedRun run = kinged("import tree.ged " + stem + c.options);
        ASSERT_EQ(run.code, 0) << run.err << run.out;
        EXPECT_TRUE(contains(run.out, c.says)) << run.out;
        std::string crd = tmp.read(stem + ".CRD");
        // The version word ends at byte 14, so the file must be longer than that before it is cut
        // out.
        ASSERT_GT(crd.size(), 15u);
        // The four bytes at 11 are two numbers of two bytes, low byte first: version 1.2 is 01 00
        // 02 00. The length 2 is given to the string because its second byte is zero and would
        // otherwise end it.
        EXPECT_EQ(crd.substr(11, 4), std::string("\1\0", 2) + char(c.minor) + '\0');
        check_pair(stem);
    }
}

// A file of separate trees: when the start person's tree runs out, the tree
// of the next person in file order not yet taken follows.
TEST_F(ImportTest, AroundGoesOnWithTheNextTreeInFileOrder) {
    std::string g = "0 HEAD\n1 CHAR UTF-8\n";
    for (int k = 1; k <= 20; k++)
        g += "0 @I" + std::to_string(k) + "@ INDI\n1 NAME P" + std::to_string(k) + " /T/\n";
    // Trees: 1-3, 4-8 and 9-20, each a line of descent.
    for (int k = 1; k < 20; k++)
        if (k != 3 && k != 8)
            g += "0 @F" + std::to_string(k) + "@ FAM\n1 HUSB @I" + std::to_string(k) + "@\n1 CHIL @I" +
                 std::to_string(k + 1) + "@\n";
    tmp.write("trees.ged", g + "0 TRLR\n");
    // @I5@ lies inside the second tree, so its tree of 5 comes first, then the tree of @I1@ with
    // 3. Of the 12 allowed, 4 are left for the third tree: @I9@ to @I12@, which is distance 3, and
    // 8 persons stay out.
    KingedRun run = kinged("import trees.ged TREES --around @I5@ --max 12");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(contains(run.out,
                         "8 persons left out; 3 trees taken: @I5@ (5 persons, the whole tree), @I1@ (3 "
                         "persons, the whole tree), @I9@ (4 persons, to distance 3)\n"))
        << run.out;
    // The families follow from the persons taken: 4 in the tree of five, 2 in the tree of three
    // and 3 among the four taken from the last one.
    EXPECT_TRUE(contains(run.out, "12 persons, 9 families imported, 0 items not kept\n")) << run.out;
    std::map<int, CardView> cards;
    check_pair("TREES", &cards);
    std::vector<std::string> names;
    // Card numbers follow the order of taking. In the first tree P4 and P6 are both one step from
    // P5, and P7 and P8 follow alone, as P4 has no father in the file.
    for (const auto& c : cards) names.push_back(c.second.names[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"T,P5 ", "T,P4 ", "T,P6 ", "T,P7 ", "T,P8 ", "T,P1 ", "T,P2 ",
                                               "T,P3 ", "T,P9 ", "T,P10 ", "T,P11 ", "T,P12 "}));
    // Without a limit every tree is taken.
    KingedRun all = kinged("import trees.ged ALL --around @I5@");
    EXPECT_TRUE(contains(all.out,
                         "0 persons left out; 3 trees taken: @I5@ (5 persons, the whole tree), @I1@ (3 "
                         "persons, the whole tree), @I9@ (12 persons, the whole tree)\n"))
        << all.out;
}

// The list has one line for each person with tabs between the fields. The name stays in its GEDCOM
// form with slashes, and a person without a NAME leaves the middle field empty, so the year is
// still the third field.
TEST_F(ImportTest, ListShowsXrefNameAndBirthYear) {
    KingedRun run = kinged("--list " + shell_quote(sample_path("family.ged")));
    ASSERT_EQ(run.code, 0);
    EXPECT_TRUE(contains(run.out, "@I1@\tAlbert Edwin /Quillfeather/\t1850\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "@I6@\t\t1712\n")) << run.out;
    // Listing reads the file and must not make a pair.
    EXPECT_FALSE(tmp.exists("FAM.CRD"));
}

// Makes a pair with its own event table, imports with --like from that pair, and then looks at the
// events under the labels of the table. One event of the input has no place in the table, to show
// where it goes.
TEST_F(ImportTest, LikeTakesTheEventTableOfAnotherPair) {
    // A pair whose events are Married, Birth, Baptism, Death, Emigrated and a text event Religion.
    EventTable table = {};
    // Labels are exactly 7 characters, filled up with blanks or shortened, such as "Birth  " and
    // "Emigrtd". view_of takes the blanks off again, so the lookups further down use the bare
    // label.
    const struct {
        uint8_t type, role;
        const char* label;
    } defs[] = {{0, 0, "Married"}, {0, 1, "Birth  "}, {1, 3, "Baptism"}, {0, 2, "Death  "},
                {0, 4, "Emigrtd"}, {0, 5, "Militry"}, {2, 0, "Religio"}};
    // counts[0] covers the six events of types 0 and 1, counts[1] the one of type 2. The two must
    // agree with the entries in defs, and a new entry has to be counted here too.
    table.counts[0] = 6;
    table.counts[1] = 1;
    for (int i = 0; i < 7; i++) {
        table.defs[i].type = defs[i].type;
        table.defs[i].role = defs[i].role;
        // Copies the 7 characters without the closing zero, as a label in the table has a fixed
        // length.
        memcpy(table.defs[i].label, defs[i].label, 7);
    }
    ASSERT_TRUE(status_ok(check_event_table(&table)));
    // The table belongs to the session and create_pair works from there, so it is set first. Each
    // change of the table in this test is followed by compute_event_layout, because the layout is
    // computed from the table.
    session().family.event_table = table;
    compute_event_layout(session().family);
    create_pair("OTHER");
    close_pair();
    // The default table goes back into the session once OTHER is closed. The import below runs in
    // its own process and learns of the other table from the pair named by --like.
    event_table_default(&session().family.event_table);
    compute_event_layout(session().family);

    tmp.write("ev.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ada /Voss/\n1 BAPM\n2 DATE 3 MAR 1801\n"
                        "1 EMIG\n2 DATE 1830\n2 PLAC Bremen\n1 RELI Quaker\n1 BURI\n2 DATE 1850\n"
                        "1 EVEN\n2 TYPE Militry\n2 DATE 1812\n0 TRLR\n");
    KingedRun run = kinged("import ev.ged LIKE --like OTHER");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "0 items not kept\n"))
        << run.out; // the burial the table lacks: kept beside
    // view_of takes labels and types of events from the session's table, so the session gets the
    // table of OTHER again before the new pair is looked at.
    session().family.event_table = table;
    compute_event_layout(session().family);
    std::map<int, CardView> cards;
    check_pair("LIKE", &cards);
    const CardView& ada = cards.begin()->second;
    EXPECT_EQ(ada.events.at("Baptism").first, date_of(1801, 3, 3));
    EXPECT_EQ(ada.events.at("Emigrtd"), std::make_pair(date_of(1830, 0, 0), std::string("Bremen")));
    EXPECT_EQ(ada.events.at("Religio").second, "Quaker");
    // An EVEN record is matched by its TYPE: "Militry" is the label in the table, so the date goes
    // into that event.
    EXPECT_EQ(ada.events.at("Militry").first, date_of(1812, 0, 0));
    // The burial has no event in this table and is written into the comments in a fixed form. It
    // counts as kept, which is why the report says 0 items.
    EXPECT_EQ(ada.comments, "Event: Burial; date 1850");
    // ... and the export says them again, the file's own events by their label.
    KingedRun out = kinged("export LIKE -");
    EXPECT_TRUE(contains(out.out, "1 BAPM\n2 DATE 3 MAR 1801\n")) << out.out;
    EXPECT_TRUE(contains(out.out, "1 EMIG\n2 DATE 1830\n2 PLAC Bremen\n")) << out.out;
    EXPECT_TRUE(contains(out.out, "1 RELI Quaker\n")) << out.out;
    EXPECT_TRUE(contains(out.out, "1 EVEN\n2 TYPE Militry\n2 DATE 1812\n")) << out.out;
    EXPECT_TRUE(contains(out.out, "1 BURI\n2 DATE 1850\n")) << out.out;
    // Puts the default table and its layout back, so that the special one does not stay in the
    // session after this test.
    event_table_default(&session().family.event_table);
    compute_event_layout(session().family);
}

} // namespace

namespace {

class SampleFilesTest : public GedcomTest {};

// Every sample file: the pair it gives is sound, holds the letters in code
// page 437 and says what it could not keep; and export -> import gives the
// same cards again, export -> import -> export the same file.
TEST_F(SampleFilesTest, EachSampleImportsSoundlyAndRoundTrips) {
    struct Case {
        const char* file;
        std::vector<std::string> names; // primary names in card order
        std::vector<std::string> said;  // report lines (parts of them)
        std::string check;              // a fact of one card: "NAME|field|value"
    };
    // Names and texts are given as bytes in code page 437, written with \x. Such an escape takes
    // in every hex digit that follows, so "Stra\xE1" and "e of the Weavers." are two literals:
    // joined in one, the letter e would be read as part of the number.
    const std::vector<Case> cases = {
        {"ansel.ged",
         {"Lef\x8Avre,Ren\x82 ", "Nowak,Lucja ", "Lef\x8Avre,J\x81rgen "},
         {"letters code page 437 lacks (written as their base letter): 1 (line "
          "15)",
          "3 persons, 1 families imported, 0 items not kept"},
         "Nowak,Lucja |comments|Lived in the Stra\xE1"
         "e of the Weavers."},
        {"ansi.ged",
         {"M\x81ller,Fran\x87ois "},
         {"1 persons, 0 families imported, 0 items not kept"},
         "M\x81ller,Fran\x87ois |comments|He said \"no\" to the EUR coin."},
        {"utf16.ged",
         {"\x8Fngstr\x94m,Zo\x89 "},
         {"1 persons, 0 families imported, 0 items not kept"},
         "\x8Fngstr\x94m,Zo\x89 |birth place|G\x84vle"},
        {"gedcom7.ged",
         {"Vendel,Oskar ", "Lind,Maja ", "Vendel,Nils ", "Vendel,Stina "},
         {"4 persons, 1 families imported, 0 items not kept"},
         "Vendel,Oskar |comments|Oskar kept bees.\nForty hives.\n"
         "Id: EXID 12345; type http://example.invalid/ids\nEvent: Religion; text Quaker"},
        {"broken.ged",
         {"Berg,Tova ", "Berg,Olle ", "Berg,Lisa "},
         {"a level that jumps (read as one level deeper): 1 (line 7)",
          "a line that is not GEDCOM (skipped): 1 not kept (line 8)",
          "a duplicate record id (the later record skipped): 1 not kept (line 14)",
          "a pointer to @I77@, a record that does not exist: 1 not kept (line 24)",
          "a pointer to @F9@, a record that does not exist: 1 not kept (line 19)",
          "no TRLR at the end of the file: 1 (line 26)", "3 persons, 1 families imported, 4 items not kept"},
         "Berg,Lisa |parents|2"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // n goes up once per case, in the first of the two names: the first sample uses A1 and B1,
        // the next A2 and B2.
        std::string a = "A" + std::to_string(++n), b = "B" + std::to_string(n);
        KingedRun run = import_sample(c.file, a);
        // The text is looked for together with a line end, so each entry must reach to the end of
        // its report line, though it may start inside it.
        for (const std::string& line : c.said)
            EXPECT_TRUE(contains(run.out, line + "\n")) << line << "\n" << run.out;
        std::map<int, CardView> cards;
        check_pair(a, &cards);
        std::vector<std::string> names;
        for (const auto& card : cards) names.push_back(card.second.names[0]);
        EXPECT_EQ(names, c.names);
        // Splits the check at its first two bars: "Berg,Lisa |parents|2" gives the name "Berg,Lisa
        // ", blank included, the field "parents" and the value "2".
        size_t bar = c.check.find('|'), bar2 = c.check.find('|', bar + 1);
        const CardView& card = card_named(cards, c.check.substr(0, bar));
        std::string field = c.check.substr(bar + 1, bar2 - bar - 1), value = c.check.substr(bar2 + 1);
        // Any field other than "comments" and "birth place" falls through to the number of
        // parents, so a new kind of check needs its own branch here.
        std::string found = field == "comments"      ? card.comments
                            : field == "birth place" ? card.birth_place
                                                     : std::to_string(card.parents.size());
        EXPECT_EQ(found, value) << field;

        // The three runs build on each other: the export of A is the input for B, and the export
        // of B is compared with that of A.
        ASSERT_EQ(kinged("export " + a + " " + a + ".ged").code, 0);
        ASSERT_EQ(kinged("import " + a + ".ged " + b).code, 0);
        ASSERT_EQ(kinged("export " + b + " " + b + ".ged").code, 0);
        EXPECT_EQ(tmp.read(a + ".CRD"), tmp.read(b + ".CRD"));
        EXPECT_EQ(without_head_date(tmp.read(a + ".ged")), without_head_date(tmp.read(b + ".ged")));
    }
}

// Follows the ends of marriages and the relations to parents into the links and out again, as
// GEDCOM 7 has its own tags and words for them.
TEST_F(SampleFilesTest, GedcomSevenRelationsAndEndsReachTheLinks) {
    import_sample("gedcom7.ged", "SEVEN");
    std::map<int, CardView> cards;
    check_pair("SEVEN", &cards);
    const CardView& oskar = card_named(cards, "Vendel,Oskar ");
    EXPECT_EQ(oskar.birth, date_make(1700, 2, 3, DATE_EXACT, true));
    ASSERT_EQ(oskar.spouses.size(), 1u);
    EXPECT_EQ(oskar.spouses[0].marriage_date, date_make(1725, 6, 12, DATE_EXACT, false));
    EXPECT_STREQ(oskar.spouses[0].marriage_place, "Uppsala");
    // As with death and divorce, the kind of end is joined to the packed date in its low bits,
    // here 1 on the bare year 1726.
    EXPECT_EQ(oskar.spouses[0].end, date_make(1726, 0, 0, DATE_EXACT, false) | 1); // Annuled
    EXPECT_EQ(kin_relation(&card_named(cards, "Vendel,Nils ").parents[0]), 2);     // Step
    EXPECT_EQ(kin_relation(&card_named(cards, "Vendel,Stina ").parents[0]), 3);    // foster -> Other
    KingedRun v7 = kinged("export SEVEN - --gedcom 7");
    // Relation 2 is written as PEDI OTHER with the word itself in a PHRASE below it, so the
    // difference from a plain Other is not lost.
    EXPECT_TRUE(contains(v7.out, "1 FAMC @F1@\n2 PEDI OTHER\n3 PHRASE Step\n")) << v7.out;
    EXPECT_TRUE(contains(v7.out, "1 ANUL\n2 DATE 1726\n")) << v7.out;
    EXPECT_TRUE(contains(v7.out, "2 DATE JULIAN 3 FEB 1700\n")) << v7.out;
}

// A card made in the program itself with a long comment of one line: the
// export splits it with CONC below 255 characters, and GEDCOM 7 (which has
// no CONC) keeps it whole.
TEST_F(SampleFilesTest, ALongCommentLineIsSplitWithConc) {
    create_pair("OWN");
    // 700 is the length of the comment, which is one line of the letter c, as the comparison
    // further down shows.
    add_card({"Smith,John "}, 700);
    // The card has to be in the files before kinged starts, since the other process cannot see the
    // cards held in this one.
    ASSERT_TRUE(status_ok(file_quietly()));
    close_pair();
    KingedRun v5 = kinged("export OWN -");
    ASSERT_EQ(v5.code, 0) << v5.err;
    std::istringstream lines(v5.out);
    std::string line, joined;
    int conc = 0;
    // Puts the note together again as a reader of GEDCOM would, adding the text of each CONC with
    // nothing in between. Both "1 NOTE " and "2 CONC " are 7 characters long, hence the same cut.
    while (std::getline(lines, line)) {
        EXPECT_LT(line.size(), 255u);
        if (line.rfind("1 NOTE ", 0) == 0) joined = line.substr(7);
        if (line.rfind("2 CONC ", 0) == 0) {
            joined += line.substr(7);
            conc++;
        }
    }
    EXPECT_EQ(joined, std::string(700, 'c'));
    // A line of at most 254 characters has 247 left after its level and tag. Two lines hold 494
    // and three hold 741, so 700 characters need the NOTE line and two CONC lines and no more.
    EXPECT_EQ(conc, 2);
    KingedRun v7 = kinged("export OWN - --gedcom 7");
    EXPECT_TRUE(contains(v7.out, "1 NOTE " + std::string(700, 'c') + "\n"));
    EXPECT_FALSE(contains(v7.out, "CONC"));
}

} // namespace

namespace {

// A file of `persons` persons in couples, each with a note long enough for an
// expansion record: the import writes for a while.
std::string long_cards(int persons) {
    std::string g = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
    std::string note(400, 'n');
    for (int k = 1; k <= persons; k++)
        g += "0 @I" + std::to_string(k) + "@ INDI\n1 NAME Person" + std::to_string(k) + " /Long/\n1 NOTE " +
             note + "\n";
    // Steps by two, so persons 1 and 2 are a couple, then 3 and 4; 1000 persons make 500 families.
    // With an odd number the last person stays without one.
    for (int k = 1; k + 1 <= persons; k += 2)
        g += "0 @F" + std::to_string(k) + "@ FAM\n1 HUSB @I" + std::to_string(k) + "@\n1 WIFE @I" +
             std::to_string(k + 1) + "@\n";
    return g + "0 TRLR\n";
}

class KilledImportTest : public GedcomTest {};

TEST_F(KilledImportTest, AnImportKilledWhileWritingLeavesNoPairAndTheNextOneSucceeds) {
    // The file must be large enough that writing the pair takes longer than noticing its temporary
    // card file; with a small one the import would be finished before the signal.
    tmp.write("big.ged", long_cards(1000));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(tmp.path().c_str()) != 0) _exit(127);
        int null = open("/dev/null", O_WRONLY);
        // The child's output is thrown away, as it is cut off at a point that differs from run to
        // run.
        dup2(null, 1);
        dup2(null, 2);
        execl(KINGED_BINARY, "kinged", "import", "big.ged", "BIG", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Killed as soon as the temporary card file is there: in the middle of writing the pair.
    int status = 0;
    while (!tmp.exists("~BIG.CRD") && waitpid(pid, &status, WNOHANG) == 0) usleep(50);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    // The status tells which came first, the signal or the end of the import. Only a run ended by
    // the signal says anything about a pair left half written, so the other outcome is a failure
    // and not a silent pass.
    if (WIFSIGNALED(status)) {
        // While the import is writing, the files go by their names with a tilde; the proper names
        // must not be there yet, or a half pair could be taken for a whole one.
        EXPECT_FALSE(tmp.exists("BIG.CRD"));
        EXPECT_FALSE(tmp.exists("BIG.KEY"));
        for (const std::string& name : files_in(tmp.path()))
            EXPECT_FALSE(name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) << name;
    } else {
        ADD_FAILURE() << "the import ended before it could be killed (exit " << WEXITSTATUS(status) << ")";
    }
    // What the killed run left is its own temporary pair, which the next run clears.
    KingedRun again = kinged("import big.ged BIG");
    ASSERT_EQ(again.code, 0) << again.err;
    // The list is exact, so it also shows that the temporary pair of the killed run and its
    // markers are gone. Capitals sort first, which puts big.ged last.
    EXPECT_EQ(files_in(tmp.path()), (std::vector<std::string>{"BIG.CRD", "BIG.KEY", "big.ged"}));
    EXPECT_TRUE(contains(again.out, "1000 persons, 500 families imported, 0 items not kept")) << again.out;
    EXPECT_FALSE(tmp.exists("~BIG.CRD"));
    EXPECT_FALSE(tmp.exists("~BIG.KEY"));
    check_pair("BIG");
}

} // namespace

namespace {

class DamagedPairTest : public GedcomTest {};

// The record of card n starts at byte 610 + 505 * n, so card 4 is at 2630, and the byte changed
// there is the length of its names block. The damage shows up when the export has already begun,
// so its temporary output has to be cleared away too.
TEST_F(DamagedPairTest, ExportOfADamagedCardStopsWithItsMessageAndLeavesNothing) {
    import_sample("family.ged", "FAM");
    // Card 4's names block claims more bytes than its names hold.
    patch("FAM.CRD", 610 + 505 * 4 + CARD_NAMES_LENGTH_AT, std::string(1, char(250)));
    KingedRun run = kinged("export FAM out.ged");
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(contains(run.err, "Card # 4 is damaged")) << run.err;
    EXPECT_FALSE(tmp.exists("out.ged"));
    EXPECT_FALSE(tmp.exists("out.ged.kinged-tmp"));
    for (const char* marker : {"00000000.tmp", "00000001.tmp", "00000002.tmp", "00000003.tmp"})
        EXPECT_FALSE(tmp.exists(marker)) << marker;
}

// The export reads the pair and writes nothing to it: a damaged index is
// named and the cards read without it, in a folder that may not be written.
TEST_F(DamagedPairTest, ExportWritesNothingToThePairAndNamesADamagedIndex) {
    import_sample("family.ged", "FAM");
    // Has to run before the key file is overwritten, as its output is the measure for the second
    // export.
    KingedRun sound = kinged("export FAM -");
    ASSERT_EQ(sound.code, 0);
    tmp.write("FAM.KEY", "not an index");
    std::string crd = tmp.read("FAM.CRD");
    // The pair in a folder of its own that may not be written.
    std::string folder = tmp.file("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(rename(tmp.file("FAM.CRD").c_str(), (folder + "/FAM.CRD").c_str()), 0);
    ASSERT_EQ(rename(tmp.file("FAM.KEY").c_str(), (folder + "/FAM.KEY").c_str()), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // The command is put together by hand because kinged() runs in the test's folder and writes
    // its output there. Here the program runs inside the locked folder, while its output goes to
    // files outside it.
    std::string command = "cd " + shell_quote(folder) + " && " + shell_quote(KINGED_BINARY) +
                          " export FAM - >" + shell_quote(tmp.file("locked.out")) + " 2>" +
                          shell_quote(tmp.file("locked.err"));
    int status = std::system(command.c_str());
    // Permission to write comes back right after the run and before any check, so that the folder
    // can be cleared away whatever the checks find.
    chmod(folder.c_str(), 0755);
    KingedRun run = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, tmp.read("locked.out"),
                     tmp.read("locked.err")};
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(contains(run.err, "FAM.KEY: the key file is damaged")) << run.err;
    EXPECT_TRUE(contains(
        run.err, "(the cards are read without it; kinfolio rebuilds it when it opens the family file)"))
        << run.err;
    EXPECT_EQ(without_head_date(run.out), without_head_date(sound.out));
    EXPECT_EQ(tmp.read("locked/FAM.CRD"), crd);
    EXPECT_EQ(tmp.read("locked/FAM.KEY"), "not an index");
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"FAM.CRD", "FAM.KEY"}));
}

// 1500 persons alone would fit in the 2040 records of a 1.1 file. With an expansion record each
// they need 3000, so a count of persons only would let this file through. The refusal must leave
// no temporary card file either.
TEST_F(DamagedPairTest, ExpansionRecordsCountTowardsTheCardFileLimit) {
    tmp.write("long.ged", long_cards(1500)); // each card takes an expansion record for its note
    KingedRun run = kinged("import long.ged LONG --format 1.1");
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(contains(run.out, "file refused: its 1500 persons need 3000 card records")) << run.out;
    EXPECT_FALSE(tmp.exists("LONG.CRD"));
    EXPECT_FALSE(tmp.exists("~LONG.CRD"));
}

} // namespace

namespace {

class ExportWarningsTest : public GedcomTest {};

// What GEDCOM cannot say, or a half link, is said on standard error; the file is still written.
TEST_F(ExportWarningsTest, WhatCannotBeSaidIsNamedOnStandardError) {
    create_pair("OWN");
    DeskEntry* parent = add_card({"Smith,John "});
    DeskEntry* child = add_card({"Smith,Kid "});
    append_link(child, PARENTS, card_number(&parent->card)); // the parent's card does not list the child
    card_set_birth_date(&parent->card, date_make(1900, 0, 5, DATE_EXACT, false)); // a day without a month
    // The pointers from add_card are used up to here and not after close_pair; from then on the
    // pair is looked at through kinged alone.
    ASSERT_TRUE(status_ok(file_quietly()));
    close_pair();
    KingedRun run = kinged("export OWN own.ged");
    // These are warnings and not errors: the exit code stays 0 and the file is complete but for
    // what is named.
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(
        contains(run.err, "card 1: the date \" Date:   5 ___ 1900       \" cannot be said in GEDCOM in full"))
        << run.err;
    EXPECT_TRUE(contains(run.err, "card 2: a parent link to card 1 without its other half (left out)"))
        << run.err;
    std::string g = tmp.read("own.ged");
    // Of the day 5 in 1900 without a month only the year is written, as a GEDCOM date cannot give
    // a day without its month.
    EXPECT_TRUE(contains(g, "1 BIRT\n2 DATE 1900\n")) << g;
    // The half link must leave no trace in the file: a FAMC line would give the child a family
    // that the parent's card knows nothing of.
    EXPECT_FALSE(contains(g, "FAMC")) << g;
}

} // namespace
