// kinged's exports read by an independent GEDCOM reader (read-gedcom, from the
// npm registry, installed by scripts/install-deps.sh): the reader must accept
// the file and find every person, family and name, no pointer without its
// record and, in GEDCOM 5.5.1, every date understood but the one day the
// month does not have, which the card holds as it was written.
#include "gedcom_fixture.h"

namespace {

std::string reader_dir() {
    return std::string(KINFOLIO_SOURCE_DIR) + "/.deps/npm";
}

bool reader_installed() {
    return !read_file(reader_dir() + "/node_modules/read-gedcom/package.json").empty();
}

class IndependentReaderTest : public GedcomTest {
protected:
    // The tests run with an empty PATH; node and npm are found along the one the test found.
    // (exported, so that every command of the line finds them, not only the first).
    std::string with_path() const { return "PATH=" + shell_quote(found_place().path) + "; export PATH; "; }

    // The reader, installed the way the install script does it when it is not there yet.
    bool ensure_reader(std::string* why) {
        if (reader_installed()) return true;
        if (std::system((with_path() + "command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1")
                            .c_str()) != 0) {
            *why = "node and npm are not installed (scripts/install-deps.sh installs them)";
            return false;
        }
        std::string command = with_path() + "npm install --silent --no-audit --no-fund --prefix " +
                              shell_quote(reader_dir()) + " read-gedcom@0.3.2 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !reader_installed()) {
            *why = "read-gedcom could not be installed from the npm registry";
            return false;
        }
        return true;
    }

    // What the reader says of a file of the test folder; *code its exit code.
    std::string read_with_reader(const std::string& file, int* code) {
        std::string command =
            with_path() + "node " +
            shell_quote(std::string(KINFOLIO_SOURCE_DIR) + "/tests/gedcom/check_with_read_gedcom.js") + " " +
            shell_quote(reader_dir() + "/node_modules/read-gedcom") + " " + shell_quote(tmp.file(file)) +
            " >" + shell_quote(tmp.file(".reader.out")) + " 2>&1";
        int status = std::system(command.c_str());
        *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return tmp.read(".reader.out");
    }

    // The reader's tag paths of a file ("INDI.BIRT.PLAC\tvalue" lines), or
    // with `count` each path and how often it occurs.
    std::string paths_with_reader(const std::string& file, bool count) {
        std::string command =
            with_path() + "node " +
            shell_quote(std::string(KINFOLIO_SOURCE_DIR) + "/tests/gedcom/tag_paths_with_read_gedcom.js") +
            " " + shell_quote(reader_dir() + "/node_modules/read-gedcom") + " " +
            shell_quote(tmp.file(file)) + (count ? " --count" : "") + " >" +
            shell_quote(tmp.file(".paths.out")) + " 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << tmp.read(".paths.out");
        return tmp.read(".paths.out");
    }

    // The values of a file by path and value, how often each occurs; pointers
    // (which the export numbers anew) left out.
    std::map<std::pair<std::string, std::string>, int> path_values(const std::string& file) {
        std::map<std::pair<std::string, std::string>, int> values;
        std::istringstream lines(paths_with_reader(file, false));
        std::string line;
        while (std::getline(lines, line)) {
            size_t tab = line.find('\t');
            if (tab == std::string::npos || line.compare(tab + 1, 1, "@") == 0) continue;
            values[{line.substr(0, tab), line.substr(tab + 1)}]++;
        }
        return values;
    }

    // The path counts of a file by path.
    std::map<std::string, int> path_counts(const std::string& file) {
        std::map<std::string, int> counts;
        std::istringstream lines(paths_with_reader(file, true));
        std::string line;
        while (std::getline(lines, line)) {
            size_t tab = line.find('\t');
            if (tab != std::string::npos) counts[line.substr(0, tab)] = std::atoi(line.c_str() + tab + 1);
        }
        return counts;
    }
};

