// The name index of a full family file: 2040 cards of three names each, every
// name under both keys (12,240 entries), or with --cards N --names K a file of
// N cards of K names (--cards 65535 --names 1: a full 1.2 file, 131,070
// entries). Builds the key file from nothing and
// walks both keys from end to end, and, side by side, SQLite inserting the
// same entries into an indexed table in one transaction and scanning it. At
// the end the mean times of both and their ratio are printed.
//
//   bench_key_index [--cards N] [--names K] [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "storage/storage.h"
#include "form/form.h"

using namespace kinfolio;

// The session the benchmark works in, as the program would. Made on first use, so
// that it goes before the machine's own state when the process ends.
static Session& bench_session() {
    static Session session;
    return session;
}

namespace {

int CARDS = 2040;
int NAMES_PER_CARD = 3;

char scratch[] = "/tmp/kinfolio-bench-key-XXXXXX";

// One name of one card, and its key 1 text.
struct IndexEntry {
    std::string name;
    std::string first;
    int card;
};

std::vector<IndexEntry> entries;

// Wall time of every run of each measured part, in milliseconds.
std::map<std::string, std::vector<double>> timings;

void record(const char* what, std::chrono::steady_clock::time_point since) {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
    timings[what].push_back(ms);
}

// Names as a family file holds them: many shared surnames and given names,
// some cards carrying the same name.
void make_entries() {
    const char* const surnames[] = {
        "Smith",    "Johnson", "Williams",     "Brown",     "Jones",    "Miller",
        "Davis",    "Garcia",  "Rodriguez",    "Wilson",    "Martinez", "Anderson",
        "Taylor",   "Thomas",  "Hernandez",    "Moore",     "Martin",   "Jackson",
        "Thompson", "White",   "Lopez",        "Lee",       "Gonzalez", "Harris",
        "Clark",    "Lewis",   "Robinson",     "Walker",    "Perez",    "Hall",
        "Young",    "Allen",   "Van der Berg", "MacDonald", "O'Neil",   "Abernathy-Montgomery"};
    const char* const given[] = {"John",   "Mary",   "William",  "Elizabeth", "James",  "Sarah", "George",
                                 "Anna",   "Thomas", "Margaret", "Charles",   "Martha", "Henry", "Catherine",
                                 "Joseph", "Ellen",  "Samuel",   "Susan",     "Robert", "Jane"};
    const int s = sizeof surnames / sizeof surnames[0];
    const int g = sizeof given / sizeof given[0];
    for (int card = 1; card <= CARDS; card++) {
        for (int j = 0; j < NAMES_PER_CARD; j++) {
            std::string name = surnames[(card * 7 + j * 11) % s];
            name += ",";
            name += given[(card * 13 + j * 5) % g];
            name += " ";
            if ((card + j) % 3 != 0) name += given[(card * 3 + j) % g];
            if (name.size() > size_t(NAME_LIMIT)) name.resize(size_t(NAME_LIMIT)); // as a card holds it
            char first[GIVEN_FIRST_MAX + 1];
            given_first(name.c_str(), first);
            entries.push_back({name, first, card});
        }
    }
}

// A fresh key file with every entry.
void build_key_file() {
    (void)db_initialize(bench_session().family.key_index, "x", 1);
    for (const IndexEntry& e : entries) {
        (void)key_insert(bench_session().family.key_index, NAME_KEY, e.name.c_str(), e.card);
        (void)key_insert(bench_session().family.key_index, FIRST_NAME_KEY, e.first.c_str(), e.card);
    }
}

size_t index_walk_count() {
    char value[KEY_LENGTH + 1];
    int32_t card = 0;
    size_t count = 0;
    for (int key = 0; key < 2; key++) {
        (void)key_find(bench_session().family.key_index, key, nullptr, nullptr);
        while (key_next(bench_session().family.key_index, key, value, &card) == 0) count++;
    }
    return count;
}

long walk_key(int key) {
    char value[KEY_LENGTH + 1];
    int32_t card = 0;
    long sum = 0;
    (void)key_find(bench_session().family.key_index, key, nullptr, nullptr);
    while (key_next(bench_session().family.key_index, key, value, &card) == 0) sum += card + value[0];
    return sum;
}

void BM_KeyFileBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        build_key_file();
        db_close(bench_session().family.key_index, 1); // everything on the disk
        record("key file build", start);
    }
    state.SetItemsProcessed(state.iterations() * entries.size() * 2);
}
BENCHMARK(BM_KeyFileBuild)->Unit(benchmark::kMillisecond);

