// The command line of the check, where the pair lies, and one whole run: the
// check, then with --repair the backups, the fixes and a second check of the
// result.
//
// The check needs no terminal. The program's code it uses may, in a case the
// check did not foresee, have something to tell or to ask: the check's asker
// ends the run then with that text on standard error and exit code 2, instead
// of waiting for nobody.
#include <cstring>

#include "check/check.h"
#include "files/files.h"
#include "platform/platform.h"
#include "platform/asker.h"
#include "storage/storage.h"

namespace kinfolio {

const char CHECK_USAGE[] = "usage: kinfolio --check [--repair] NAME\n"
                           "\n"
                           "Checks the family file NAME without changing it: its header and event table,\n"
                           "the card records and their expansion chains, the free list, both halves of\n"
                           "every link, loops such as a person who is their own ancestor, the index tree\n"
                           "and its entries against the cards. Every problem is one line, then a summary;\n"
                           "the exit code is 0 when the file is sound, 1 when problems were found and 2\n"
                           "when it cannot be read. No terminal is needed.\n"
                           "\n"
                           "  --repair  first copy the files to NAME.CR~ and NAME.KE~ (NAME.CR~2 and\n"
                           "            NAME.KE~2 and so on when an earlier repair's backup is there,\n"
                           "            which is kept), then fix what needs no judgement: rebuild the\n"
                           "            index, remove links without their other half, clear a damaged\n"
                           "            free list, correct the card count; then check again (exit code\n"
                           "            0 when the file is now sound)\n"
                           "\n"
                           "NAME is the stem as the program takes it (SMITH: SMITH.CRD in the data\n"
                           "directory and SMITH.KEY in the index directory of kinfolio.cfg, by default\n"
                           "the current directory), or a path to the card file (dir/SMITH or\n"
                           "dir/SMITH.CRD), whose key file is then looked for beside it.\n";

namespace {

// The check's asker: a question, and a notice as well, is something the check
// did not foresee (it uses the card code only on cards it found sound), so
// either ends the run with its text rather than going on past it.
class CheckAsker : public BatchAsker {
public:
    CheckAsker() : BatchAsker("kinfolio", "kinfolio: the check stopped at a message: ") {}
    void notice(const char* text) override { stop(text); }
};

} // namespace

static bool ends_with_card_extension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return ext == ".CRD";
}

Status check_pair_paths(const char* name, PairPaths* paths) {
    std::string given = name;
    size_t slash = given.find_last_of('/');
    if (slash != std::string::npos || ends_with_card_extension(given)) {
        std::string dir = slash == std::string::npos ? "" : given.substr(0, slash + 1);
        std::string base = given.substr(dir.size());
        bool with_extension = ends_with_card_extension(base);
        paths->stem = with_extension ? base.substr(0, base.size() - 4) : base;
        paths->card_dir = dir;
        paths->index_dir = dir;
        paths->card_path = with_extension ? given : given + ".CRD";
    } else {
        Configuration config;
        config_read_quiet(config);
        paths->stem = given;
        paths->card_dir = config.data_directory;
        paths->index_dir = config.index_directory;
        paths->card_path = paths->card_dir + given + ".CRD";
    }
    paths->key_path = paths->index_dir + paths->stem + ".KEY";
    if (paths->stem.empty()) return Status(NOT_DONE, "no family file named");
    if (paths->stem.size() > size_t(DATA_FILE_NAME_MAX))
        return Status(NOT_DONE, "the family file name is longer than " + std::to_string(DATA_FILE_NAME_MAX) +
                                    " characters");
    if (paths->index_dir.size() >= size_t(DIRECTORY_SIZE))
        return Status(NOT_DONE, "the directory " + paths->index_dir + " is longer than " +
                                    std::to_string(DIRECTORY_SIZE - 1) + " characters");
    return Status();
}

