// The check of a family file pair: a sound pair passes, every kind of damage
// the program meets is named, and the repair leaves a pair that checks sound.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

namespace {

// One kind of damage: how the pair is spoiled and what the check must say.
struct Damage {
    const char* what;
    std::function<void(CheckTest*, const Family&)> spoil; // after filing (may be empty)
    std::function<void(Family&)> extra;                   // while building (may be empty)
    // Must occur in one line of the report, no more and no fewer.
    std::string problem;                                  // a text of the problem line
    int problems;                                         // lines in all
    // When false, the check after the repair must still report something.
    bool repaired;                                        // --repair leaves the pair sound
};

// Byte offset of a place in a record of the card file. Record 0 would start right after the
// two-byte card count, so the number is used without subtracting one. The cases below use offset 0
// for the record's own number, 2 for the number of the next record in its chain and 7 for the
// first text field.
size_t at_record(int number, int offset = 0) {
    return size_t(CRD_NEW_COUNT_OFFSET + 2) + size_t(CARD_RECORD_SIZE) * size_t(number) + size_t(offset);
}

// The calls of a traced run (strace's log, "PID name(arguments) = result" a
// line) that make, remove, rename or open for writing any file: none is
// expected of the check. Failed calls do not count.
std::vector<std::string> writing_calls(const std::string& log) {
    // These calls change the file system whatever their arguments, so the name alone decides. It
    // is compared whole, after being cut out of the line.
    static const char* const CHANGING[] = {"creat",  "mkdir",   "mkdirat",   "unlink",    "unlinkat",
                                           "rmdir",  "rename",  "renameat",  "renameat2", "link",
                                           "linkat", "symlink", "symlinkat", "truncate",  "ftruncate"};
    // An open counts as writing only with one of these flags; a plain read-only open passes.
    static const char* const WRITING_FLAGS[] = {"O_CREAT", "O_WRONLY", "O_RDWR", "O_TRUNC"};
    std::vector<std::string> found;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        // The last line may lack its newline; it then ends with the log.
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        at = end + 1;
        if (line.find("= -1") != std::string::npos) continue;
        // Skips the process number and the blanks after it. In "1234 openat(AT_FDCWD, ...) = 3"
        // the name starts at 5 and ends at the parenthesis, giving "openat".
        size_t name_at = line.find_first_not_of("0123456789 ");
        size_t open = line.find('(', name_at);
        // A line without a name or an opening parenthesis is not taken for a call.
        if (name_at == std::string::npos || open == std::string::npos) continue;
        std::string name = line.substr(name_at, open - name_at);
        bool changing = false;
        for (const char* call : CHANGING) changing = changing || name == call;
        if (name == "open" || name == "openat")
            for (const char* flag : WRITING_FLAGS)
                changing = changing || line.find(flag) != std::string::npos;
        if (changing) found.push_back(line);
    }
    return found;
}

} // namespace

// The names of the files in a directory, in name order.
std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    char name[256];
    // A search that cannot begin gives an empty list.
    if (fs_search_begin((dir + "/").c_str(), ""))
        while (fs_search_next(name, sizeof name)) names.push_back(name);
    return names;
}

// The link half on `entry` naming `number` in the spouse list, rewritten by fn.
void change_spouse_link(DeskEntry* entry, int number, const std::function<void(SpouseLink*)>& fn) {
    // The index is negative when the card has no such link, and the assertion then ends this
    // helper before anything is read.
    int i = find_spouse_link(&entry->card, uint16_t(number));
    ASSERT_GE(i, 0);
    SpouseLink link;
    ASSERT_EQ(spouse_link_read(&entry->card, i, &link), 1);
    fn(&link);
    // Written back at the same index, so this half alone changes and the one on the spouse's card
    // keeps its old values.
    ASSERT_EQ(spouse_link_write(&entry->card, i, &link), 1);
}

