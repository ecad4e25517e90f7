// Large family files, timed: fictional trees of 20,000 and 60,000 persons
// written as GEDCOM, imported whole (into 1.2 files) and exported; a full 1.2
// file of 65,535 records (the 60,000 persons and new cards up to the limit),
// checked as `kinfolio --check` checks it and opened with a sound and with a
// stale index; then, each in a fresh process, a session on the 20,000 file and
// on the full file: a name looked up, a card with its family, a 4-generation
// chart of ancestors and of descendants, each step timed, and the peak
// resident size of the session. Before the sessions, each alone in a fresh
// process with its peak: the import of the 60,000 and that of a tree of
// 200,000 (refused: no card file holds it).
//
//     build/bench_large_file                  the whole run, in a temporary folder
//     build/bench_large_file --tree N FILE    only write a tree of N persons to FILE
//     build/bench_large_file --import FILE STEM   only import FILE as STEM, with the peak it took
//
// The trees are made up: couples from invented families, two to five children
// each, the first spouses' children marrying persons from outside, so that
// every late person has four generations of ancestors. One person in twenty
// carries a long note, which takes an expansion record.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "charts/charts.h"
#include "check/check.h"
#include "files/files.h"
#include "gedcom/gedcom.h"
#include "platform/asker.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "storage/storage.h"

using namespace kinfolio;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

// The family file each step of this process works on, in the session the
// charts are drawn for.
Session bench_session;
FamilyFile& family_file = bench_session.family;