void BM_KeyFileWalk(benchmark::State& state) {
    build_key_file();
    db_close(bench_session().family.key_index, 1);
    uint32_t stamp = 0;
    (void)db_open(bench_session().family.key_index, "x", &stamp);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        long sum = walk_key(NAME_KEY) + walk_key(FIRST_NAME_KEY);
        benchmark::DoNotOptimize(sum);
        record("key file walk", start);
    }
    db_close(bench_session().family.key_index, 1);
    state.SetItemsProcessed(state.iterations() * entries.size() * 2);
}
BENCHMARK(BM_KeyFileWalk)->Unit(benchmark::kMillisecond);

// Opening checks the whole tree before anything trusts it.
void BM_KeyFileOpen(benchmark::State& state) {
    build_key_file();
    db_close(bench_session().family.key_index, 1);
    for (auto _ : state) {
        uint32_t stamp = 0;
        if (db_open(bench_session().family.key_index, "x", &stamp) != 0) state.SkipWithError("open failed");
        db_close(bench_session().family.key_index, 1);
    }
}
BENCHMARK(BM_KeyFileOpen)->Unit(benchmark::kMillisecond);

sqlite3* open_sqlite() {
    std::string path = std::string(scratch) + "/bench.sqlite";
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) abort();
    sqlite3_exec(db,
                 "CREATE TABLE names (key INTEGER, value TEXT COLLATE NOCASE, card INTEGER);"
                 "CREATE INDEX names_order ON names (key, value, card);",
                 nullptr, nullptr, nullptr);
    return db;
}

void fill_sqlite(sqlite3* db) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO names VALUES (?, ?, ?)", -1, &insert, nullptr);
    for (const IndexEntry& e : entries) {
        for (int key = 0; key < 2; key++) {
            const std::string& value = key == 0 ? e.name : e.first;
            sqlite3_bind_int(insert, 1, key);
            sqlite3_bind_text(insert, 2, value.c_str(),
                              static_cast<int>(value.size() < 30 ? value.size() : 30), SQLITE_STATIC);
            sqlite3_bind_int(insert, 3, e.card);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_SqliteBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        sqlite3* db = open_sqlite();
        fill_sqlite(db);
        sqlite3_close(db);
        record("sqlite build", start);
    }
    state.SetItemsProcessed(state.iterations() * entries.size() * 2);
}
BENCHMARK(BM_SqliteBuild)->Unit(benchmark::kMillisecond);

void BM_SqliteScan(benchmark::State& state) {
    sqlite3* db = open_sqlite();
    fill_sqlite(db);
    sqlite3_stmt* scan = nullptr;
    sqlite3_prepare_v2(db, "SELECT value, card FROM names WHERE key = ? ORDER BY value, card", -1, &scan,
                       nullptr);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        long sum = 0;
        for (int key = 0; key < 2; key++) {
            sqlite3_bind_int(scan, 1, key);
            while (sqlite3_step(scan) == SQLITE_ROW)
                sum += sqlite3_column_int(scan, 1) + sqlite3_column_text(scan, 0)[0];
            sqlite3_reset(scan);
        }
        benchmark::DoNotOptimize(sum);
        record("sqlite scan", start);
    }
    sqlite3_finalize(scan);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * entries.size() * 2);
}
BENCHMARK(BM_SqliteScan)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// A full family file: 2040 cards, each holding three of the names above.

constexpr char FAMILY[] = "FAMILY";

