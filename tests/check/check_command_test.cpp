// `kinfolio --check` as a user runs it: no terminal, the lines and the exit
// code, the files left as they were; `--repair` with its backups; the names a
// user may give.
#include <string>

#include "check_fixture.h"

namespace {

// The last line of a program's output.
std::string last_line(const std::string& out) {
    // A copy is trimmed because the argument is const. With the trailing newlines gone, the last
    // newline left divides the final line from the one before it: "a\nb\n" becomes "a\nb" and
    // gives "b".
    std::string text = out;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // No newline left means one line or no output, and the text is returned whole.
    size_t at = text.find_last_of('\n');
    return at == std::string::npos ? text : text.substr(at + 1);
}

} // namespace

// The extra link is one-sided: Paul (card 6) names Anne (card 3) as a parent, but she gets no
// child link to him. That is one problem, hence exit code 1; 0 stands for a sound pair and 2 for
// one that could not be checked.
TEST_F(CheckTest, TheCommandReportsWithoutATerminalAndChangesNothing) {
    build_family([](Family& f) { CheckTest::append_link(f.paul_entry, PARENTS, f.anne); });
    const std::string card_file = tmp.read("FAM.CRD");
    const std::string key_file = tmp.read("FAM.KEY");
    // Equal contents alone would miss a file written back with the same bytes, so the modification
    // time is compared too.
    FsStat before;
    ASSERT_TRUE(fs_stat(tmp.file("FAM.CRD").c_str(), &before));

    ProgramRun run = run_program("--check FAM");
    EXPECT_EQ(run.code, 1) << run.out;
    // run_program joins standard error to the output, so comparing the whole text also rules out
    // stray messages. The four cards are John, Mary, Anne and Paul; Gary's deleted record does not
    // count.
    EXPECT_EQ(run.out, "card 6: parent link to card 3, which holds no link back\n"
                       "FAM: 1 problem found (4 cards)\n");
    EXPECT_EQ(tmp.read("FAM.CRD"), card_file);
    EXPECT_EQ(tmp.read("FAM.KEY"), key_file);
    FsStat after;
    ASSERT_TRUE(fs_stat(tmp.file("FAM.CRD").c_str(), &after));
    EXPECT_EQ(after.mtime_ns, before.mtime_ns);
    EXPECT_EQ(after.mtime, before.mtime);

    // The repair keeps both files as they were, says what it changed, and the
    // pair then checks sound and opens without a word.
    run = run_program("--check --repair FAM");
    EXPECT_EQ(run.code, 0) << run.out;
    // The four lines must stand together in this order, but other lines may surround them. Ten
    // index entries are five names, John having two, each held in the full-name key and the
    // first-name key.
    EXPECT_NE(run.out.find("backup: FAM.CR~ and FAM.KE~\n"
                           "card 6: removed the parent link to card 3\n"
                           "after the repair:\n"
                           "FAM: sound (4 cards, 10 index entries)\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(tmp.read("FAM.CR~"), card_file);
    EXPECT_EQ(tmp.read("FAM.KE~"), key_file);
    // The program's memory budget is not the check's.
    run = run_program("--check FAM", "", "KINFOLIO_MEMORY=3000");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out, "FAM: sound (4 cards, 10 index entries)\n");
    int opened = 0;
    // No keys are supplied, so a message box waiting for one would show up as keys_ran_out.
    FlowResult r = open_pair("FAM", {}, &opened);
    EXPECT_EQ(opened, 1) << r.screen;
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    forget_pair();
}

TEST_F(CheckTest, AnIndexOutOfStepIsRebuiltByTheRepair) {
    build_family();
    // The length is given because a plain literal would end at its first zero byte. The key file
    // is now stamped 7, the card file 1.
    patch("FAM.KEY", 16, std::string("\x07\0\0\0", 4));
    ProgramRun run = run_program("--check --repair FAM");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("index: rebuilt from the cards (5 names)\n"), std::string::npos) << run.out;
    EXPECT_EQ(last_line(run.out), "FAM: sound (4 cards, 10 index entries)");

    // Nothing to repair: the problems stay, and so do the files.
    patch("FAM.CRD", CRD_NEW_COUNT_OFFSET + 2 + CARD_RECORD_SIZE * 6 + 7, std::string(26, 'X'));
    // Read after the patch, so the copy holds the damage and the comparison below shows that the
    // repair left it alone.
    const std::string card_file = tmp.read("FAM.CRD");
    run = run_program("--check --repair FAM");
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_EQ(last_line(run.out), "nothing to repair without a person's judgement");
    EXPECT_EQ(tmp.read("FAM.CRD"), card_file);
}