// Opens FAM, runs fn on the open engine and closes the pair again (the stamps
// then agree, whatever fn did to the index).
void with_open_pair(CheckTest* t, const std::function<void()>& fn) {
    (void)t;
    Status opened(-1);
    FlowResult r = run_flow([&] { opened = data_file_open(session().family, "FAM"); }, {});
    ASSERT_TRUE(status_ok(opened)) << r.screen;
    // Set by hand, because the pair is opened here by a direct call of data_file_open.
    session().family.pair_is_open = true;
    fn();
    // Closing the pair the regular way keeps the stamps equal, so the check reports the entries
    // that fn changed and not an index out of step.
    r = run_flow([] { close_data_file_pair(session().family); }, {});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
}

// The baseline for the damage cases: the family as filed gives no line at all, so the lines
// counted there come from the damage.
TEST_F(CheckTest, ASoundPairHasNoProblems) {
    build_family();
    PairCheck check = check_in_process();
    EXPECT_EQ(lines_of(check), "");
    EXPECT_EQ(check_summary_line("FAM", &check.report, 4, check.index_entries),
              "FAM: sound (4 cards, 10 index entries)");
}

// Damage comes in two ways. `extra` changes cards in memory before they are filed, which gives
// well-formed records with wrong links; `spoil` works on the closed pair, by patching bytes or by
// changing the index. Each case is checked in this process, then by the traced program where
// strace is found, then repaired and checked again.
TEST_F(CheckTest, EveryKindOfDamageIsNamedAndTheRepairFixesWhatNeedsNoJudgement) {
    const std::vector<Damage> cases = {
        // The key file.
        {"key file missing",
         [](CheckTest* t, const Family&) { fs_remove(t->tmp.file("FAM.KEY").c_str()); },
         {},
         "index: the key file FAM.KEY is missing",
         1,
         true},
        {"key file stamped otherwise",
         [](CheckTest* t, const Family&) { t->patch("FAM.KEY", 16, std::string("\x07\0\0\0", 4)); },
         {},
         "index: stamped 7, the card file 1",
         1,
         true},
        {"key file marked as being changed",
         [](CheckTest* t, const Family&) { t->patch("FAM.KEY", 16, std::string("\xfe\xff\xff\xff", 4)); },
         {},
         "index: marked as being changed",
         1,
         true},
        {"key file of another family",
         [](CheckTest* t, const Family&) {
             // A second pair is filed in the same directory and its key file put in place of
             // FAM's. The 12 lines are the two entries of Olga, which name card 1 (John), and the
             // ten entries of FAM's five names that are now lacking.
             CheckTest::create_pair("OTHER");
             CheckTest::add_card({"OTHER,Olga"});
             ASSERT_TRUE(status_ok(CheckTest::file_quietly()));
             CheckTest::close_pair();
             t->tmp.write("FAM.KEY", t->tmp.read("OTHER.KEY"));
         },
         {},
         "index: the full-name key's entry \"OTHER,Olga\" names card 1, which holds no such name",
         12,
         true},
        {"key tree damaged",
         [](CheckTest* t, const Family&) { t->patch("FAM.KEY", 1024 + 4, std::string("\x30\x00", 2)); },
         {},
         "index: the key tree is damaged: page 1",
         1,
         true},
        {"key page zero beyond the file",
         [](CheckTest* t, const Family&) { t->patch("FAM.KEY", 4, std::string("\x40\0\0\0", 4)); },
         {},
         "index: the key file is damaged (key file inconsistency)",
         1,
         true},
        {"key entries naming cards 0, 999 and one past the last",
         [](CheckTest* t, const Family& f) {
             // Three bad numbers give three lines: 999 far beyond the file, 0 below the first
             // card, and 8, the first number after Gary's record 7, which tests the upper bound.
             // The text looked for is that of the first.
             with_open_pair(t, [&] {
                 (void)key_insert(session().family.key_index, NAME_KEY, "GHOST,Gus", 999);
                 (void)key_insert(session().family.key_index, NAME_KEY, "NOBODY,Ned", 0);
                 (void)key_insert(session().family.key_index, FIRST_NAME_KEY, "Pat PAST", f.gone + 1);
             });
         },
         {},
         "index: the full-name key's entry \"GHOST,Gus\" names card 999, which does not exist",
         3,
         true},
        {"key entry naming a deleted card",
         [](CheckTest* t, const Family& f) {
             // Record 7 is still within the file, so a test of the number's range would not find
             // this; the record itself must be seen to be deleted. One key gets the entry, hence
             // one line.
             with_open_pair(
                 t, [&] { (void)key_insert(session().family.key_index, NAME_KEY, "GONE,Gary", f.gone); });
         },
         {},
         "entry \"GONE,Gary\" names card 7, which is a deleted record",
         1,
         true},
        {"key entries missing",
         [](CheckTest* t, const Family& f) {
             // Paul's name goes from both the full-name and the first-name key, hence two lines.
             with_open_pair(t, [&] { remove_name_keys(session().family.key_index, "SMITH,Paul", f.paul); });
         },
         {},
         "index: the first-name key lacks \"Paul SMITH\" of card 6",
         2,
         true},
        // The card file's header.
        {"event table damaged",
         [](CheckTest* t, const Family&) {
             t->patch("FAM.CRD", CRD_EVENT_TABLE_AT + 2, std::string(1, '\1'));
         },
         {},
         "header: event table damaged",
         1,
         false},
        {"card count beyond the file",
         [](CheckTest* t, const Family&) { t->patch("FAM.CRD", CRD_NEW_COUNT_OFFSET, t->le16(40)); },
         {},
         "header: the card file is short: cards 8 to 40 are missing",
         1,
         true},
        {"card count below the cards written",
         [](CheckTest* t, const Family&) { t->patch("FAM.CRD", CRD_NEW_COUNT_OFFSET, t->le16(2)); },
         {},
         "header: card count 2, but the file holds cards up to 7",
         1,
         true},
        // Records, expansion chains and the free list.
        {"free list loops",
         [](CheckTest* t, const Family& f) { t->patch("FAM.CRD", at_record(f.gone, 2), t->le16(f.gone)); },
         {},
         "free list damaged: card # 7 comes twice: the list loops",
         1,
         true},
        {"free list leads to a card",
         [](CheckTest* t, const Family& f) { t->patch("FAM.CRD", at_record(f.gone, 2), t->le16(f.paul)); },
         {},
         "free list damaged: card # 6 is not a deleted record",
         1,
         true},
        {"expansion chain loops",
         [](CheckTest* t, const Family& f) {
             // The second expansion record is made to lead back to the first, so the chain runs 3,
             // 4, 5, 4. The check must end there and not follow it for ever.
             t->patch("FAM.CRD", at_record(f.anne_expansions[1], 2), t->le16(f.anne_expansions[0]));
         },
         {},
         "card 3: the expansion chain leads to record 4, a record met before: the chain loops",
         1,
         false},
        {"expansion chain leads to a main card",
         [](CheckTest* t, const Family& f) { t->patch("FAM.CRD", at_record(f.anne, 2), t->le16(f.john)); },
         {},
         "card 3: the expansion chain leads to record 1, a main card",
         1,
         false},
        {"expansion record in two chains",
         [](CheckTest* t, const Family& f) {
             // Paul's card gets Anne's first expansion record as its own. The one line is given
             // for card 6, with card 3 named as the holder.
             t->patch("FAM.CRD", at_record(f.paul, 2), t->le16(f.anne_expansions[0]));
         },
         {},
         "card 6: the expansion chain leads to record 4, which card 3 holds",
         1,
         false},
        {"card layout damaged",
         [](CheckTest* t, const Family& f) {
             // The 26 bytes overwrite the start of the text with no zero among them, so the field
             // has no end.
             t->patch("FAM.CRD", at_record(f.paul, 7), std::string(26, 'X'));
         },
         {},
         "card 6 is damaged: text field at offset 7 has no zero",
         1,
         false},
        {"record holding another number",
         [](CheckTest* t, const Family& f) { t->patch("FAM.CRD", at_record(f.paul), t->le16(1234)); },
         {},
         "record 6 holds the number 1234",
         1,
         false},
        // Links.
        {"link without its other half",
         {},
         [](Family& f) { CheckTest::append_link(f.paul_entry, PARENTS, f.anne); },
         "card 6: parent link to card 3, which holds no link back",
         1,
         true},
        {"link to a card that does not exist",
         {},
         [](Family& f) { CheckTest::append_link(f.paul_entry, SPOUSES, 999); },
         "card 6: spouse link to card 999, which does not exist",
         1,
         true},
        {"link to a deleted card",
         {},
         [](Family& f) { CheckTest::append_link(f.paul_entry, CHILDREN, f.gone); },
         "card 6: child link to card 7, which is a deleted record",
         1,
         true},
        {"link to the card itself",
         {},
         [](Family& f) { CheckTest::append_link(f.paul_entry, SPOUSES, f.paul); },
         "card 6 is linked to itself as its own spouse",
         1,
         true},
        {"link held twice on one side",
         {},
         [](Family& f) { CheckTest::append_link(f.paul_entry, PARENTS, f.john); },
         "card 6 lists card 1 as its parent 2 times, card 1 answers 1",
         1,
         true},
        {"halves that disagree",
         {},
         [](Family& f) {
             // Mary's half alone gets the other date. The report has two lines for this marriage;
             // the text looked for, with the number 2 for Mary, must be in one of them.
             change_spouse_link(f.mary_entry, f.john,
                                [](SpouseLink* link) { link->marriage_date = 1900u << 20; });
         },
         "marriage with 2 differs on the two cards",
         2,
         false},
        {"a person who is their own ancestor",
         {},
         [](Family& f) {
             // Both halves of the link are made, so no one-sided link is reported and the circle
             // is the only problem: John is a child of Paul, who is a child of John.
             CheckTest::append_link(f.john_entry, PARENTS, f.paul);
             CheckTest::append_link(f.paul_entry, CHILDREN, f.john);
         },
         "is their own ancestor (parents: ",
         1,
         false},
    };
    // Without strace the traced run is left out and the checks made in this process remain.
    const bool strace_found = fs_exists("/usr/bin/strace");
    // Every case in a 1.1 file and in a 1.2 file: the check reads both alike.
    for (int minor : {FILE_VERSION_MINOR, FILE_VERSION_WIDE_MINOR}) {
        for (const Damage& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in a 1." + std::to_string(minor) + " file");
            Family f = build_family(c.extra);
            // The family is patched to the version under test before the damage is done, so a
            // spoil that opens the pair already meets that version.
            patch("FAM.CRD", CRD_VERSION_AT + 2, le16(minor));
            // Calling an empty std::function throws, and the link cases have no spoil.
            if (c.spoil) c.spoil(this, f);
            // Taken after the damage and before the check, so a difference later can only come
            // from checking.
            const std::string card_file = tmp.read("FAM.CRD");
            const std::string key_file = tmp.read("FAM.KEY");
            // Listed anew for each case: the clean-up at the end removes FAM's files and backups
            // but not the OTHER pair of an earlier case.
            const std::vector<std::string> files = files_in(tmp.path());
            PairCheck check = check_in_process();
            EXPECT_EQ(count_holding(check, c.problem), 1) << lines_of(check);
            // The total is compared too, so that one fault does not bring further lines with it
            // unnoticed.
            EXPECT_EQ(int(check.report.problems.size()), c.problems) << lines_of(check);
            EXPECT_EQ(tmp.read("FAM.CRD"), card_file) << "the check changed the card file";
            EXPECT_EQ(tmp.read("FAM.KEY"), key_file) << "the check changed the key file";
            EXPECT_EQ(files_in(tmp.path()), files) << "the check left files behind";
            // The program itself, traced: the same lines, and no file made, opened
            // for writing or removed anywhere (the temporary folder included).
            if (strace_found) {
                // The log gets a directory of its own, or it would show up in the listing of the
                // test's directory.
                TempDir trace;
                const std::string log = trace.file("calls.log");
                // strace goes in through the `env` argument, which stands in front of the program
                // in the command. It follows child processes, and it traces calls on descriptors
                // as well as on paths, since ftruncate names no path. Its log goes to a file and
                // so stays out of the program's output.
                ProgramRun run = run_program(
                    "--check FAM", "", "/usr/bin/strace -f -qq -e trace=%file,%desc -o " + shell_quote(log));
                std::string expected;
                for (const std::string& line : check.report.problems) expected += line + "\n";
                // Just the beginning is compared, because the program's summary line follows the
                // problems.
                EXPECT_EQ(run.out.substr(0, expected.size()), expected) << run.out;
                EXPECT_EQ(run.code, check.report.problems.empty() ? 0 : 1) << run.out;
                EXPECT_EQ(writing_calls(trace.read("calls.log")), std::vector<std::string>());
                EXPECT_EQ(tmp.read("FAM.CRD"), card_file);
                EXPECT_EQ(tmp.read("FAM.KEY"), key_file);
                EXPECT_EQ(files_in(tmp.path()), files);
                // Another build of the program (KINFOLIO_REFERENCE, for comparing
                // versions) gives the very same output.
                if (const char* reference = getenv("KINFOLIO_REFERENCE")) {
                    // The command has the same directory, empty input and joined standard error as
                    // run_program, so the two outputs can be compared as they are. If the pipe
                    // cannot be opened, the text stays empty and the comparison fails.
                    std::string theirs;
                    std::string command = "cd " + shell_quote(tmp.path()) + " && " + shell_quote(reference) +
                                          " --check FAM </dev/null 2>&1";
                    if (FILE* pipe = popen(command.c_str(), "r")) {
                        char buffer[4096];
                        size_t got;
                        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) theirs.append(buffer, got);
                        pclose(pipe);
                    }
                    EXPECT_EQ(theirs, run.out);
                }
            }
            // Comes after the runs that must find the files untouched, because it changes them.
            PairCheck after = repair_in_process();
            if (c.repaired)
                EXPECT_EQ(lines_of(after), "");
            else
                EXPECT_NE(lines_of(after), "");
            // The version word must still be the one patched in above.
            EXPECT_EQ(word_in("FAM.CRD", CRD_VERSION_AT + 2), minor) << "the repair kept the version";
            for (const char* file : {"FAM.CRD", "FAM.KEY", "FAM.CR~", "FAM.KE~"})
                fs_remove(tmp.file(file).c_str());
        }
    }
}

