// A repair never destroys the only good copy: a repair killed at any of its
// writes, then run again, leaves the pair as it was before any repair in one
// of the backups, and the second run says which file holds what.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "check_fixture.h"
#include "screen/screen.h"

namespace {

// The backup files of FAM in the directory, in name order.
std::vector<std::string> backups_in(const TempDir& dir) {
    std::vector<std::string> names;
    for (const char* stem : {"FAM.CR~", "FAM.KE~"})
        for (int n = 1; n <= 9; n++) {
            std::string name = stem + (n == 1 ? std::string() : std::to_string(n));
            if (dir.exists(name)) names.push_back(name);
        }
    return names;
}

// Runs the repair in a child process that is killed at its write call `nth`;
// true when the kill came (false: the repair ended before that write).
bool repair_killed_at(long nth) {
    pid_t child = fork();
    if (child == 0) {
        freopen("/dev/null", "w", stdout);
        fs_set_kill_point(nth);
        char check[] = "--check", repair[] = "--repair", name[] = "FAM";
        char* args[] = {check, repair, name, nullptr};
        int code = check_command(3, args);
        fs_set_kill_point(0);
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Changes the first letter of card 1's name in place, as an edit does, so
// that its record is written over at the next filing.
void rename_first_card() {
    DeskEntry* entry = card_get(session().family, 1);
    if (entry == nullptr) _exit(4);
    std::string name = card_name(&entry->card, 0);
    remove_name_keys(session().family.key_index, name.c_str(), 1);
    entry->card.bytes[CARD_HEAD_SIZE] = 'Z';
    name[0] = 'Z';
    add_name_keys(session().family.key_index, name.c_str(), 1);
    card_mark_changed(entry);
}

} // namespace

TEST_F(CheckTest, ARepairKilledAtAnyWriteLeavesTheFirstBackupForTheNextRepair) {
    build_family();
    // An index out of step with the cards: the repair rebuilds it.
    patch("FAM.KEY", 16, std::string("\x07\0\0\0", 4));
    const std::string card_file = tmp.read("FAM.CRD");
    const std::string key_file = tmp.read("FAM.KEY");

    int kills = 0;
    for (long nth = 1;; nth++) {
        SCOPED_TRACE("killed at write " + std::to_string(nth));
        tmp.write("FAM.CRD", card_file);
        tmp.write("FAM.KEY", key_file);
        for (const std::string& name : backups_in(tmp)) std::remove(tmp.file(name).c_str());
        if (!repair_killed_at(nth)) break;
        kills++;

        ProgramRun run = run_program("--check --repair FAM");
        EXPECT_EQ(run.code, 0) << run.out;
        // Whatever the first run left, the pair as it was before it is in
        // the backups still: a set the first run finished is kept whole.
        bool kept_card = false, kept_key = false;
        for (const std::string& name : backups_in(tmp)) {
            kept_card |= name.rfind("FAM.CR~", 0) == 0 && tmp.read(name) == card_file;
            kept_key |= name.rfind("FAM.KE~", 0) == 0 && tmp.read(name) == key_file;
        }
        EXPECT_TRUE(kept_card) << run.out;
        EXPECT_TRUE(kept_key) << run.out;
        // The second run found the first one's backup (whole or begun),
        // wrote its own beside it and says which file holds what.
        if (tmp.exists("FAM.CR~2")) {
            EXPECT_NE(run.out.find("backup: FAM.CR~2 and FAM.KE~2 (the pair before this repair); "
                                   "kept from earlier repairs: FAM.CR~"),
                      std::string::npos)
                << run.out;
        }
    }
    EXPECT_GT(kills, 3) << "the repair was never killed in the middle of its writes";
    EXPECT_EQ(run_program("--check FAM").code, 0);
}

TEST_F(CheckTest, EachRepairKeepsItsOwnNumberedBackup) {
    build_family();
    const std::string sound_card_file = tmp.read("FAM.CRD");
    patch("FAM.KEY", 16, std::string("\x07\0\0\0", 4));
    const std::string first_card = tmp.read("FAM.CRD"), first_key = tmp.read("FAM.KEY");
    ProgramRun run = run_program("--check --repair FAM");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("backup: FAM.CR~ and FAM.KE~\n"), std::string::npos) << run.out;

    patch("FAM.KEY", 16, std::string("\x09\0\0\0", 4));
    const std::string second_key = tmp.read("FAM.KEY");
    run = run_program("--check --repair FAM");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("backup: FAM.CR~2 and FAM.KE~2 (the pair before this repair); kept from earlier "
                           "repairs: FAM.CR~, FAM.KE~\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(tmp.read("FAM.CR~"), first_card);
    EXPECT_EQ(tmp.read("FAM.KE~"), first_key);
    EXPECT_EQ(tmp.read("FAM.KE~2"), second_key);
    EXPECT_EQ(tmp.read("FAM.CR~2"), sound_card_file);
    EXPECT_EQ(backups_in(tmp), (std::vector<std::string>{"FAM.CR~", "FAM.CR~2", "FAM.KE~", "FAM.KE~2"}));
}

// A save cut off by a kill leaves its journal: the check reports it and
// changes nothing; the repair keeps both files, rolls the journal back and
// finds the pair as it was at its last save.
TEST_F(CheckTest, AJournalLeftByACutSaveIsReportedThenRolledBackByTheRepair) {
    build_family();
    const std::string card_file = tmp.read("FAM.CRD");
    const std::string key_file = tmp.read("FAM.KEY");
    bool left = false;
    for (long nth = 4; nth < 40 && !left; nth++) {
        pid_t child = fork();
        if (child == 0) {
            freopen("/dev/null", "w", stdout);
            int opened = 0;
            open_pair("FAM", {}, &opened);
            if (opened != 1) _exit(2);
            session().family.filing_quietly = true;
            add_card({"CUT,Short"});
            rename_first_card();
            fs_set_kill_point(nth);
            (void)file_cards(session().family);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        left = WIFSIGNALED(status) && tmp.exists("FAM.CRJ") && tmp.read("FAM.CRD") != card_file;
        if (!left) {
            tmp.write("FAM.CRD", card_file);
            tmp.write("FAM.KEY", key_file);
            std::remove(tmp.file("FAM.CRJ").c_str());
        }
    }
    ASSERT_TRUE(left) << "no kill left a journal over changed files";
    const std::string cut_card = tmp.read("FAM.CRD"), cut_key = tmp.read("FAM.KEY");

    ProgramRun run = run_program("--check FAM");
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.out.find("journal: FAM.CRJ holds a save that was not completed"), std::string::npos)
        << run.out;
    EXPECT_EQ(tmp.read("FAM.CRD"), cut_card);
    EXPECT_EQ(tmp.read("FAM.KEY"), cut_key);
    EXPECT_TRUE(tmp.exists("FAM.CRJ"));

    run = run_program("--check --repair FAM");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("backup: FAM.CR~ and FAM.KE~\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("journal: FAM.CRJ rolled back ("), std::string::npos) << run.out;
    EXPECT_EQ(tmp.read("FAM.CR~"), cut_card);
    EXPECT_EQ(tmp.read("FAM.KE~"), cut_key);
    EXPECT_EQ(tmp.read("FAM.CRD"), card_file);
    EXPECT_EQ(tmp.read("FAM.KEY"), key_file);
    EXPECT_FALSE(tmp.exists("FAM.CRJ"));
}
