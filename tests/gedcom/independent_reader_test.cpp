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
    std::string with_path() const { return "PATH=" + shell_quote(found_place().path) + " "; }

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
};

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
