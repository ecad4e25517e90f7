// Crash trials: a child process works on a real pair through the program's own
// functions (new cards, a rename, a marriage, a deletion, saves, the close) and
// is killed with SIGKILL at a chosen write or sync call. After every kill the
// pair is opened again: every card the child was told is saved is there, holds
// its saved name (or the one a later, unfinished save was writing), and is
// found under both keys of that name; a saved deletion stays deleted; a saved
// marriage is on both cards; the index is sound and names only live cards.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "files/pair/pair_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

constexpr int ROUNDS = 6;          // saves in the script
constexpr int CARDS_PER_ROUND = 6; // new cards before each save
constexpr int KILL_POINTS = 40;    // trials spread over the script's writes

// The kill points of a run: KINFOLIO_CRASH_TRIALS=all kills at every write
// call of the script (a longer run), a number spreads that many; unset, 40.
int kill_points(long total_writes) {
    const char* asked = getenv("KINFOLIO_CRASH_TRIALS");
    if (asked == nullptr || *asked == '\0') return KILL_POINTS;
    if (strcmp(asked, "all") == 0) return int(total_writes);
    int n = atoi(asked);
    return n > 0 ? n : KILL_POINTS;
}

// What the child reported, line by line, through a pipe: "P number name" before
// a save that may rename the card, "S number name" once a save holding it
// came back, "X number" before a deletion (it writes at once), "D number" for
// a deletion that was saved, "L a b" for a saved
// marriage, "C writes" after each save, "E writes" at the end of the script.
struct Journal {
    std::map<int, std::set<std::string>> names; // card: its saved name and names in flight
    std::map<int, std::string> saved;           // card: the name of its last save
    std::set<int> deleted;
    std::set<int> deleting; // a deletion under way: the card may be gone already
    std::vector<std::pair<int, int>> married;
    std::vector<long> saves_at; // write count after each save
    long total_writes = -1;     // set when the script ran to its end
};

// The name of a new card: its round and place, two names a card.
std::vector<std::string> names_for(int round, int j) {
    std::string surname = std::string("K") + char('A' + round) + char('A' + j);
    return {surname + ",Ann", "ALIAS" + surname + ",Bo"};
}

class CrashTrial : public PairTest {
protected:
    // Renames a card's primary name, as editing it does: keys out, names
    // block changed, keys in; the card is Changed.
    static void rename(DeskEntry* entry, const std::string& name) {
        std::string old_name = card_name(&entry->card, 0);
        int number = card_number(&entry->card);
        remove_name_keys(session().family.key_index, old_name.c_str(), number);
        int old_length = int(old_name.size());
        ASSERT_TRUE(card_area_resize(entry, old_length, int(name.size()) - old_length).is_ok());
        memcpy(entry->card.bytes + CARD_HEAD_SIZE, name.data(), name.size());
        card_set_names_length(&entry->card, card_names_length(&entry->card) + int(name.size()) - old_length);
        ASSERT_TRUE(status_ok(check_card_layout(&entry->card)));
        add_name_keys(session().family.key_index, name.c_str(), number);
        card_mark_changed(entry);
    }

    // The script the child runs; each line of the journal goes to `out`.
    static void run_script(int out) {
        const long base = fs_write_count();
        auto say = [out](const std::string& line) {
            std::string l = line + "\n";
            if (write(out, l.data(), l.size()) < 0) _exit(3);
        };
        int opened = 0;
        open_pair("FAM", std::vector<int>(8, KEY_ENTER), &opened);
        if (opened != 1) _exit(2);
        session().family.filing_quietly = true;
        std::vector<int> earlier; // cards saved in earlier rounds
        for (int round = 0; round < ROUNDS; round++) {
            std::vector<std::string> lines;
            for (int j = 0; j < CARDS_PER_ROUND; j++) {
                std::vector<std::string> names = names_for(round, j);
                DeskEntry* entry = add_card(names, j == 0 ? 700 : 0);
                if (entry == nullptr) _exit(4);
                int number = card_number(&entry->card);
                say("P " + std::to_string(number) + " " + names[0]);
                lines.push_back("S " + std::to_string(number) + " " + names[0]);
            }
            if (round == 2) {
                marry(session().family.desk[0], session().family.desk[1]);
                lines.push_back("L " + std::to_string(card_number(&session().family.desk[0]->card)) + " " +
                                std::to_string(card_number(&session().family.desk[1]->card)));
            }
            if (round == 3) {
                DeskEntry* entry = desk_take(session().family, earlier[2]);
                if (entry == nullptr) _exit(5);
                std::string name = "RENAMED,Cy";
                say("P " + std::to_string(earlier[2]) + " " + name);
                rename(entry, name);
                lines.push_back("S " + std::to_string(earlier[2]) + " " + name);
            }
            if (round == 4) {
                DeskEntry* entry = card_get(session().family, earlier[7]);
                say("X " + std::to_string(earlier[7]));
                if (entry == nullptr || !card_delete(session().family, entry).is_ok()) _exit(6);
                lines.push_back("D " + std::to_string(earlier[7]));
            }
            for (int i = 0; i < session().family.desk_count; i++)
                earlier.push_back(card_number(&session().family.desk[i]->card));
            if (!file_cards(session().family).is_ok()) _exit(7);
            for (const std::string& line : lines) say(line);
            say("C " + std::to_string(fs_write_count() - base));
            desk_clear(session().family);
        }
        close_data_file_pair(session().family);
        say("E " + std::to_string(fs_write_count() - base));
    }

