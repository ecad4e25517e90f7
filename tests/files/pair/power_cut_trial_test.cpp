// Power-cut trials: a child process runs a scripted session on a real pair
// through the program's own functions (new cards, edits of a long card whose
// expansion records are written again in place, a rename, marriages, saves and
// the close) and is stopped at a chosen write or sync call with the disk torn
// as a power cut may leave it: only a prefix of the write, the write but for
// one sector, or every write since a file's last sync lost. The pair is then
// rolled back by its save journal: it must be, byte for byte, the last save
// the child completed (or the one it was completing, when the stop came
// after that save's last write), and the check command must find it sound.
//
// The same session with the disk full (ENOSPC) at each write point, then the
// orderly exit: the check finds the pair sound and every card of the last
// completed save is there.
//
// KINFOLIO_POWER_CUT_TRIALS=all stops at every write point (a longer run); a
// number spreads that many; unset, a short run.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "file_guard/save_journal.h"
#include "files/pair/pair_fixture.h"
#include "platform/asker.h"
#include "platform/hooks.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

constexpr int ROUNDS = 3;
constexpr int SHORT_RUN_POINTS = 10;

int trial_points(long total_writes) {
    const char* asked = getenv("KINFOLIO_POWER_CUT_TRIALS");
    if (asked == nullptr || *asked == '\0') return SHORT_RUN_POINTS;
    if (strcmp(asked, "all") == 0) return int(total_writes);
    int n = atoi(asked);
    return n > 0 ? n : SHORT_RUN_POINTS;
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The pair as its files hold it.
struct PairBytes {
    std::string cards, keys;
    bool operator==(const PairBytes& other) const { return cards == other.cards && keys == other.keys; }
};

uint32_t le32_at(const std::string& s, size_t at) {
    if (at + 4 > s.size()) return 0;
    return uint8_t(s[at]) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

// The records of the cards a card file counts, by number.
std::vector<std::string> records_of(const std::string& card_file) {
    uint32_t count_offset = le32_at(card_file, 0);
    if (count_offset + 2 > card_file.size()) return {};
    int count = uint8_t(card_file[count_offset]) | uint8_t(card_file[count_offset + 1]) << 8;
    size_t base = count_offset + 2;
    std::vector<std::string> records;
    for (int n = 1; n <= count; n++) {
        size_t at = base + size_t(n) * CARD_RECORD_SIZE;
        records.push_back(at + CARD_RECORD_SIZE <= card_file.size() ? card_file.substr(at, CARD_RECORD_SIZE)
                                                                    : "");
    }
    return records;
}

class PowerCut : public PairTest {
protected:
    // Renames a card as editing its name does, keeping the name's length, so
    // that its records (the expansion records too) are written again in place.
    static void rename_same_length(DeskEntry* entry, char letter) {
        const char* name = card_name(&entry->card, 0);
        ASSERT_NE(name, nullptr);
        std::string old_name = name, new_name = old_name;
        new_name[new_name.size() - 1] = letter;
        int number = card_number(&entry->card);
        remove_name_keys(session().family.key_index, old_name.c_str(), number);
        memcpy(entry->card.bytes + CARD_HEAD_SIZE, new_name.data(), new_name.size());
        add_name_keys(session().family.key_index, new_name.c_str(), number);
        card_mark_changed(entry);
    }

    // The base of every trial: a saved pair with a long card (expansion records).
    void build_base() {
        create_pair("FAM");
        add_card({"LONG,Comment A"}, 1400);
        for (int i = 0; i < 6; i++) add_card({"BASE" + std::to_string(i) + ",Ann"});
        ASSERT_TRUE(status_ok(file_quietly()));
        close_pair();
        base = {tmp.read("FAM.CRD"), tmp.read("FAM.KEY")};
    }

    void restore_base() {
        tmp.write("FAM.CRD", base.cards);
        tmp.write("FAM.KEY", base.keys);
        std::remove(tmp.file("FAM.CRJ").c_str());
    }

    // The session. Says "S k" on `out` once save k has come back done (the
    // close is save ROUNDS + 1), and "E writes" at its end. With snapshots,
    // copies the pair after each save to FAM.<k>.CRD / .KEY (not counted as
    // writes: no file call of the program). With enospc_at, the write call of
    // that number fails as on a full disk.
    void run_session(int out, bool snapshots) {
        const long start = fs_write_count();
        auto say = [out](const std::string& line) {
            std::string l = line + "\n";
            if (write(out, l.data(), l.size()) < 0) _exit(3);
        };
        auto snapshot = [&](int k) {
            if (!snapshots) return;
            write_bytes(tmp.file("FAM." + std::to_string(k) + ".CRD"), read_bytes(tmp.file("FAM.CRD")));
            write_bytes(tmp.file("FAM." + std::to_string(k) + ".KEY"), read_bytes(tmp.file("FAM.KEY")));
        };
        if (!data_file_open(session().family, "FAM").is_ok()) _exit(2);
        session().family.pair_is_open = true;
        session().family.filing_quietly = true;
        for (int round = 1; round <= ROUNDS; round++) {
            DeskEntry* a = add_card({"NEW" + std::to_string(round) + ",Ann"});
            DeskEntry* b = add_card({"NEW" + std::to_string(round) + ",Bob"}, round == 2 ? 900 : 0);
            if (a == nullptr || b == nullptr) _exit(4);
            marry(a, b);
            DeskEntry* long_card = card_get(session().family, 1);
            if (long_card == nullptr) _exit(5);
            rename_same_length(long_card, char('A' + round));
            if (file_cards(session().family).is_ok()) {
                snapshot(round);
                say("S " + std::to_string(round));
            }
        }
        // The orderly exit: everything filed, the pair closed.
        close_open_pair_for_exit(session());
        if (journal_settled_saved(session().family.journal)) {
            snapshot(ROUNDS + 1);
            say("S " + std::to_string(ROUNDS + 1));
        }
        say("E " + std::to_string(fs_write_count() - start));
    }

    struct ChildRun {
        bool killed = false;
        int last_save = 0; // 0: none completed
        long writes = -1;  // the session's write calls, when it ran to its end
    };

    // Runs the session in a child; `arm` sets up the fault before it starts.
    ChildRun run_child(const std::function<void()>& arm, bool snapshots) {
        ChildRun run;
        int fds[2];
        if (pipe(fds) != 0) return run;
        fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            // Nobody answers in the child: every notice is dropped and every
            // question answered No, as for a user who gives up each time.
            static SilentAsker silent;
            set_asker(&silent);
            set_notice_hook(nullptr);
            arm();
            run_session(fds[1], snapshots);
            _exit(0);
        }
        close(fds[1]);
        std::string said;
        char buffer[256];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) said.append(buffer, size_t(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        std::istringstream lines(said);
        std::string what;
        long value = 0;
        while (lines >> what >> value) {
            if (what == "S") run.last_save = int(value);
            if (what == "E") run.writes = value;
        }
        return run;
    }

    // The check command on the pair: exit code, output in *out.
    int check(std::string* out) {
        std::string command = "cd " + shell_quote(tmp.path()) + " && " + shell_quote(kinfolio_binary()) +
                              " --check FAM > check.out 2>&1";
        int status = std::system(command.c_str());
        *out = tmp.read("check.out");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The pair after save k of the reference run (0: the base).
    PairBytes saved(int k) {
        if (k == 0) return base;
        return {tmp.read("FAM." + std::to_string(k) + ".CRD"), tmp.read("FAM." + std::to_string(k) + ".KEY")};
    }

    // Runs the reference session (no fault) and keeps its saves.
    long reference_run() {
        restore_base();
        ChildRun run = run_child([] {}, true);
        EXPECT_FALSE(run.killed);
        EXPECT_EQ(run.last_save, ROUNDS + 1);
        EXPECT_GT(run.writes, 0);
        return run.writes;
    }

    // The points of a run: every one, or `count` spread over the writes.
    static std::vector<long> points(long total, int count) {
        std::vector<long> at;
        if (count >= total) {
            for (long k = 1; k <= total; k++) at.push_back(k);
            return at;
        }
        for (int i = 0; i < count; i++)
            at.push_back(1 + long(i) * (total - 1) / (count - 1 > 0 ? count - 1 : 1));
        return at;
    }

    PairBytes base;
};

TEST_F(PowerCut, ATornWriteAtAnyPointLeavesExactlyTheLastCompletedSave) {
    build_base();
    const long total = reference_run();
    ASSERT_GT(total, 0);
    const struct {
        FsTear how;
        const char* name;
    } tears[] = {
        {FS_TEAR_PREFIX, "prefix only"},
        {FS_TEAR_SECTOR, "a sector lost"},
        {FS_TEAR_UNSYNCED, "writes since the last sync lost"},
    };
    int stopped = 0;
    for (const auto& tear : tears) {
        for (long k : points(total, trial_points(total))) {
            SCOPED_TRACE(std::string(tear.name) + " at write " + std::to_string(k));
            restore_base();
            ChildRun run = run_child([&] { fs_set_tear_point(k, tear.how); }, false);
            if (!run.killed) continue;
            stopped++;
            JournalReport report =
                journal_roll_back(tmp.file("FAM.CRJ"), tmp.file("FAM.CRD"), tmp.file("FAM.KEY"), true, true);
            ASSERT_NE(report.outcome, JOURNAL_FAILED) << report.why;
            PairBytes now = {tmp.read("FAM.CRD"), tmp.read("FAM.KEY")};
            bool last = now == saved(run.last_save);
            bool completing = run.last_save < ROUNDS + 1 && now == saved(run.last_save + 1);
            EXPECT_TRUE(last || completing) << "not the pair of save " << run.last_save;
            std::string out;
            EXPECT_EQ(check(&out), 0) << out;
        }
    }
    EXPECT_GT(stopped, 2 * SHORT_RUN_POINTS);
}

TEST_F(PowerCut, AFullDiskAtAnyWriteLeavesASoundPairWithTheLastCompletedSave) {
    build_base();
    const long total = reference_run();
    ASSERT_GT(total, 0);
    for (long k : points(total, trial_points(total))) {
        SCOPED_TRACE("disk full at write " + std::to_string(k));
        restore_base();
        ChildRun run = run_child([&] { fs_inject_fault(FS_OP_WRITE, int(k), ENOSPC, false); }, false);
        ASSERT_FALSE(run.killed);
        std::string out;
        EXPECT_EQ(check(&out), 0) << out;
        EXPECT_FALSE(tmp.exists("FAM.CRJ"));
        // Every card of the last completed save is there, as that save or a
        // later one left it.
        std::vector<std::string> now = records_of(tmp.read("FAM.CRD"));
        std::vector<std::string> then = records_of(saved(run.last_save).cards);
        ASSERT_GE(now.size(), then.size());
        for (size_t n = 0; n < then.size(); n++) {
            bool as_saved = now[n] == then[n];
            for (int later = run.last_save + 1; !as_saved && later <= ROUNDS + 1; later++) {
                std::vector<std::string> after = records_of(saved(later).cards);
                as_saved = n < after.size() && now[n] == after[n];
            }
            EXPECT_TRUE(as_saved) << "card " << n + 1 << " of save " << run.last_save;
        }
    }
}

// The program's own opening rolls a journal back before it reads the pair,
// and says so once.
TEST_F(PowerCut, TheNextOpeningPutsTheLastSaveBackAndSaysSo) {
    build_base();
    bool cut = false;
    for (long k = 3; k < 60 && !cut; k++) {
        restore_base();
        ChildRun run = run_child([&] { fs_set_kill_point(k); }, false);
        cut = run.killed && run.last_save == 0 && tmp.exists("FAM.CRJ") && tmp.read("FAM.CRD") != base.cards;
    }
    ASSERT_TRUE(cut) << "no kill left a journal over changed files";
    std::vector<std::string> screens;
    int opened = 0;
    FlowResult r = run_flow_watching([&] { opened = data_file_open(session().family, "FAM").is_ok(); },
                                     {KEY_ENTER}, &screens);
    ASSERT_EQ(opened, 1) << r.screen;
    session().family.pair_is_open = true;
    EXPECT_EQ(r.keys_left, 0u) << r.screen;
    EXPECT_TRUE(any_screen_shows(screens, "Last save of FAM not completed - file put back as saved before"))
        << r.screen;
    EXPECT_EQ(tmp.read("FAM.CRD"), base.cards);
    EXPECT_EQ(tmp.read("FAM.KEY"), base.keys);
    EXPECT_FALSE(tmp.exists("FAM.CRJ"));
    forget_pair();
}

// The scenario of a disk that fills while a card is made: the index cannot
// grow, the save is refused for room and given up, and the program is left
// as usual. The pair is as at its last save, and sound.
TEST_F(PowerCut, ACardMadeOnAFullDiskLeavesThePairAsAtItsLastSave) {
    build_base();
    for (long room : {0L, 40L, 600L, 1500L, 3000L}) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        restore_base();
        int opened = 0;
        open_pair("FAM", std::vector<int>(8, KEY_ENTER), &opened);
        ASSERT_EQ(opened, 1);
        fs_set_space_limit(room);
        fs_set_free_space_override(room);
        // The user answers No to every question and reads every notice.
        Asker* kept = &asker();
        static SilentAsker silent;
        set_asker(&silent);
        set_notice_hook(nullptr);
        FlowResult r = run_flow(
            [&] {
                for (int i = 0; i < 12; i++) add_card({"FULL" + std::to_string(i) + ",Disk"});
                (void)file_cards(session().family);
                close_open_pair_for_exit(session());
            },
            std::vector<int>(200, 'N'));
        set_asker(kept);
        install_program_hooks(session());
        fs_set_space_limit(-1);
        fs_set_free_space_override(-1);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        forget_pair();
        std::string out;
        EXPECT_EQ(check(&out), 0) << out;
        EXPECT_EQ(tmp.read("FAM.CRD"), base.cards);
        EXPECT_EQ(tmp.read("FAM.KEY"), base.keys);
    }
}

} // namespace