void check_pair(FamilyFile& ff, PairCheck* check) {
    snprintf(ff.data_file_name, sizeof ff.data_file_name, "%s", check->paths.stem.c_str());
    if (check_open_card_file(ff, check, check->writing)) {
        check_records(ff, check);
        check_links(ff, check);
        check_index(ff, check);
    }
    if (!check->writing || !check->report.stopped.empty()) check_close_card_file(ff, check);
}

// The main cards that load.
static int card_total(const PairCheck* check) {
    int cards = 0;
    for (const CheckedCard& card : check->cards) cards += card.loads ? 1 : 0;
    return cards;
}

int check_print(const PairCheck* check) {
    for (const std::string& line : check->report.problems) check_print_line(line);
    check_print_line(
        check_summary_line(check->paths.stem, &check->report, card_total(check), check->index_entries));
    if (!check->report.stopped.empty()) return CHECK_UNREADABLE;
    return check->report.problems.empty() ? CHECK_SOUND : CHECK_PROBLEMS;
}

// True when the check found something the repair fixes.
static bool repair_has_work(const PairCheck* check) {
    return check->count_damaged || check->free_list_damaged || !check->removals.empty() ||
           (check->index_damaged && check->dictionary_read);
}

// What the check may allocate: enough for the largest pair. KINFOLIO_MEMORY is
// the budget of the program at work, whose memory policy gives cards up under
// pressure with messages; the check reads whole pairs and has nobody to tell.
constexpr size_t CHECK_MEMORY = 64u * 1024u * 1024u;

// The machine as the check needs it: its own memory budget, the desk's
// tables, and engine errors kept without a message. The family file's
// directories stay the current one: the check names its files by path.
static void prepare_machine(FamilyFile& ff) {
    mem_set_budget(CHECK_MEMORY);
    ff.filing_quietly = true;
    ff.key_index.db_errors_quiet = true;
    if (!desk_tables_alloc(ff)) {
        check_print_line("kinfolio: not enough memory for the check");
        platform_exit(CHECK_UNREADABLE);
    }
}

int check_command(int count, char** args) {
    CheckAsker check_asker;
    FamilyFile ff(&check_asker); // the pair being checked, apart from any the process has open
    bool repair = false;
    int at = 1;
    if (at < count && std::strcmp(args[at], "--repair") == 0) {
        repair = true;
        at++;
    }
    if (at + 1 != count || args[at][0] == '-') {
        fs_write(2, CHECK_USAGE, std::strlen(CHECK_USAGE));
        return CHECK_UNREADABLE;
    }
    // The guarded file calls' disk prompts and the configuration ask through
    // the process's asker.
    ScopedAsker asking(check_asker);
    prepare_machine(ff);
    PairCheck check;
    Status named = check_pair_paths(args[at], &check.paths);
    if (!named.is_ok()) {
        check_print_line("kinfolio: " + named.message());
        return CHECK_UNREADABLE;
    }
    check.writing = repair;
    if (!check_journal(&check, repair)) {
        for (const std::string& line : check.report.changes) check_print_line(line);
        check_print_line("kinfolio: " + check.report.stopped);
        return CHECK_UNREADABLE;
    }
    check_pair(ff, &check);
    int code = check_print(&check);
    if (!repair || code != CHECK_PROBLEMS || !repair_has_work(&check)) {
        check_close_card_file(ff, &check);
        if (code == CHECK_PROBLEMS && repair)
            check_print_line("nothing to repair without a person's judgement");
        return code;
    }
    bool repaired = check_repair(ff, &check);
    for (const std::string& line : check.report.changes) check_print_line(line);
    if (!repaired) {
        check_print_line("kinfolio: " + check.report.stopped);
        return CHECK_UNREADABLE;
    }
    check_print_line("after the repair:");
    PairCheck again;
    again.paths = check.paths;
    check_pair(ff, &again);
    return check_print(&again);
}

} // namespace kinfolio