    // Runs the script in a child killed at write call `kill_at` (0 = never)
    // and reads its journal. True when the child ended as expected: killed,
    // or at the end of the script when it is not killed.
    bool run_child(long kill_at, Journal* journal) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            fs_set_kill_point(kill_at);
            run_script(fds[1]); // counts its writes from here, as the kill point does
            _exit(0);
        }
        close(fds[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);

        std::istringstream lines(text);
        std::string kind;
        while (lines >> kind) {
            if (kind == "P" || kind == "S") {
                int number;
                std::string name;
                lines >> number >> name;
                if (kind == "P" && journal->deleted.count(number)) {
                    // A deleted card's number is given to a new card.
                    journal->deleted.erase(number);
                    journal->names[number].clear();
                }
                journal->names[number].insert(name);
                if (kind == "S") {
                    journal->saved[number] = name;
                    journal->names[number] = {name};
                }
            } else if (kind == "X") {
                int number;
                lines >> number;
                journal->deleting.insert(number);
            } else if (kind == "D") {
                int number;
                lines >> number;
                journal->deleted.insert(number);
                journal->saved.erase(number);
                journal->names.erase(number);
            } else if (kind == "L") {
                int a, b;
                lines >> a >> b;
                journal->married.push_back({a, b});
            } else {
                long writes;
                lines >> writes;
                if (kind == "C") journal->saves_at.push_back(writes);
                if (kind == "E") journal->total_writes = writes;
            }
        }
        if (kill_at == 0) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // Opens the pair the child left and checks it against the journal.
    void check_pair(const Journal& j) {
        int opened = 0;
        FlowResult r = open_pair("FAM", std::vector<int>(8, KEY_ENTER), &opened);
        ASSERT_EQ(opened, 1) << r.screen;
        EXPECT_TRUE(status_ok(check_key_tree(session().family.key_index, 0)));
        EXPECT_TRUE(status_ok(index_check_entries(session().family)));
        EXPECT_TRUE(status_ok(check_free_chain(session().family)));
        std::vector<std::string> by_name = index_walk(NAME_KEY);
        std::vector<std::string> by_given = index_walk(FIRST_NAME_KEY);
        auto indexed = [](const std::vector<std::string>& walk, const std::string& entry) {
            return std::find(walk.begin(), walk.end(), entry) != walk.end();
        };
        auto unindexed = [&](int number) {
            for (const std::string& e : by_name)
                EXPECT_NE(e.substr(e.find('#')), "#" + std::to_string(number)) << e;
        };
        for (const auto& [number, name] : j.saved) {
            SCOPED_TRACE("card " + std::to_string(number) + " saved as " + name);
            CardSummary summary;
            if (j.deleting.count(number) && card_summary(session().family, number, &summary) != 1) {
                unindexed(number);
                continue;
            }
            ASSERT_EQ(card_summary(session().family, number, &summary), 1);
            DeskEntry* entry = card_get(session().family, number);
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(status_ok(check_card_layout(&entry->card)));
            std::string held = card_name(&entry->card, 0);
            EXPECT_EQ(j.names.at(number).count(held), 1u) << held;
            char given[GIVEN_FIRST_MAX + 1];
            given_first(held.c_str(), given);
            std::string suffix = "#" + std::to_string(number);
            EXPECT_TRUE(indexed(by_name, held + suffix)) << held;
            EXPECT_TRUE(indexed(by_given, given + suffix)) << given;
        }
        for (int number : j.deleted) {
            CardSummary summary;
            EXPECT_NE(card_summary(session().family, number, &summary), 1) << number;
            unindexed(number);
        }
        for (auto [a, b] : j.married) {
            DeskEntry* one = card_get(session().family, a);
            DeskEntry* other = card_get(session().family, b);
            ASSERT_TRUE(one != nullptr && other != nullptr);
            EXPECT_EQ(card_spouse_count(&one->card), 1);
            EXPECT_EQ(card_spouse_count(&other->card), 1);
        }
        close_pair();

        // The check command, as a user would run it after the crash, finds
        // the pair sound once the program has opened and closed it.
        std::string command =
            std::string(KINFOLIO_BINARY) + " --check " + tmp.file("FAM.CRD") + " 2>&1 </dev/null";
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[512];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
        int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_NE(out.find("FAM: sound"), std::string::npos) << out;
    }

    // Runs the trials, each on the pair put back to base_card and base_key.
    void run_trials(const std::string& base_card, const std::string& base_key) {
        tmp.write("FAM.CRD", base_card);
        tmp.write("FAM.KEY", base_key);
        // A run to the end gives the number of write calls to choose from.
        Journal whole;
        ASSERT_TRUE(run_child(0, &whole));
        ASSERT_GT(whole.total_writes, 0);
        ASSERT_EQ(whole.saves_at.size(), size_t(ROUNDS));
        check_pair(whole);

        // Kill points spread evenly, and the first calls after each save (where a
        // stale index used to be trusted).
        std::set<long> points;
        const int spread = kill_points(whole.total_writes);
        for (int i = 1; i <= spread; i++) points.insert(std::max(1L, whole.total_writes * i / (spread + 1)));
        for (long at : whole.saves_at) {
            points.insert(at + 1);
            points.insert(at + 2);
        }
        points.insert(whole.total_writes); // the last call of the close
        int killed_after_a_save = 0;
        for (long at : points) {
            SCOPED_TRACE("killed at write " + std::to_string(at));
            tmp.write("FAM.CRD", base_card);
            tmp.write("FAM.KEY", base_key);
            Journal j;
            ASSERT_TRUE(run_child(at, &j));
            if (!j.saved.empty()) killed_after_a_save++;
            check_pair(j);
            if (HasFatalFailure()) return;
        }
        EXPECT_GT(killed_after_a_save, spread / 2);
    }
};