TEST_F(CheckTest, AFileThatCannotBeReadEndsWithCodeTwo) {
    struct Case {
        const char* what;
        std::function<void(CheckTest*)> spoil;
        std::string summary;
    };
    const Case cases[] = {
        {"no such file", [](CheckTest* t) { fs_remove(t->tmp.file("FAM.CRD").c_str()); },
         "FAM: cannot be checked: the card file FAM.CRD does not exist"},
        {"another kind of file", [](CheckTest* t) { t->patch("FAM.CRD", CRD_MAGIC_AT, "KEY"); },
         "FAM: cannot be checked: the card file is not a family file of this program"},
        {"a version to come",
         [](CheckTest* t) { t->patch("FAM.CRD", CRD_VERSION_AT + 2, std::string("\3\0", 2)); },
         "FAM: cannot be checked: the card file is not a family file of this program"},
        {"cut inside the header",
         [](CheckTest* t) { t->tmp.write("FAM.CRD", t->tmp.read("FAM.CRD").substr(0, 100)); },
         "FAM: cannot be checked: the card file is shorter than its header"},
        {"records over the dictionary",
         [](CheckTest* t) { t->patch("FAM.CRD", 0, std::string("\x10\x00\x00\x00", 4)); },
         "FAM: cannot be checked: the header's offsets are damaged: the cards cannot be found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has spoiled or removed the card file, so the family is filed anew.
        build_family();
        c.spoil(this);
        ProgramRun run = run_program("--check FAM");
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_EQ(run.out, c.summary + "\n");
        run = run_program("--check --repair FAM");
        EXPECT_EQ(run.code, 2) << run.out;
        // The repair must refuse before it gets as far as making backups.
        EXPECT_FALSE(tmp.exists("FAM.CR~"));
    }
}

TEST_F(CheckTest, APairOpenInAnotherProgramIsNotCheckedNorRepaired) {
    build_family();
    int opened = 0;
    // The pair stays open in the test's own process while the program runs as a child process,
    // which makes the test the other program of the message.
    FlowResult r = open_pair("FAM", {}, &opened);
    ASSERT_EQ(opened, 1) << r.screen;
    for (const char* args : {"--check FAM", "--check --repair FAM"}) {
        ProgramRun run = run_program(args);
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_EQ(run.out,
                  "FAM: cannot be checked: FAM is in use by another program: check it when it is closed\n");
    }
    EXPECT_FALSE(tmp.exists("FAM.CR~"));
    close_pair();
    // The same command passes once the pair is closed, so it was the open pair and not its
    // contents that stopped the check.
    EXPECT_EQ(run_program("--check FAM").code, 0);
}

TEST_F(CheckTest, TheNameIsAStemInTheConfiguredDirectoriesOrAPath) {
    build_family();
    // The program is run from a directory without a FAM pair, so a pass shows that the path or the
    // configuration led to it.
    TempDir elsewhere;
    // A path to the card file, with or without its extension.
    for (const std::string& name : {tmp.path() + "/FAM", tmp.path() + "/FAM.CRD"}) {
        ProgramRun run = run_program("--check " + shell_quote(name), elsewhere.path());
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(last_line(run.out), "FAM: sound (4 cards, 10 index entries)");
    }
    // A stem: the data and index directories of kinfolio.cfg.
    Configuration config;
    snprintf(config.data_directory, sizeof config.data_directory, "%s/", tmp.path().c_str());
    snprintf(config.index_directory, sizeof config.index_directory, "%s/", tmp.path().c_str());
    uint8_t image[CONFIG_FILE_SIZE];
    config_build_image(config, image);
    // The size is given so that zero bytes in the image do not cut the string short.
    elsewhere.write("kinfolio.cfg", std::string(reinterpret_cast<char*>(image), sizeof image));
    ProgramRun run = run_program("--check FAM", elsewhere.path());
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(last_line(run.out), "FAM: sound (4 cards, 10 index entries)");
    // Without it the current directory.
    run = run_program("--check FAM", work.path());
    EXPECT_EQ(run.code, 2) << run.out;

    for (const char* args : {"--check", "--check --repair", "--check FAM extra", "--check --force FAM"}) {
        SCOPED_TRACE(args);
        run = run_program(args);
        EXPECT_EQ(run.code, 2);
        // rfind from position 0 can match at the start only, so this asks whether the output
        // begins with the usage line; more text may follow.
        EXPECT_EQ(run.out.rfind("usage: kinfolio --check [--repair] NAME\n", 0), 0u) << run.out;
    }
}