// A tree as real files hold them, of `persons` persons: couples with three
// children each, generation after generation, the children's partners from
// outside; sources on most events (some with a transcript of several lines
// and a note), long places, titles and ids, names with their parts and a
// second name, notes of events and families, and dates with a phrase.
std::string real_shaped_tree(int persons) {
    static const char* const PLACES[] = {"Parish of Saint Aldhelm, Lower Wenbury, Somerfold County, Wessex",
                                         "Marlow End, Township of Greyford, Ashcombe County, New Caledon",
                                         "Holy Trinity, Old Harbour Road, Port Ellery, Dunmore, Avalon",
                                         "Keswith"};
    std::string g = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
    struct Couple {
        int husband, wife;
    };
    std::vector<Couple> couples = {{1, 2}};
    std::vector<std::string> families;
    std::vector<std::vector<std::string>> links(size_t(persons) + 1);
    int next = 3;
    for (size_t c = 0; c < couples.size() && next <= persons; c++) {
        std::string f = "@F" + std::to_string(c + 1) + "@";
        std::string fam = "0 " + f + " FAM\n1 HUSB @I" + std::to_string(couples[c].husband) + "@\n1 WIFE @I" +
                          std::to_string(couples[c].wife) + "@\n";
        links[size_t(couples[c].husband)].push_back("1 FAMS " + f + "\n");
        links[size_t(couples[c].wife)].push_back("1 FAMS " + f + "\n");
        for (int k = 0; k < 3 && next <= persons; k++) {
            int child = next++;
            fam += "1 CHIL @I" + std::to_string(child) + "@\n";
            links[size_t(child)].push_back("1 FAMC " + f + "\n");
            if (next <= persons) {
                int partner = next++;
                couples.push_back(child % 2 == 1 ? Couple{child, partner} : Couple{partner, child});
            }
        }
        fam += "1 MARR\n2 DATE " + std::to_string(1700 + int(c) % 200) + "\n2 PLAC " + PLACES[c % 4] +
               "\n2 SOUR @S" + std::to_string(c % 20 + 1) + "@\n3 PAGE p. " + std::to_string(c) + "\n";
        if (c % 4 == 1) fam += "2 NOTE Banns read three times\n";
        if (c % 3 == 0)
            fam += "1 NOTE The couple " + std::to_string(c) + " kept the inn\n2 CONT at the crossroads.\n";
        families.push_back(fam);
    }
    for (int p = 1; p <= persons; p++) {
        std::string id = std::to_string(p);
        g += "0 @I" + id + "@ INDI\n1 NAME Given" + id + " /Surname" + std::to_string(p % 37) + "/\n";
        if (p % 7 == 0) g += "2 NPFX Rev.\n2 NICK Gil\n";
        if (p % 8 == 0) g += "2 GIVN Given" + id + "\n2 SURN Surname" + std::to_string(p % 37) + "\n";
        if (p % 23 == 0) g += "2 GIVN Giles\n";
        if (p % 11 == 0) g += "2 NSFX Jr.\n2 TYPE birth\n";
        if (p % 2 == 0 && p % 5 == 0) g += "2 _MARNM Wedded" + id + "\n";
        if (p % 5 == 3) g += "2 SOUR @S" + std::to_string(p % 20 + 1) + "@\n3 PAGE entry " + id + "\n";
        if (p % 12 == 5) g += "2 NOTE Spelled two ways\n3 CONT in the register.\n";
        if (p % 13 == 0) g += "1 NAME Gil" + id + " /Surname" + std::to_string(p % 37) + "/\n2 TYPE aka\n";
        g += std::string("1 SEX ") + (p % 2 == 1 ? "M" : "F") + "\n";
        if (p % 10 == 0) g += "1 TITL Reeve of the manor\n";
        if (p % 2 == 0) g += "1 REFN " + std::to_string(9000 + p) + "\n";
        if (p % 17 == 0)
            g += "1 BIRT\n2 DATE INT " + std::to_string(1680 + p % 250) + " (the year of the great frost)\n";
        else
            g += "1 BIRT\n2 DATE " + std::to_string(1 + p % 28) + " MAR " + std::to_string(1680 + p % 250) +
                 "\n";
        g += std::string("2 PLAC ") + PLACES[p % 4] + "\n";
        if (p % 10 != 3) g += "2 SOUR @S" + std::to_string(p % 20 + 1) + "@\n3 PAGE folio " + id + "\n";
        if (p % 6 == 1 && p % 10 != 3)
            g += "3 DATA\n4 TEXT Baptised " + id +
                 " the son or daughter of\n5 CONT the parish clerk;\n"
                 "5 CONT witnesses named below\n3 NOTE Entry " +
                 id + " is blotted\n4 CONT in the margin.\n";
        if (p % 9 == 4) g += "2 NOTE Born in the winter\n3 CONT of the flood.\n";
        if (p % 3 != 0) {
            g += "1 DEAT\n2 DATE ABT " + std::to_string(1740 + p % 250) + "\n2 PLAC " + PLACES[(p + 1) % 4] +
                 "\n2 SOUR @S" + std::to_string((p + 7) % 20 + 1) + "@\n";
        } else if (p % 19 == 0) {
            g += "1 DEAT\n2 DATE (the stone is worn)\n";
        }
        for (const std::string& link : links[size_t(p)]) g += link;
    }
    for (const std::string& fam : families) g += fam;
    for (int s = 1; s <= 20; s++) {
        g += "0 @S" + std::to_string(s) + "@ SOUR\n1 TITL Register of parish " + std::to_string(s) +
             "\n1 AUTH Clerk " + std::to_string(s) + "\n";
        if (s % 2 == 0)
            g += "1 TEXT Baptisms, marriages and burials of parish " + std::to_string(s) +
                 "\n2 CONT as the clerk entered them\n";
        if (s % 3 == 0) g += "1 NOTE Filmed in " + std::to_string(1950 + s) + ".\n";
        if (s % 4 != 1) g += "1 REPO @R" + std::to_string(s % 3 + 1) + "@\n2 CALN MS " + std::to_string(s) + "\n";
    }
    for (int r = 1; r <= 3; r++)
        g += "0 @R" + std::to_string(r) + "@ REPO\n1 NAME Record office " + std::to_string(r) +
             "\n1 ADDR " + std::to_string(r) + " Castle Row\n2 CONT Shiretown\n";
    return g + "0 TRLR\n";
}