// A question of the core ends the benchmark with its text; its notices (the
// "only room" warnings of the last 40 numbers) go to standard error.
BatchAsker bench_asker("bench", "bench: the program asked a question: ");

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void line(const char* what, double ms, const std::string& detail = "") {
    std::printf("%-52s %10.3f ms   %s\n", what, ms, detail.c_str());
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// The generator.

const char* const SURNAMES[] = {
    "Ashbury",   "Brandle",  "Corwith",   "Dunmere",   "Elsworth",  "Farrow",    "Glenister", "Hallam",
    "Ivesley",   "Jarrold",  "Kettering", "Lowick",    "Marchant",  "Norlake",   "Oakhurst",  "Pennick",
    "Quarrie",   "Rushmere", "Stannard",  "Tolland",   "Upwood",    "Vellacott", "Wexcombe",  "Yarrow",
    "Abbotson",  "Blakeney", "Cransley",  "Dorring",   "Estcourt",  "Fenwright", "Garside",   "Holbeck",
    "Inchley",   "Juniper",  "Kimberton", "Larkworth", "Mowbray",   "Netherby",  "Orrell",    "Pilbeam",
    "Ravenhill", "Selwood",  "Thackery",  "Underhay",  "Wainfleet", "Brackwell", "Colmore",   "Dewhurst",
};
const char* const MEN[] = {"Aldous",   "Bertram", "Cedric", "Dorian", "Edwin", "Felix",  "Godfrey",
                           "Hollis",   "Ivor",    "Jasper", "Lionel", "Milo",  "Nevill", "Osric",
                           "Percival", "Rupert",  "Silas",  "Tobias", "Ulric", "Wendel"};
const char* const WOMEN[] = {"Adela",    "Beatrix",  "Celia",  "Dulcie", "Edith",  "Florence", "Greta",
                             "Hester",   "Imelda",   "Juliet", "Linnea", "Mabel",  "Nerys",    "Odette",
                             "Philippa", "Rosalind", "Sabine", "Tamsin", "Ursula", "Winifred"};
const char* const TOWNS[] = {"Amberford",  "Bellhaven",  "Coldbrook", "Dunmoor",   "Eastwick", "Fernley",
                             "Greyhallow", "Harrowgate", "Ivybridge", "Kingsmere", "Lowater",  "Millbeck"};
const char* const TRADES[] = {"Farmer", "Cooper",    "Weaver",  "Miller",
                              "Clerk",  "Carpenter", "Teacher", "Smith"};
const char* const MONTHS[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

template <typename T, size_t N>
constexpr int count_of(T (&)[N]) {
    return int(N);
}

struct Person {
    bool male;
    int given;
    int surname;
    int born;
};

struct Family {
    int husband, wife;
    int married;
    std::vector<int> children;
};

// A small fixed generator, so that a tree of N persons is always the same.
struct Dice {
    uint32_t state = 20270102;
    int roll(int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    }
};

std::string person_text(int id, const Person& p, Dice* dice) {
    const char* given = p.male ? MEN[p.given] : WOMEN[p.given];
    std::string g =
        "0 @I" + std::to_string(id) + "@ INDI\n1 NAME " + given + " /" + SURNAMES[p.surname] + "/\n";
    g += p.male ? "1 SEX M\n" : "1 SEX F\n";
    g += "1 BIRT\n2 DATE " + std::to_string(1 + dice->roll(28)) + " " + MONTHS[dice->roll(12)] + " " +
         std::to_string(p.born) + "\n2 PLAC " + TOWNS[dice->roll(count_of(TOWNS))] + "\n";
    if (p.born < 1930) g += "1 DEAT\n2 DATE " + std::to_string(p.born + 40 + dice->roll(45)) + "\n";
    g += std::string("1 OCCU ") + TRADES[dice->roll(count_of(TRADES))] + "\n";
    if (id % 20 == 0) {
        g += "1 NOTE Remembered in the family for a long life in " + std::string(TOWNS[dice->roll(12)]) +
             ".\n";
        for (int k = 0; k < 5; k++)
            g += "2 CONT Letters, a diary and a photograph album of these years are kept by a cousin; "
                 "they tell of work, moves and weddings.\n";
    }
    return g;
}

// The GEDCOM text of a tree of `count` persons.
std::string fictional_tree(int count) {
    Dice dice;
    std::vector<Person> persons;
    std::vector<Family> families;
    std::vector<int> unmarried; // persons waiting for a spouse, oldest first
    auto add = [&](bool male, int surname, int born) {
        persons.push_back({male, dice.roll(20), surname, born});
        return int(persons.size());
    };
    // Founding couples, then generation after generation.
    for (int f = 0; f < 40 && int(persons.size()) + 2 <= count; f++) {
        unmarried.push_back(add(true, f % count_of(SURNAMES), 1700 + dice.roll(20)));
    }
    for (size_t next = 0; next < unmarried.size() && int(persons.size()) + 2 <= count; next++) {
        int one = unmarried[next];
        const Person& p = persons[size_t(one - 1)];
        int born = p.born;
        bool male = p.male;
        int spouse = add(!male, dice.roll(count_of(SURNAMES)), born - 3 + dice.roll(7));
        Family family;
        family.husband = male ? one : spouse;
        family.wife = male ? spouse : one;
        family.married = born + 20 + dice.roll(8);
        int surname = persons[size_t(family.husband - 1)].surname;
        int children = 2 + dice.roll(4);
        for (int c = 0; c < children && int(persons.size()) < count; c++) {
            int child = add(dice.roll(2) == 0, surname, family.married + 1 + 2 * c);
            family.children.push_back(child);
            unmarried.push_back(child);
        }
        families.push_back(family);
    }
    while (int(persons.size()) < count) add(dice.roll(2) == 0, dice.roll(count_of(SURNAMES)), 1900);

    std::string g = "0 HEAD\n1 SOUR BENCH\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
    g.reserve(size_t(count) * 200);
    for (size_t i = 0; i < persons.size(); i++) g += person_text(int(i + 1), persons[i], &dice);
    for (size_t i = 0; i < families.size(); i++) {
        const Family& f = families[i];
        g += "0 @F" + std::to_string(i + 1) + "@ FAM\n1 HUSB @I" + std::to_string(f.husband) +
             "@\n1 WIFE @I" + std::to_string(f.wife) + "@\n1 MARR\n2 DATE " + std::to_string(f.married) +
             "\n";
        for (int child : f.children) g += "1 CHIL @I" + std::to_string(child) + "@\n";
    }
    return g + "0 TRLR\n";
}

void write_text(const std::string& path, const std::string& text) {
    int handle = fs_create(path.c_str());
    if (handle < 0 || fs_write(handle, text.data(), text.size()) != long(text.size()))
        fail("cannot write " + path);
    fs_close(handle);
}

// ---------------------------------------------------------------------------
// The steps.

double import_tree(const std::string& path, const std::string& name, std::string* closing) {
    ImportOptions options;
    options.gedcom_path = path;
    options.name = name;
    options.max_persons = 0;
    GedcomReport report;
    std::string message;
    Clock::time_point start = Clock::now();
    std::clock_t cpu = std::clock();
    int result = gedcom_import(family_file, &options, &report, &message);
    double ms = ms_since(start);
    if (result != GEDCOM_DONE) fail("import failed: " + message + report.closing);
    // A busy disk makes the wall time of the syncs: the processor's time tells the work.
    *closing = "processor " + std::to_string(long(1000.0 * double(std::clock() - cpu) / CLOCKS_PER_SEC)) +
               " ms; " + report.closing;
    for (const std::string& note : report.notes)
        if (note.find("version") != std::string::npos) *closing += "; " + note;
    return ms;
}

void open_pair(const char* stem) {
    snprintf(family_file.data_file_name, sizeof family_file.data_file_name, "%s", stem);
    if (!data_file_open(family_file, family_file.data_file_name).is_ok())
        fail(std::string("cannot open ") + stem);
    family_file.pair_is_open = true;
}

// Fills the open pair with one-name cards up to the card limit.
void fill_to_limit() {
    family_file.filing_quietly = true;
    while (family_file.highest_number < family_file.card_limit) {
        DeskEntry* entry = nullptr;
        if (!card_load(family_file, 0, &entry).is_ok()) fail("no number for a new card");
        const char name[] = "Fillwell,Extra";
        if (!card_area_resize(entry, 0, int(sizeof name)).is_ok()) fail("no room for a name");
        memcpy(entry->card.bytes + CARD_HEAD_SIZE, name, sizeof name);
        card_set_names_length(&entry->card, int(sizeof name));
        int first_error = 0;
        if (insert_name_keys(family_file.key_index, name, card_number(&entry->card), &first_error) != 0)
            fail("index refused a name");
        family_file.desk[family_file.desk_count++] = entry;
        if (family_file.desk_count >= 90 || family_file.highest_number >= family_file.card_limit) {
            if (!file_cards(family_file).is_ok()) fail("filing failed");
            desk_clear(family_file);
        }
    }
}

long peak_kb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    long kb = 0;
    char text[256];
    while (f != nullptr && std::fgets(text, sizeof text, f) != nullptr)
        if (std::strncmp(text, "VmHWM:", 6) == 0) kb = std::atol(text + 6);
    if (f != nullptr) std::fclose(f);
    return kb;
}

// The generations of parents above card `number` (up to `depth`), by the first
// parent of each.
int generations_above(int number, int depth) {
    for (int g = 0; g < depth; g++) {
        DeskEntry* entry = card_get(family_file, number);
        KinLink link;
        if (entry == nullptr || card_parent_count(&entry->card) == 0 ||
            !parent_link_read(&entry->card, 0, &link))
            return g;
        number = link.number;
    }
    return depth;
}

// The first card from `from` on with four generations of ancestors (found
// before the timing starts).
int ancestral_card(int from) {
    for (int number = from; number <= family_file.highest_number; number++) {
        CardSummary summary;
        if (card_summary(family_file, number, &summary) == 1 && generations_above(number, 4) == 4) return number;
    }
    fail("no card with four generations of ancestors");
}

// One session on the pair `stem`, in this fresh process: the steps a user
// takes, each timed.
int session(const char* stem) {
    std::string message;
    if (Status started = gedcom_start(family_file); !started.is_ok()) fail(started.message());
    std::string label = std::string(stem) + ": ";
    Clock::time_point start = Clock::now();
    open_pair(stem);
    line((label + "open (index sound)").c_str(), ms_since(start),
         std::to_string(family_file.highest_number) + " records, version 1." + std::to_string(family_file.file_version_minor));

    // A person late in the tree: four generations of ancestors.
    int subject = ancestral_card(18000);
    DeskEntry* entry = card_get(family_file, subject);
    if (entry == nullptr) fail("no card " + std::to_string(subject));
    std::string name = card_name(&entry->card, 0);

    start = Clock::now();
    int32_t found = 0;
    if (key_find(family_file.key_index, 0, name.c_str(), &found) != 0) fail("name not found: " + name);
    char value[KEY_LENGTH + 1];
    int32_t card = 0;
    for (int i = 0; i < 20 && key_next(family_file.key_index, 0, value, &card) == 0; i++) {}
    line((label + "name search (and the next 20 names)").c_str(), ms_since(start), name);

    desk_clear(family_file);
    start = Clock::now();
    entry = card_get(family_file, subject);
    int family = 0;
    if (entry != nullptr) {
        CardSummary summary;
        for (int i = 0; i < card_spouse_count(&entry->card); i++) {
            SpouseLink link;
            if (spouse_link_read(&entry->card, i, &link) && card_summary(family_file, link.spouse, &summary) == 1)
                family++;
        }
        for (int i = 0; i < card_parent_count(&entry->card); i++) {
            KinLink link;
            if (parent_link_read(&entry->card, i, &link) && card_summary(family_file, link.number, &summary) == 1)
                family++;
        }
        for (int i = 0; i < card_child_count(&entry->card); i++) {
            KinLink link;
            if (child_link_read(&entry->card, i, &link) && card_summary(family_file, link.number, &summary) == 1) family++;
        }
    }
    line((label + "card with its family").c_str(), ms_since(start), std::to_string(family) + " relatives");

    CardSummary summary;
    if (card_summary(family_file, subject, &summary) != 1) fail("no summary");
    for (int kind : {CHART_PARENTS, CHART_CHILDREN}) {
        int from = kind == CHART_PARENTS ? subject : 1; // a founder: four generations below
        if (card_summary(family_file, from, &summary) != 1) fail("no summary");
        start = Clock::now();
        ChartTree tree;
        chart_tree_start(bench_session, tree, &summary);
        if (build_chart_tree(bench_session, tree, &tree.root, 4, kind, false) != 0) fail("chart failed");
        int nodes = chart_node_count(tree);
        double ms = ms_since(start);
        free_chart_tree(tree);
        line((label +
              (kind == CHART_PARENTS ? "4-generation ancestor chart" : "4-generation descendant chart"))
                 .c_str(),
             ms, std::to_string(nodes) + " persons");
    }
    close_data_file_pair(family_file);
    std::printf("%-52s %9ld KB\n", (label + "peak resident size of the session").c_str(), peak_kb());
    return 0;
}

void run_session(const char* self, const char* stem) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        execl(self, self, "--session", stem, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(std::string("the session on ") + stem + " failed");
}

// In this fresh process: the import of `path` as `stem`, whole or refused,
// timed, with the peak resident size it took.
int import_alone(const char* path, const char* stem) {
    std::string message;
    if (Status started = gedcom_start(family_file); !started.is_ok()) fail(started.message());
    ImportOptions options;
    options.gedcom_path = path;
    options.name = stem;
    options.max_persons = 0;
    GedcomReport report;
    Clock::time_point start = Clock::now();
    int result = gedcom_import(family_file, &options, &report, &message);
    double ms = ms_since(start);
    if (result == GEDCOM_ERROR) fail("import failed: " + message);
    std::string what = std::string("import ") + path + " alone";
    line(what.c_str(), ms, report.closing.substr(0, 60) + "; peak resident size " + std::to_string(peak_kb()) + " KB");
    return 0;
}

void run_import_alone(const char* self, const char* path, const char* stem) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        execl(self, self, "--import", path, stem, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(std::string("the import of ") + path + " failed");
}

// Marks the key file of `stem` as stamped apart, so the next opening rebuilds it.
void stale_index(const char* stem) {
    std::string key = std::string(stem) + ".KEY";
    int handle = fs_open(key.c_str(), FS_READ_WRITE);
    const uint8_t stale[4] = {0x7F, 0x7F, 0x7F, 0x7F};
    if (handle < 0 || fs_write_at(handle, stale, 4, 16) != 4) fail("no key file");
    fs_close(handle);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--tree") == 0) {
        write_text(argv[3], fictional_tree(std::atoi(argv[2])));
        return 0;
    }
    set_asker(&bench_asker);
    if (argc == 3 && std::strcmp(argv[1], "--session") == 0) { return session(argv[2]); }
    if (argc == 4 && std::strcmp(argv[1], "--import") == 0) { return import_alone(argv[2], argv[3]); }
    std::string self = argv[0][0] == '/' ? argv[0] : std::string(getcwd(nullptr, 0)) + "/" + argv[0];
    std::string message;
    if (Status started = gedcom_start(family_file); !started.is_ok()) fail(started.message());
    char dir[] = "/tmp/kinfolio-bench-large-XXXXXX";
    if (mkdtemp(dir) == nullptr || !fs_change_dir(dir)) fail("no temporary directory");

    Clock::time_point start = Clock::now();
    write_text("tree20000.ged", fictional_tree(20000));
    write_text("tree60000.ged", fictional_tree(60000));
    line("write the trees of 20,000 and 60,000 persons", ms_since(start));

    std::string closing;
    line("import 20,000 persons whole", import_tree("tree20000.ged", "T20000", &closing), closing);
    std::string text, warnings;
    start = Clock::now();
    if (gedcom_export(family_file, "T20000", "out20000.ged", 5, &text, &warnings, &message) != GEDCOM_DONE) fail(message);
    line("export 20,000 persons (GEDCOM 5.5.1)", ms_since(start));
    line("import 60,000 persons whole", import_tree("tree60000.ged", "FULL", &closing), closing);

    open_pair("FULL");
    int before = family_file.highest_number;
    start = Clock::now();
    fill_to_limit();
    close_data_file_pair(family_file);
    line("fill the 60,000 file up to 65,535 records", ms_since(start),
         std::to_string(before) + " records before, " + std::to_string(CARD_LIMIT_WIDE) + " after");

    start = Clock::now();
    {
        PairCheck check;
        Status named = check_pair_paths("FULL", &check.paths);
        if (!named.is_ok()) fail(named.message());
        family_file.key_index.db_errors_quiet = true;
        check_pair(family_file, &check);
        double ms = ms_since(start);
        line("check of the full file (as kinfolio --check)", ms,
             check.report.problems.empty() && check.report.stopped.empty()
                 ? "sound"
                 : "PROBLEMS: " +
                       (check.report.problems.empty() ? check.report.stopped : check.report.problems[0]));
    }

    for (int run = 0; run < 3; run++) {
        start = Clock::now();
        open_pair("FULL");
        double ms = ms_since(start);
        close_data_file_pair(family_file);
        if (run == 2) line("open the full file, index sound (third run)", ms);
    }
    stale_index("FULL");
    start = Clock::now();
    open_pair("FULL");
    line("open the full file, index rebuilt", ms_since(start));
    close_data_file_pair(family_file);

    // Each in a fresh process, for its own peak: the 60,000 whole, and a
    // file of 200,000, which no card file holds, refused.
    start = Clock::now();
    write_text("tree200000.ged", fictional_tree(200000));
    line("write the tree of 200,000 persons", ms_since(start));
    run_import_alone(self.c_str(), "tree60000.ged", "ALONE");
    run_import_alone(self.c_str(), "tree200000.ged", "HUGE");

    run_session(self.c_str(), "T20000");
    run_session(self.c_str(), "FULL");

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident size of the import run %ld KB\n(files left in %s)\n", usage.ru_maxrss, dir);
    return 0;
}