// A card count with the top bit set is damage in a 1.1 file, read signed as
// the oldest programs read it, and a count of its own in a 1.2 file, read
// unsigned (here one the file is too short for).
TEST_F(CheckTest, ACardCountPastTheSignBitIsReadAsItsVersionReadsIt) {
    // The same two bytes are read in two ways: 40000 unsigned, or 40000 - 65536 = -25536 signed.
    struct Case {
        int minor;
        std::string problem;
    };
    const Case cases[] = {
        {FILE_VERSION_MINOR, "header: card count -25536 is damaged (7 records in the file)"},
        {FILE_VERSION_WIDE_MINOR, "header: the card file is short: cards 8 to 40000 are missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minor);
        build_family();
        patch("FAM.CRD", CRD_VERSION_AT + 2, le16(c.minor));
        patch("FAM.CRD", CRD_NEW_COUNT_OFFSET, le16(40000));
        PairCheck check = check_in_process();
        // The whole report is compared, so the count must be the one problem found.
        EXPECT_EQ(lines_of(check), c.problem + "\n");
        EXPECT_EQ(lines_of(repair_in_process()), "");
        // The repair sets the count to the last record in the file. That is 7, Gary's deleted
        // record, since expansion records and deleted ones are numbered like cards.
        EXPECT_EQ(word_in("FAM.CRD", CRD_NEW_COUNT_OFFSET), 7);
        for (const char* file : {"FAM.CRD", "FAM.KEY", "FAM.CR~", "FAM.KE~"})
            fs_remove(tmp.file(file).c_str());
    }
}