TEST_F(CrashTrial, EverySavedCardSurvivesAKillAtAnyWrite) {
    create_pair("FAM");
    close_pair();
    const std::string base_card = tmp.read("FAM.CRD");
    const std::string base_key = tmp.read("FAM.KEY");
    forget_pair();
    run_trials(base_card, base_key);
}

// The same in a 1.2 file whose new cards take numbers above 32767, where a
// signed reading of a number word would go wrong: the numbers below are
// records never written (numbers given up), as a file may hold them.
TEST_F(CrashTrial, EverySavedCardOfALargeFileSurvivesAKillAtAnyWrite) {
    constexpr int GIVEN_UP = 32800;
    FlowResult r = run_flow(
        [] { ASSERT_TRUE(status_ok(data_file_create(session().family, "FAM", FILE_VERSION_WIDE_MINOR))); },
        {KEY_ENTER});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    session().family.pair_is_open = true;
    ASSERT_EQ(guarded_truncate(session().family.card_file_handle, session().family.records_base + long(CARD_RECORD_SIZE) * (GIVEN_UP + 1)), 0);
    session().family.highest_number = GIVEN_UP;
    close_pair();
    const std::string base_card = tmp.read("FAM.CRD");
    const std::string base_key = tmp.read("FAM.KEY");
    ASSERT_EQ(word_in("FAM.CRD", CRD_VERSION_AT + 2), FILE_VERSION_WIDE_MINOR);
    ASSERT_EQ(word_in("FAM.CRD", CRD_NEW_COUNT_OFFSET), GIVEN_UP);
    forget_pair();
    run_trials(base_card, base_key);
}

} // namespace