[[noreturn]] void bench_fail(const char* what) {
    fprintf(stderr, "bench: %s\n%s\n", what, vconsole_dump().c_str());
    exit(1);
}

// Creates the pair FAMILY in the scratch directory with every card, closed.
// Its key file is left empty: the benchmarks rebuild it.
void make_family_file() {
    static bool made = false;
    if (made) return;
    made = true;
    FamilyFile& ff = bench_session().family;
    snprintf(ff.data_directory, sizeof ff.data_directory, "%s/", scratch);
    snprintf(ff.index_directory, sizeof ff.index_directory, "%s/", scratch);
    if (!desk_tables_alloc(bench_session().family)) bench_fail("no memory for the desk");
    event_table_default(&bench_session().family.event_table);
    compute_event_layout(bench_session().family);
    // Keys for the "File is Empty" notice and the warnings near the card limit.
    vconsole_push_keys(std::vector<int>(200, KEY_ENTER));
    int version = CARDS > CARD_LIMIT ? FILE_VERSION_WIDE_MINOR : FILE_VERSION_MINOR;
    if (!data_file_create(bench_session().family, FAMILY, version).is_ok()) bench_fail("create failed");
    bench_session().family.pair_is_open = true;
    bench_session().family.filing_quietly = true;
    for (int card = 1; card <= CARDS; card++) {
        DeskEntry* entry = nullptr;
        if (!card_load(bench_session().family, 0, &entry).is_ok() || card_number(&entry->card) != card)
            bench_fail("no number for a new card");
        std::string block;
        for (int j = 0; j < NAMES_PER_CARD; j++)
            block += entries[size_t((card - 1) * NAMES_PER_CARD + j)].name + '\0';
        if (!card_area_resize(entry, 0, int(block.size())).is_ok()) bench_fail("names do not fit");
        memcpy(entry->card.bytes + CARD_HEAD_SIZE, block.data(), block.size());
        card_set_names_length(&entry->card, int(block.size()));
        bench_session().family.desk[bench_session().family.desk_count++] = entry;
        if (bench_session().family.desk_count == 90 || card == CARDS) {
            if (!file_cards(bench_session().family).is_ok()) bench_fail("filing failed");
            desk_clear(bench_session().family);
        }
    }
    close_data_file_pair(bench_session().family);
    bench_session().family.filing_quietly = false;
}

// Opens FAMILY; the time is recorded under `what` when it is given.
void open_family(const char* what) {
    snprintf(bench_session().family.data_file_name, sizeof bench_session().family.data_file_name, "%s", FAMILY);
    auto start = std::chrono::steady_clock::now();
    if (!data_file_open(bench_session().family, bench_session().family.data_file_name).is_ok())
        bench_fail("open failed");
    if (what != nullptr) record(what, start);
    bench_session().family.pair_is_open = true;
}

// The program's own rebuild of the whole index of the open FAMILY, made
// durable: the key file written, synced and stamped (SQLite's build syncs at
// its commit as well).
void BM_IndexRebuild(benchmark::State& state) {
    make_family_file();
    open_family(nullptr);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        index_rebuild(bench_session().family, bench_session().family.update_stamp);
        if (db_checkpoint(bench_session().family.key_index, bench_session().family.update_stamp) != DB_OK)
            state.SkipWithError("checkpoint failed");
        record("index rebuild", start);
    }
    if (index_walk_count() != entries.size() * 2) state.SkipWithError("the index lacks entries");
    close_data_file_pair(bench_session().family);
}
BENCHMARK(BM_IndexRebuild)->Unit(benchmark::kMillisecond);

