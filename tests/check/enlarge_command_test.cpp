// `kinfolio --enlarge NAME` as a user runs it: the backups, the version word
// and nothing else; a file it cannot or need not enlarge.
#include <string>

#include "check_fixture.h"
#include "shell/shell.h"

// The files are read before the run, so both the backups and the enlarged pair are compared with
// the bytes as they were on disk.
TEST_F(CheckTest, EnlargeKeepsBackupsAndChangesOnlyTheVersion) {
    build_family();
    const std::string card_file = tmp.read("FAM.CRD"), key_file = tmp.read("FAM.KEY");
    ProgramRun run = run_program("--enlarge FAM");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out, "backup: FAM.CR~ and FAM.KE~\n"
                       "FAM: enlarged to version 1.2 (up to 65535 cards); older versions of the program do "
                       "not open it\n");
    EXPECT_EQ(tmp.read("FAM.CR~"), card_file);
    EXPECT_EQ(tmp.read("FAM.KE~"), key_file);
    std::string enlarged = tmp.read("FAM.CRD");
    EXPECT_EQ(word_in("FAM.CRD", CRD_VERSION_AT + 2), FILE_VERSION_WIDE_MINOR);
    // Putting the old minor version back into its low byte must give the first file again, byte
    // for byte. A change anywhere else, even in the high byte of that word, fails the comparison
    // below.
    enlarged[CRD_VERSION_AT + 2] = char(FILE_VERSION_MINOR);
    EXPECT_EQ(enlarged, card_file);
    EXPECT_EQ(tmp.read("FAM.KEY"), key_file);

    run = run_program("--check FAM");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out, "FAM: sound (4 cards, 10 index entries)\n");
    // A second run finds the wide version already there: it counts as success with exit code 0,
    // not as a refusal with 2.
    run = run_program("--enlarge FAM");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out, "FAM: version 1.2 already (up to 65535 cards)\n");
    int opened = 0;
    FlowResult r = open_pair("FAM", {}, &opened);
    EXPECT_EQ(opened, 1) << r.screen;
    EXPECT_EQ(session().family.file_version_minor, FILE_VERSION_WIDE_MINOR);
    close_pair();
}

TEST_F(CheckTest, EnlargeRefusesWhatItCannotEnlargeAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void(CheckTest*)> spoil;
        const char* args;
        std::string out;
    };
    // The version bytes are given with their length, 2, because a string made from the literal
    // alone would end before the zero byte.
    const Case cases[] = {
        {"no such file", [](CheckTest* t) { fs_remove(t->tmp.file("FAM.CRD").c_str()); }, "--enlarge FAM",
         "kinfolio: the card file FAM.CRD does not exist\n"},
        {"a version to come",
         [](CheckTest* t) { t->patch("FAM.CRD", CRD_VERSION_AT + 2, std::string("\3\0", 2)); },
         "--enlarge FAM", "kinfolio: the card file is not a family file of this program\n"},
        {"another kind of file", [](CheckTest* t) { t->patch("FAM.CRD", CRD_MAGIC_AT, "KEY"); },
         "--enlarge FAM", "kinfolio: the card file is not a family file of this program\n"},
        {"no name", [](CheckTest*) {}, "--enlarge", std::string(ENLARGE_USAGE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The family is built anew for each case, since the case before it may have removed or
        // patched the card file.
        build_family();
        c.spoil(this);
        // Read after the spoiling, so the later comparison is with the spoiled file. An empty
        // string stands for a missing file and skips that comparison.
        const std::string card_file = tmp.exists("FAM.CRD") ? tmp.read("FAM.CRD") : "";
        ProgramRun run = run_program(c.args);
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_EQ(run.out, c.out);
        EXPECT_FALSE(tmp.exists("FAM.CR~"));
        if (!card_file.empty()) { EXPECT_EQ(tmp.read("FAM.CRD"), card_file); }
    }

    // A pair open in a program is left alone.
    build_family();
    int opened = 0;
    FlowResult r = open_pair("FAM", {}, &opened);
    // Without a pair that is really open, the refusal below would prove nothing, so the test stops
    // here.
    ASSERT_EQ(opened, 1) << r.screen;
    ProgramRun run = run_program("--enlarge FAM");
    EXPECT_EQ(run.code, 2) << run.out;
    EXPECT_EQ(run.out, "kinfolio: FAM is in use by another program: enlarge it when it is closed\n");
    EXPECT_FALSE(tmp.exists("FAM.CR~"));
    close_pair();
}
