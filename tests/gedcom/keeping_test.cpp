// What kinged keeps of a researcher's file beyond the card's fields: the kept
// lines it writes into the comments, the GEDCOM structures the export makes
// of them again, the facts it does not invent and the links it does not make.
#include "gedcom_fixture.h"

namespace {

// The fixture adds nothing of its own: it gives the tests below a suite name, so that
// --gtest_filter=KeepingTest.* runs them alone.
class KeepingTest : public GedcomTest {};

// Finds a card by its first name, compared whole: "Fenwick,Ambrose " needs its closing blank,
// while a name that fills 30 characters, such as "Ashdown-Montgomery,Cordelia Ph", has none. The
// map is walked by rising key, so of two cards with one name the lower key wins. The pointer leads
// into the caller's map and must not outlive it.
const CardView* card_with(const std::map<int, CardView>& cards, const std::string& name) {
    // The entry is taken by reference because its address is returned; a copy made for the loop
    // would be gone by the time the caller reads it.
    for (const auto& c : cards)
        if (!c.second.names.empty() && c.second.names[0] == name) return &c.second;
    // A name not found gives null, so callers assert on the result before they read a field.
    return nullptr;
}

// Ambrose's comments are compared as one whole string, so an extra line, a lost one or a changed
// order fails as surely as a wrong word. The card's short fields are checked after it, to show
// which part of a value stayed in the field and which needed a kept line.
TEST_F(KeepingTest, WhatTheCardHasNoFieldForIsKeptInReadableLines) {
    // The run is held on to because the import's report is checked at the end of the test, after
    // the cards.
    KingedRun run = import_sample("researcher.ged", "RES");
    std::map<int, CardView> cards;
    check_pair("RES", &cards);
    const CardView* ambrose = card_with(cards, "Fenwick,Ambrose ");
    ASSERT_NE(ambrose, nullptr);
    // A line wider than the editor goes on in a line that begins with two blanks.
    EXPECT_EQ(ambrose->comments,
              "Title: Squire of Hollowmere\n"
              "Id: REFN 923; type user\n"
              "Id: _UID 5A1B2C3D4E5F\n"
              "Id: FSID KWZ1-ABC\n"
              "Birth date as given: CAL 1801\n"
              "Birth place as given: Westborough, Worcester County, Massachusetts, USA\n"
              "Birth coordinates: N42.2695 W71.6162\n"
              "Source (Birth): Westborough parish register; author Rev. Obadiah Thorne;\n"
              "   published Westborough, 1890; page folio 12; text Ambrose son of Jonas\n"
              "   born this day; quality 2; note The ink is faded.\n"
              "Death date as given: EST 1870\n"
              "Source (Death): Fenwick family bible; page p. 40\n"
              "Event: Residence; date 1850; place Hollowmere Hall, Upper Hollowmere,\n"
              "   Worcester County, Massachusetts\n"
              "Source (Residence): Fenwick family bible; page p. 41\n"
              "Event: Militia service; date FROM 1812 TO 1815; place Fort Ember\n"
              "Media: photos/ambrose.jpg; title Ambrose in his chair; form jpg\n"
              "Source: Westborough parish register; author Rev. Obadiah Thorne; published\n"
              "   Westborough, 1890; page folio 3\n"
              "Marriage place as given: Saint Bartholomew's Church, Westborough,\n"
              "   Massachusetts\n"
              // a partner is named as their card names them
              "Source (Marriage with Cordelia Ph Ashdown-Montgomery): Fenwick family\n"
              "   bible; page p. 7");
    // The field has no form for CAL: 1801 is stored as approximate, with no month or day, and the
    // line "Birth date as given: CAL 1801" holds the exact wording for the export.
    EXPECT_EQ(ambrose->birth, date_make(1801, 0, 0, DATE_APPROX, false));
    // The field holds the first 24 characters of the place. The full text stands in the "Birth
    // place as given" line, from which the export writes PLAC again.
    EXPECT_EQ(ambrose->birth_place, "Westborough, Worcester C");

    // No facts invented: DEAT N, DIV N and MARR N are no events; a couple
    // without a marriage is linked as partners and nothing more.
    const CardView* cordelia = card_with(cards, "Ashdown-Montgomery,Cordelia Ph");
    // The name is cut at 30 characters, in the middle of "Philippa". This is why her comments open
    // with a "Name as given" line, and why other cards' lines call her Cordelia Ph.
    ASSERT_NE(cordelia, nullptr);
    EXPECT_EQ(cordelia->death, 0u);
    // The whole text is compared here too, so a kept line made out of her DEAT N would be noticed.
    EXPECT_EQ(cordelia->comments, "Name as given: Cordelia Philippa Henrietta /Ashdown-Montgomery/\n"
                                  "Source (Birth): Westborough parish register; author Rev. Obadiah Thorne;\n"
                                  "   published Westborough, 1890; page folio 14");
    // An assertion, since the next line reads element 0. The count also shows that the couple is
    // linked once.
    ASSERT_EQ(ambrose->spouses.size(), 1u);
    EXPECT_EQ(ambrose->spouses[0].end, 0u); // not divorced
    const CardView* orla = card_with(cards, "Fenwick,Orla ");
    const CardView* barnaby = card_with(cards, "Fenwick,Barnaby ");
    ASSERT_TRUE(orla != nullptr && barnaby != nullptr);
    ASSERT_EQ(orla->spouses.size(), 1u);
    // Orla is linked to her partner, but the date stays 0: the MARR N in the file must not turn
    // into a marriage.
    EXPECT_EQ(orla->spouses[0].marriage_date, 0u);
    // _FREL / _MREL Adopted as PEDI adopted; PEDI OTHER keeps its phrase.
    ASSERT_EQ(barnaby->parents.size(), 2u);
    // Relation 1 is adopted. It is stored for each parent separately, so both links are checked.
    EXPECT_EQ(kin_relation(&barnaby->parents[0]), 1);
    EXPECT_EQ(kin_relation(&barnaby->parents[1]), 1);
    ASSERT_EQ(orla->parents.size(), 2u);
    // Relation 3 is the one given for PEDI OTHER. The number cannot say "Godchild", so the word
    // goes into the comments, one line for each parent, and the export takes it from there.
    EXPECT_EQ(kin_relation(&orla->parents[0]), 3);
    EXPECT_EQ(orla->comments,
              "Relation to Ambrose Fenwick: Godchild\nRelation to Cordelia Ph Ashdown-Montgomery: Godchild");
    // Each report line gives a count and a line of the GEDCOM file. The three events marked N are
    // reported but do not count as lost: the summary says 1 item not kept, which is the SUBM
    // record.
    for (const char* line : {"SUBM records: 1 not kept (line 7)\n",
                             "a DEAT N (the event did not happen: none made): 1 (line 56)\n",
                             "a DIV N (the event did not happen: none made): 1 (line 87)\n",
                             "a MARR N (the event did not happen: none made): 1 (line 91)\n",
                             "5 persons, 2 families imported, 1 items not kept\n"})
        EXPECT_TRUE(contains(run.out, line)) << line << run.out;
}

// For each GEDCOM version the pair is exported, the text searched for what must and must not be
// there, then imported under a new name and exported once more. The searches pin down the form of
// the output; the two comparisons at the end catch losses that no search names.
TEST_F(KeepingTest, TheExportWritesTheKeptLinesAsGedcomAndReadsBackTheSameCards) {
    import_sample("researcher.ged", "RES");
    struct Case {
        const char* version;
        std::vector<std::string> parts; // what the file must hold
        std::vector<std::string> never; // what it must not
    };
    // A part of several lines also checks order and nesting, since its lines must follow one
    // another directly. The @F2@ part ends in "0 @S1@" to prove that the family holds its two
    // partners and nothing else. "1 NOTE" is forbidden because it would mean that a kept line was
    // not understood and went out as plain text. _FREL is forbidden in version 7, where PEDI OTHER
    // with a PHRASE carries the word instead.
    const std::vector<Case> cases = {
        {"5.5.1",
         {"1 SEX M\n1 TITL Squire of Hollowmere\n1 REFN 923\n2 TYPE user\n1 _UID 5A1B2C3D4E5F\n1 FSID "
          "KWZ1-ABC\n",
          "1 BIRT\n2 DATE CAL 1801\n2 PLAC Westborough, Worcester County, Massachusetts, USA\n3 MAP\n"
          "4 LATI N42.2695\n4 LONG W71.6162\n2 SOUR @S1@\n3 PAGE folio 12\n3 DATA\n"
          "4 TEXT Ambrose son of Jonas born this day\n3 QUAY 2\n3 NOTE The ink is faded.\n",
          "1 RESI\n2 DATE 1850\n2 PLAC Hollowmere Hall, Upper Hollowmere, Worcester County, Massachusetts\n"
          "2 SOUR @S2@\n3 PAGE p. 41\n",
          "1 EVEN\n2 TYPE Militia service\n2 DATE FROM 1812 TO 1815\n2 PLAC Fort Ember\n",
          "1 OBJE @M1@\n1 SOUR @S1@\n2 PAGE folio 3\n",
          "1 NAME Cordelia Philippa Henrietta /Ashdown-Montgomery/\n",
          "1 MARR\n2 DATE 12 JUN 1828\n2 PLAC Saint Bartholomew's Church, Westborough, Massachusetts\n"
          "2 SOUR @S2@\n3 PAGE p. 7\n",
          "1 CHIL @I4@\n2 _FREL Godchild\n2 _MREL Godchild\n", "1 FAMC @F1@\n2 PEDI adopted\n",
          "0 @S1@ SOUR\n1 TITL Westborough parish register\n1 AUTH Rev. Obadiah Thorne\n"
          "1 PUBL Westborough, 1890\n0 @S2@ SOUR\n1 TITL Fenwick family bible\n",
          "0 @M1@ OBJE\n1 FILE photos/ambrose.jpg\n2 FORM jpg\n2 TITL Ambrose in his chair\n",
          "0 @F2@ FAM\n1 HUSB @I5@\n1 WIFE @I4@\n0 @S1@"},
         {"1 NOTE", "DIV", "MARR Y", "1 DEAT\n2 SOUR"}},
        {"7",
         {"1 FAMC @F1@\n2 PEDI OTHER\n3 PHRASE Godchild\n", "2 DATE EST 1870\n"},
         {"1 NOTE", "DIV", "MARR Y", "_FREL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::string v = c.version;
        KingedRun out = kinged("export RES out.ged --gedcom " + v);
        ASSERT_EQ(out.code, 0) << out.err;
        // An export can succeed and still name, on standard error, the lines it had to write as a
        // NOTE. An empty text here says that there were none.
        EXPECT_EQ(out.err, "");
        std::string g = tmp.read("out.ged");
        for (const std::string& part : c.parts) EXPECT_TRUE(contains(g, part)) << part << "\nin:\n" << g;
        for (const std::string& part : c.never) EXPECT_FALSE(contains(g, part)) << part << "\nin:\n" << g;
        // import -> export -> import gives the same cards; export -> import -> export the same file.
        std::string again = "AGAIN" + v.substr(0, 1);
        // The name ends in the version's first digit, AGAIN5 or AGAIN7, so the second round does
        // not import into the pair made by the first.
        ASSERT_EQ(kinged("import out.ged " + again).code, 0);
        EXPECT_EQ(tmp.read("RES.CRD"), tmp.read(again + ".CRD"));
        ASSERT_EQ(kinged("export " + again + " back.ged --gedcom " + v).code, 0);
        // The date in the header belongs to the moment of export, so it is taken out of both texts
        // before they are compared.
        EXPECT_EQ(without_head_date(g), without_head_date(tmp.read("back.ged")));
    }
}

// A name's parts, the line breaks of a citation's text and note, the notes of
// an event and of a family and the phrase of a 5.5.1 date are kept on the
// card and go out where they were, each version in its own form.
TEST_F(KeepingTest, NamePartsNotesLineBreaksAndDatePhrasesComeBack) {
    KingedRun run = import_sample("names_and_notes.ged", "NN");
    EXPECT_TRUE(contains(run.out, "2 persons, 1 families imported, 0 items not kept\n")) << run.out;
    std::map<int, CardView> cards;
    check_pair("NN", &cards);
    // This name fits its 30 characters exactly, prefix included, and so has no closing blank.
    const CardView* johann = card_with(cards, "von Harrow,Dr. Johann Albrecht");
    ASSERT_NE(johann, nullptr);
    // Two kinds of continued line must be told apart. Three blanks carry on a line that was too
    // wide, and the export joins it with one blank: "son of" and "Albrecht" become "son of
    // Albrecht". Blanks with a bar mark a line break of the original, written as CONT; a bar alone
    // is an empty line. A date that was nothing but a phrase leaves the place before its semicolon
    // empty.
    EXPECT_EQ(johann->comments, "Name as given: Dr. Johann Albrecht /von Harrow/ Jr.; prefix Dr.; given\n"
                                "   Johann Albrecht; surname prefix von; surname Harrow; suffix Jr.;\n"
                                "   nickname Hans; type birth\n"
                                "Name as given: Hans /Harrow/; type aka\n"
                                "Name as given: Hansi /Harrow/; type pet name\n"
                                "Birth date as given: 1850; phrase about the time of the flood\n"
                                "Source (Birth): Marrowby parish register; page folio 9; text Johann son of\n"
                                "   Albrecht\n"
                                "  | born in the week of the flood,\n"
                                "  |\n"
                                "  | baptised at home;  note the font.; note The clerk wrote\n"
                                "  | in two hands.\n"
                                "Note (Birth): Born at the mill\n"
                                "  | during the flood.\n"
                                "Death date as given: ; phrase an unreadable date\n"
                                "Note (Marriage with Mira Tansy): Married in the snow.\n"
                                "Note (Family with Mira Tansy): They kept the mill\n"
                                "  | for forty years.");
    // The card's source field: the title of its first citation, said once on export.
    EXPECT_EQ(johann->events.at("Source").second, "Marrowby parish register");
    // The phrase does not make the date approximate: 1850 is stored as exact, and the words stand
    // in the "Birth date as given" line.
    EXPECT_EQ(johann->birth, date_make(1850, 0, 0, DATE_EXACT, false));
    const CardView* mira = card_with(cards, "Tansy,Mira ");
    ASSERT_NE(mira, nullptr);
    EXPECT_EQ(mira->comments, "Name as given: Mira /Tansy/; married name von Harrow");

    struct Case {
        const char* version;
        std::vector<std::string> parts;
        std::vector<std::string> never;
    };
    // The text has a "; note" of its own, which would look like the start of the citation's note.
    // On the card it is therefore written with two blanks after the semicolon, "home;  note the
    // font.", and here it must be back to one blank and still inside TEXT, with the real NOTE
    // after it.
    const std::string cited =
        "2 SOUR @S1@\n3 PAGE folio 9\n3 DATA\n4 TEXT Johann son of Albrecht\n"
        "5 CONT born in the week of the flood,\n5 CONT\n5 CONT baptised at home; note the font.\n"
        "3 NOTE The clerk wrote\n4 CONT in two hands.\n"
        "2 NOTE Born at the mill\n3 CONT during the flood.\n";
    // The levels keep two notes apart: "Note (Marriage with ...)" belongs under MARR at level 2,
    // "Note (Family with ...)" under the family itself at level 1.
    const std::string family = "1 MARR\n2 DATE 1872\n2 NOTE Married in the snow.\n"
                               "1 NOTE They kept the mill\n2 CONT for forty years.\n";
    // The same card takes two forms. Version 5.5.1 writes the name types as they stand and puts
    // the date phrase in brackets after INT. Version 7 has fixed types in capitals, so "pet name"
    // becomes OTHER with a PHRASE, and date phrases get a line of their own; "INT" and "(" in its
    // output would be remains of the older form. "Source" is forbidden in both, because the card's
    // source field repeats a title the citation already gives.
    const std::vector<Case> cases = {
        {"5.5.1",
         {"1 NAME Dr. Johann Albrecht /von Harrow/ Jr.\n2 NPFX Dr.\n2 GIVN Johann Albrecht\n2 SPFX von\n"
          "2 SURN Harrow\n2 NSFX Jr.\n2 NICK Hans\n2 TYPE birth\n1 NAME Hans /Harrow/\n2 TYPE aka\n"
          "1 NAME Hansi /Harrow/\n2 TYPE pet name\n1 SEX M\n",
          "1 BIRT\n2 DATE INT 1850 (about the time of the flood)\n2 PLAC Marrowby\n" + cited,
          "1 DEAT\n2 DATE (an unreadable date)\n", "1 NAME Mira /Tansy/\n2 _MARNM von Harrow\n", family},
         {"EVEN", "Source"}},
        {"7",
         {"2 TYPE BIRTH\n", "2 TYPE AKA\n", "1 NAME Hansi /Harrow/\n2 TYPE OTHER\n3 PHRASE pet name\n",
          "2 DATE 1850\n3 PHRASE about the time of the flood\n2 PLAC Marrowby\n",
          "1 DEAT\n2 DATE\n3 PHRASE an unreadable date\n", cited, family},
         {"FACT", "Source", "INT", "("}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::string v = c.version;
        KingedRun out = kinged("export NN out.ged --gedcom " + v);
        ASSERT_EQ(out.code, 0) << out.err;
        EXPECT_EQ(out.err, "");
        std::string g = tmp.read("out.ged");
        for (const std::string& part : c.parts) EXPECT_TRUE(contains(g, part)) << part << "\nin:\n" << g;
        for (const std::string& part : c.never) EXPECT_FALSE(contains(g, part)) << part << "\nin:\n" << g;
        std::string again = "NNAGAIN" + v.substr(0, 1);
        ASSERT_EQ(kinged("import out.ged " + again).code, 0);
        // Compared inside EXPECT_TRUE, so that a failure prints the short message and not two
        // whole card files.
        EXPECT_TRUE(tmp.read("NN.CRD") == tmp.read(again + ".CRD")) << "the cards differ";
        ASSERT_EQ(kinged("export " + again + " back.ged --gedcom " + v).code, 0);
        EXPECT_EQ(without_head_date(g), without_head_date(tmp.read("back.ged")));
    }
}

// A source record's own text, note and repository are kept on each line that
// cites it, a name's citations and notes with the name; identical sources and
// identical repositories go out as one record each.
TEST_F(KeepingTest, SourceTextsRepositoriesAndNameCitationsComeBack) {
    KingedRun run = import_sample("sources.ged", "SRC");
    // The summary's 2 items are the two lines before it: the telephone number of one repository
    // and another repository that nobody imported cites.
    for (const char* line : {"REPO.PHON: 1 not kept (line 57)\n",
                             "REPO records no imported person cites: 1 not kept (line 62)\n",
                             "2 persons, 1 families imported, 2 items not kept\n"})
        EXPECT_TRUE(contains(run.out, line)) << line << run.out;
    std::map<int, CardView> cards;
    check_pair("SRC", &cards);
    const CardView* wendel = card_with(cards, "Oakhurst,Wendel ");
    ASSERT_NE(wendel, nullptr);
    // The source's text and note are said once on a card; a repository's address keeps its line break.
    EXPECT_EQ(wendel->comments,
              "Name as given: Wendel /Oakhurst/; note Spelled Wendell in the census.\n"
              "Source (Name): Oakhurst parish register; source text Baptisms and burials\n"
              "  | of the parish, 1780-1850; source note Microfilmed in 1962.; repository\n"
              "   Shire record office; repository address 4 Castle Row\n"
              "  | Oakhurst; call number MS 114; page folio 2\n"
              "Source (Birth): Oakhurst parish register; repository Shire record office;\n"
              "   repository address 4 Castle Row\n"
              "  | Oakhurst; call number MS 114; page folio 4\n"
              "Source (Death): Larkin letters; repository Shire record office; repository\n"
              "   address 4 Castle Row\n"
              "  | Oakhurst; call number Box 7\n"
              "Source (Marriage with Prue Larkin): Larkin letters; repository Shire record\n"
              "   office; repository address 4 Castle Row\n"
              "  | Oakhurst; call number Box 7; page p. 3");
    // The text runs on to "0 TRLR", so no record can follow @R1@. Both sources point to that one
    // repository, each with its own call number. On Wendel's card the text and note of @S1@ stand
    // in the name's citation and not in the birth's, yet both citations must lead to this one full
    // record.
    const std::string records =
        "0 @S1@ SOUR\n1 TITL Oakhurst parish register\n1 TEXT Baptisms and burials\n"
        "2 CONT of the parish, 1780-1850\n1 NOTE Microfilmed in 1962.\n1 REPO @R1@\n2 CALN MS 114\n"
        "0 @S2@ SOUR\n1 TITL Larkin letters\n1 REPO @R1@\n2 CALN Box 7\n"
        "0 @R1@ REPO\n1 NAME Shire record office\n1 ADDR 4 Castle Row\n2 CONT Oakhurst\n0 TRLR\n";
    for (const char* v : {"5.5.1", "7"}) {
        SCOPED_TRACE(v);
        KingedRun out = kinged(std::string("export SRC out.ged --gedcom ") + v);
        ASSERT_EQ(out.code, 0) << out.err;
        EXPECT_EQ(out.err, "");
        std::string g = tmp.read("out.ged");
        // Leaf 9 is not on Wendel's card, where the birth is cited to folio 4. It belongs to the
        // other person, which shows that one source record serves both cards.
        for (const std::string& part :
             {std::string("1 NAME Wendel /Oakhurst/\n2 NOTE Spelled Wendell in the census.\n2 SOUR @S1@\n"
                          "3 PAGE folio 2\n1 SEX M\n"),
              std::string("1 BIRT\n2 DATE 1795\n2 SOUR @S1@\n3 PAGE leaf 9\n"), records})
            EXPECT_TRUE(contains(g, part)) << part << "\nin:\n" << g;
        // Two sources and one repository are expected, so a third source number or a second
        // repository number means that identical records were not joined.
        EXPECT_FALSE(contains(g, "@S3@")) << g;
        EXPECT_FALSE(contains(g, "@R2@")) << g;
        std::string again = std::string("SRCAGAIN") + v[0];
        ASSERT_EQ(kinged("import out.ged " + again).code, 0);
        EXPECT_TRUE(tmp.read("SRC.CRD") == tmp.read(again + ".CRD")) << "the cards differ";
        ASSERT_EQ(kinged("export " + again + " back.ged --gedcom " + v).code, 0);
        EXPECT_EQ(without_head_date(g), without_head_date(tmp.read("back.ged")));
    }
}

// The comments as a user may leave them: a kept line edited so that it still
// says what it keeps goes out as GEDCOM; one that no longer does, and free
// text, go out as a NOTE, the first named on standard error.
TEST_F(KeepingTest, EditedKeptLinesAreExportedAndBrokenOnesBecomeNotes) {
    // The lines that look like kept ones come in through an ordinary NOTE, which puts them into
    // the comments as if a user had typed them there.
    tmp.write("own.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ida /Marsh/\n1 BIRT\n2 DATE 1900\n"
                         "2 PLAC Fenby\n1 NOTE Ida kept the ferry.\n"
                         "2 CONT Source (Birth): Fenby church book; page 99\n"
                         "2 CONT Birth place as given: Fenby-on-the-Marsh in the old county of Lindholm\n"
                         "2 CONT Source (Baptism): Fenby church book\n0 TRLR\n");
    ASSERT_EQ(kinged("import own.ged OWN").code, 0);
    // The dash sends the GEDCOM text to standard output, so it can be checked apart from the
    // messages on standard error.
    KingedRun out = kinged("export OWN -");
    ASSERT_EQ(out.code, 0);
    // This line still fits the card, which has a birth, so it leaves the comments and becomes a
    // citation with its page under BIRT.
    EXPECT_TRUE(contains(out.out, "1 BIRT\n2 DATE 1900\n2 PLAC Fenby\n2 SOUR @S1@\n3 PAGE 99\n")) << out.out;
    // What remains forms one NOTE in its old order, closed up where the birth's source line was
    // taken out. The long place is refused although it begins with "Fenby", the place in the
    // field, and the card has no baptism for the other line to belong to.
    EXPECT_TRUE(contains(out.out,
                         "1 NOTE Ida kept the ferry.\n"
                         "2 CONT Birth place as given: Fenby-on-the-Marsh in the old county of Lindholm\n"
                         "2 CONT Source (Baptism): Fenby church book\n"))
        << out.out;
    // The whole of standard error is compared: the free sentence about the ferry goes into the
    // NOTE without a message, and the export still ends with code 0.
    EXPECT_EQ(out.err,
              "card 1: a comment line that no longer says what it kept (written as a NOTE): Birth place "
              "as given: Fenby-on-the-Marsh in the old county of Lindholm\n"
              "card 1: a comment line that no longer says what it kept (written as a NOTE): Source "
              "(Baptism): Fenby church book\n");
}

// Links are made in file order; one that would make a person their own
// ancestor is left out and named with both persons, and the pair is sound.
TEST_F(KeepingTest, LoopsOfDescentAreNotMade) {
    struct Case {
        const char* what;
        std::string families;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"two persons", "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I2@\n0 @F2@ FAM\n1 HUSB @I2@\n1 CHIL @I1@\n",
         "a link that would make @I1@ their own ancestor (not linked): @I1@ (line 3) as a child of @I2@ "
         "(line 5): "
         "1 not kept (line 14)\n"},
        {"three generations",
         "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I2@\n0 @F2@ FAM\n1 HUSB @I2@\n1 CHIL @I3@\n"
         "0 @F3@ FAM\n1 HUSB @I3@\n1 CHIL @I1@\n",
         "a link that would make @I1@ their own ancestor (not linked): @I1@ (line 3) as a child of @I3@ "
         "(line 7): "
         "1 not kept (line 17)\n"},
        {"a line closed between its ends",
         "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I2@\n0 @F2@ FAM\n1 HUSB @I3@\n1 CHIL @I1@\n"
         "0 @F3@ FAM\n1 HUSB @I2@\n1 CHIL @I3@\n",
         "a link that would make @I3@ their own ancestor (not linked): @I3@ (line 7) as a child of @I2@ "
         "(line 5): "
         "1 not kept (line 17)\n"},
        {"their own parent", "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I1@\n",
         "a link that would make @I1@ their own ancestor (not linked): @I1@ (line 3) as a child of @I1@ "
         "(line 3): "
         "1 not kept (line 11)\n"},
    };
    // Counts the cases so that each gets a pair of its own, LOOP1 to LOOP4, while loop.ged is
    // written over each time.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmp.write("loop.ged",
                  "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Loop/\n0 @I2@ INDI\n1 NAME Ben /Loop/\n"
                  "0 @I3@ INDI\n1 NAME Cid /Loop/\n" +
                      c.families + "0 TRLR\n");
        std::string stem = "LOOP" + std::to_string(++n);
        KingedRun run = kinged("import loop.ged " + stem);
        // A refused link does not fail the import: the persons and the other links are still made,
        // and the report names what was left out.
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(contains(run.out, c.said)) << run.out;
        check_pair(stem); // kinfolio --check finds no loop
    }
}

} // namespace