// Opening FAMILY when its key file is stamped apart: the index is rebuilt on
// the way, as after a crash.
void BM_OpenWithRebuild(benchmark::State& state) {
    make_family_file();
    std::string key = std::string(scratch) + "/FAMILY.KEY";
    for (auto _ : state) {
        state.PauseTiming();
        int handle = guarded_open(key.c_str());
        const uint8_t stale[4] = {0x7F, 0x7F, 0x7F, 0x7F};
        if (handle < 0 || guarded_write_at(handle, stale, 4, 16) != 4) state.SkipWithError("no key file");
        guarded_close(handle);
        state.ResumeTiming();
        open_family("open, index rebuilt");
        state.PauseTiming();
        close_data_file_pair(bench_session().family);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWithRebuild)->Unit(benchmark::kMillisecond);

// Opening FAMILY with a sound index: the tree and every entry's card checked.
void BM_OpenTrusted(benchmark::State& state) {
    make_family_file();
    open_family(nullptr);
    // The index filled whatever ran before (the pair is made with an empty one).
    index_rebuild(bench_session().family, bench_session().family.update_stamp);
    close_data_file_pair(bench_session().family); // the rebuilt index stamped as agreeing
    for (auto _ : state) {
        open_family("open, index trusted");
        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        if (index_check_entries(bench_session().family) != DB_OK) state.SkipWithError("the index lies");
        record("index entry check", start);
        close_data_file_pair(bench_session().family);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTrusted)->Unit(benchmark::kMillisecond);

// The median of the runs of a part (0 when it did not run): a busy machine
// makes some runs slow, and the median is not moved by them.
double median(const char* what) {
    std::vector<double> runs = timings[what];
    if (runs.empty()) return 0;
    std::sort(runs.begin(), runs.end());
    size_t n = runs.size();
    return n % 2 == 1 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
}

void print_comparison(const char* ours, const char* theirs) {
    double a = median(ours), b = median(theirs);
    if (a <= 0 || b <= 0) return;
    printf("%-16s %9.3f ms   %-14s %9.3f ms   ratio %.2f\n", ours, a, theirs, b, a / b);
}

void print_time(const char* what) {
    double a = median(what);
    if (a > 0) printf("%-34s %9.3f ms\n", what, a);
}

} // namespace

// Takes --cards N and --names K out of the command line.
void take_size_options(int* argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < *argc; i++) {
        bool cards = std::strcmp(argv[i], "--cards") == 0, names = std::strcmp(argv[i], "--names") == 0;
        if ((cards || names) && i + 1 < *argc) {
            int value = std::atoi(argv[++i]);
            if (cards && value >= 1 && value <= CARD_LIMIT_WIDE) CARDS = value;
            if (names && value >= 1 && value <= 10) NAMES_PER_CARD = value;
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
}

int main(int argc, char** argv) {
    take_size_options(&argc, argv);
    if (mkdtemp(scratch) == nullptr || !console_open(CONSOLE_VIRTUAL, nullptr)) return 1;
    screen_init();
    snprintf(bench_session().family.index_directory, sizeof bench_session().family.index_directory, "%s/", scratch);
    snprintf(bench_session().family.data_file_name, sizeof bench_session().family.data_file_name, "%s", "BENCH");
    // The pool a family file of this many cards is given.
    bench_session().family.key_index.page_grow_wanted =
        CARDS > CARD_LIMIT ? MAX_PAGES_GROWN * ((CARDS + CARD_LIMIT - 1) / CARD_LIMIT) : 0;
    std::string dict_path = std::string(scratch) + "/dict.bin";
    int handle = guarded_create(dict_path.c_str(), FILE_READ_WRITE);
    if (handle < 0 || dict_write(handle) != 0 || guarded_seek(handle, 0, 0) != 0 ||
        dict_read(bench_session().family.key_index, handle, bench_session().family.data_file_name,
                  bench_session().family.index_directory, nullptr) != 0)
        return 1;
    guarded_close(handle);
    make_entries();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printf(
        "\n%zu entries (%d cards x %d names x 2 keys), pool of %d pages growing to %d while memory allows\n",
        entries.size() * 2, CARDS, NAMES_PER_CARD, bench_session().family.key_index.page_count,
        bench_session().family.key_index.page_grow_limit);
    print_comparison("key file build", "sqlite build");
    print_comparison("key file walk", "sqlite scan");
    print_comparison("index rebuild", "sqlite build");
    print_time("open, index rebuilt");
    print_time("open, index trusted");
    print_time("index entry check");
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}
