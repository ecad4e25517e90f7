// The family, the in-process check runs and the program runs of the check tests.
#include "check_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

#include <cstdio>
#include <sys/wait.h>

// The cards are added before they are linked, since a link names a card number. The numbers follow
// the order of adding: John 1, Mary 2, Anne 3 with expansion records 4 and 5, Paul 6, Gary 7. The
// lines the tests expect contain these numbers, so another order here would break them.
Family CheckTest::build_family(const std::function<void(Family&)>& extra) {
    Family f;
    // A new pair takes the event table in memory, which the last check set
    // from its file.
    event_table_default(&session().family.event_table);
    compute_event_layout(session().family);
    create_pair("FAM");
    f.john_entry = add_card({"SMITH,John", "SMITH,Jack"});
    f.mary_entry = add_card({"JONES,Mary"});
    f.anne_entry = add_card({"SMITH,Anne"}, 900);
    f.paul_entry = add_card({"SMITH,Paul"});
    f.gone_entry = add_card({"GONE,Gary"});
    f.john = card_number(&f.john_entry->card);
    f.mary = card_number(&f.mary_entry->card);
    f.anne = card_number(&f.anne_entry->card);
    f.paul = card_number(&f.paul_entry->card);
    f.gone = card_number(&f.gone_entry->card);
    for (ExpansionNode* node = f.anne_entry->expansions; node != nullptr; node = node->next)
        f.anne_expansions.push_back(expansion_number(node));
    marry(f.john_entry, f.mary_entry);
    for (DeskEntry* child : {f.anne_entry, f.paul_entry}) {
        for (DeskEntry* parent : {f.john_entry, f.mary_entry}) {
            // Both halves are written for each child and parent, as a link held on one card alone
            // is a problem to the check.
            append_link(child, PARENTS, card_number(&parent->card));
            append_link(parent, CHILDREN, card_number(&child->card));
        }
    }
    // By now the card numbers are known, so `extra` can link to any card, Gary included.
    if (extra) extra(f);
    EXPECT_TRUE(status_ok(file_quietly()));
    // Gary is deleted after the filing, so a link that `extra` made to him ends up naming a
    // deleted record.
    DeskEntry* gone = desk_find(session().family, f.gone);
    EXPECT_NE(gone, nullptr);
    FlowResult r = run_flow([&] { EXPECT_TRUE(status_ok(card_delete(session().family, gone))); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    close_pair();
    // The pair is closed, so the entries must not be used any more; callers go on with the
    // numbers.
    f.john_entry = f.mary_entry = f.anne_entry = f.paul_entry = f.gone_entry = nullptr;
    return f;
}

PairCheck CheckTest::check_in_process(const std::string& name, bool for_repair) {
    forget_pair();
    PairCheck check;
    check.writing = for_repair;
    EXPECT_TRUE(status_ok(check_pair_paths(name.c_str(), &check.paths)));
    session().family.key_index.db_errors_quiet = true;
    FlowResult r = run_flow([&] { check_pair(session().family, &check); }, {});
    session().family.key_index.db_errors_quiet = false;
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    // Both sides are truth values: the handle must be -1 after a plain check and must not be -1
    // after one made for a repair.
    EXPECT_EQ(session().family.card_file_handle == -1, !for_repair);
    EXPECT_EQ(session().family.key_index.db_mode, 0);
    return check;
}

PairCheck CheckTest::repair_in_process(const std::string& name) {
    // This check leaves the card file open, and check_repair goes on from its result. The handle
    // must be -1 again before the second check starts afresh from the files.
    PairCheck first = check_in_process(name, true);
    session().family.key_index.db_errors_quiet = true;
    FlowResult r =
        run_flow([&] { EXPECT_TRUE(check_repair(session().family, &first)) << first.report.stopped; }, {});
    session().family.key_index.db_errors_quiet = false;
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(session().family.card_file_handle, -1);
    forget_pair();
    return check_in_process(name);
}

ProgramRun CheckTest::run_program(const std::string& args, const std::string& dir, const std::string& env) {
    // `args` and `env` go in unquoted so that the shell splits them into words; a caller must
    // quote paths itself. An `env` may also be a whole command that runs the program, such as a
    // tracer.
    std::string command = "cd " + shell_quote(dir.empty() ? tmp.path() : dir) + " && " + env + " " +
                          shell_quote(kinfolio_binary()) + " " + args + " </dev/null 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
    int status = pclose(pipe);
    // pclose gives a wait status, from which the exit code has to be taken; -1 marks a shell that
    // did not exit normally.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string CheckTest::lines_of(const PairCheck& check) {
    std::string all;
    for (const std::string& line : check.report.problems) all += line + "\n";
    // A check that was stopped adds a line too, so an empty result means neither a problem nor a
    // stop.
    if (!check.report.stopped.empty()) all += "stopped: " + check.report.stopped + "\n";
    return all;
}

int CheckTest::count_holding(const PairCheck& check, const std::string& text) {
    int found = 0;
    for (const std::string& line : check.report.problems) found += line.find(text) != std::string::npos;
    return found;
}