TEST_F(IndependentReaderTest, AcceptsTheExportsInBothVersions) {
    std::string why;
    if (!ensure_reader(&why)) GTEST_SKIP() << why;
    import_sample("family.ged", "FAM");
    const std::string names =
        "name Albert Edwin /Quillfeather/\nname Bert /Quill/\nname Clara /Brightwater/\n"
        "name Dora /Quillfeather/\nname Edgar /Quillfeather/\nname Given R Jr /Thornbury/\n"
        "name no name I6 //\nname Lucja Osz /Wierzbicka-Quillfeather/\nname Hester /Quillfeather/\n"
        "name Ivy /Marchbanks/\nname Jasper /Quillfeather/\n";
    ASSERT_EQ(kinged("export FAM out5.ged").code, 0);
    int code = -1;
    std::string said = read_with_reader("out5.ged", &code);
    EXPECT_EQ(code, 0) << said;
    EXPECT_EQ(said, "persons 10\nfamilies 3\n" + names + "date-not-understood 31 FEB 1870\n");
    // GEDCOM 7: the reader knows the structure (its dates are those of 5.5.1).
    ASSERT_EQ(kinged("export FAM out7.ged --gedcom 7").code, 0);
    said = read_with_reader("out7.ged", &code);
    EXPECT_EQ(code, 0) << said;
    EXPECT_EQ(said.substr(0, said.find("date-not-understood")), "persons 10\nfamilies 3\n" + names);
}

// What a researcher's file holds beyond the cards' fields comes out where
// GEDCOM puts it, as the independent reader finds it.
TEST_F(IndependentReaderTest, FindsTheKeptSourcesTitlesIdsEventsAndPlacesWhereTheyWere) {
    std::string why;
    if (!ensure_reader(&why)) GTEST_SKIP() << why;
    import_sample("researcher.ged", "RES");
    for (const char* version : {"5.5.1", "7"}) {
        SCOPED_TRACE(version);
        ASSERT_EQ(kinged(std::string("export RES out.ged --gedcom ") + version).code, 0);
        std::string said = paths_with_reader("out.ged", false);
        for (const char* found :
             {"INDI.TITL\tSquire of Hollowmere\n", "INDI.REFN\t923\nINDI.REFN.TYPE\tuser\n",
              "INDI._UID\t5A1B2C3D4E5F\n", "INDI.FSID\tKWZ1-ABC\n",
              "INDI.BIRT.PLAC\tWestborough, Worcester County, Massachusetts, USA\n",
              "INDI.BIRT.PLAC.MAP.LATI\tN42.2695\n", "INDI.BIRT.SOUR>TITL\tWestborough parish register\n",
              "INDI.BIRT.SOUR.PAGE\tfolio 12\n",
              "INDI.BIRT.SOUR.DATA.TEXT\tAmbrose son of Jonas born this day\n",
              "INDI.DEAT.SOUR>TITL\tFenwick family bible\n",
              "INDI.RESI.PLAC\tHollowmere Hall, Upper Hollowmere, Worcester County, Massachusetts\n",
              "INDI.EVEN.TYPE\tMilitia service\n", "INDI.SOUR>TITL\tWestborough parish register\n",
              "FAM.MARR.SOUR>TITL\tFenwick family bible\n", "FAM.MARR.SOUR.PAGE\tp. 7\n",
              "SOUR.AUTH\tRev. Obadiah Thorne\n", "OBJE.FILE\tphotos/ambrose.jpg\n",
              "INDI.NAME\tCordelia Philippa Henrietta /Ashdown-Montgomery/\n"})
            EXPECT_TRUE(contains(said, found)) << found << "\nin:\n" << said;
    }
}

// A real-shaped tree, counted by tag path as the independent reader reads it:
// every path that came in comes out as often, but what the report names.
TEST_F(IndependentReaderTest, EverythingThatCameInComesOutButWhatTheReportNames) {
    std::string why;
    if (!ensure_reader(&why)) GTEST_SKIP() << why;
    tmp.write("tree.ged", real_shaped_tree(3000)); // more records than version 1.1 holds
    KingedRun run = kinged("import tree.ged TREE");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "3000 persons, 500 families imported, 0 items not kept\n")) << run.out;
    check_pair("TREE");
    ASSERT_EQ(kinged("export TREE out.ged").code, 0);
    std::map<std::string, int> in = path_counts("tree.ged"), out = path_counts("out.ged");
    EXPECT_GT(in["INDI.BIRT.SOUR.PAGE"], 2000);
    EXPECT_GT(in["INDI.BIRT.SOUR.DATA.TEXT"], 300);
    EXPECT_GT(in["INDI.NAME.NICK"], 300);
    EXPECT_GT(in["FAM.NOTE"], 100);
    EXPECT_GT(in["INDI.NAME.SOUR.PAGE"], 500);
    EXPECT_GT(in["INDI.NAME.NOTE"], 200);
    EXPECT_GT(in["SOUR.REPO.CALN"], 10);
    for (const auto& path : in) {
        if (path.first.rfind("HEAD", 0) == 0) continue;
        if (out[path.first] == path.second) continue;
        EXPECT_TRUE(contains(run.out, path.first))
            << path.first << ": " << path.second << " in, " << out[path.first] << " out";
    }
    // And with the same texts (a transcript's line breaks, a date's phrase, a
    // place's whole text): every value that came in comes out as often.
    std::map<std::pair<std::string, std::string>, int> values_in = path_values("tree.ged"),
                                                       values_out = path_values("out.ged");
    int differ = 0;
    for (const auto& value : values_in) {
        if (value.first.first.rfind("HEAD", 0) == 0 || contains(run.out, value.first.first)) continue;
        if (values_out[value.first] >= value.second) continue;
        if (++differ <= 5)
            ADD_FAILURE() << value.first.first << "\t" << value.first.second << ": " << value.second
                          << " in, " << values_out[value.first] << " out";
    }
    EXPECT_EQ(differ, 0);
}

TEST_F(IndependentReaderTest, RefusesWhatIsNotGedcom) {
    std::string why;
    if (!ensure_reader(&why)) GTEST_SKIP() << why;
    // The check can fail: a file with a level that jumps is refused.
    tmp.write("bad.ged", "0 HEAD\n1 CHAR UTF-8\n3 VERS 1\n0 TRLR\n");
    int code = -1;
    std::string said = read_with_reader("bad.ged", &code);
    EXPECT_NE(code, 0) << said;
}

} // namespace
