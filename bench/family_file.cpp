// The life of a full family file, timed step by step: create a file of 2040
// records (cards with three names each, every third card with an expansion
// record), rebuild its index, read every card through the cache, change and
// file 100 cards, close the pair, check it as the check command does. Prints
// the time of each step, the memory budget in use after it, and the peak
// resident size of the process.
//
// Runs on the virtual console in a fresh temporary directory:
//     build/bench_family_file

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "check/check.h"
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

using Clock = std::chrono::steady_clock;

constexpr int DESK_BATCH = 90;     // new cards filed and put away together
constexpr int CHANGED_CARDS = 100; // cards changed and filed in one go
constexpr int LONG_COMMENT = 400;  // enough to need one expansion record

[[noreturn]] void no_key_left() {
    std::fprintf(stderr, "bench: the program asked for a key nobody pressed\n%s\n", vconsole_dump().c_str());
    std::exit(2);
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench: %s\n%s\n", what, vconsole_dump().c_str());
    std::exit(1);
}

size_t budget_total = 0;

void report(const char* step, Clock::time_point start, const char* detail) {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    size_t used = budget_total - mem_available();
    std::printf("%-34s %10.2f ms   budget in use %8zu bytes   %s\n", step, ms, used, detail);
}

// Puts names and, when asked, a long comment on a new card.
bool fill_card(DeskEntry* entry, int number, bool long_comment) {
    char block[3 * 32];
    int length = std::snprintf(block, sizeof block, "FAMILY%04d,ANNA%c", number % 500, '\0');
    length += std::snprintf(block + length, sizeof block - size_t(length), "GIVEN%04d,BERT%c", number, '\0');
    length += std::snprintf(block + length, sizeof block - size_t(length), "OTHER%04d,CARL", number) + 1;
    if (!card_area_resize(entry, 0, length).is_ok()) return false;
    std::memcpy(entry->card.bytes + CARD_HEAD_SIZE, block, size_t(length));
    card_set_names_length(&entry->card, length);
    if (long_comment) {
        int at = comments_offset(&entry->card);
        if (!card_area_resize(entry, at, LONG_COMMENT).is_ok()) return false;
        std::memset(entry->card.bytes + CARD_HEAD_SIZE + at, 'c', LONG_COMMENT);
    }
    for (int i = 0; i < card_name_count(&entry->card); i++)
        add_name_keys(bench_session().family.key_index, card_name(&entry->card, i), number);
    return true;
}

void file_and_clear_desk() {
    bench_session().family.filing_quietly = true;
    if (!file_cards(bench_session().family).is_ok()) fail("filing failed");
    bench_session().family.filing_quietly = false;
    desk_clear(bench_session().family);
}

} // namespace

int main() {
    std::string why;
    if (!console_open(CONSOLE_VIRTUAL, &why)) fail("no virtual console");
    vconsole_set_exhausted_hook(no_key_left);
    budget_total = mem_available();
    screen_init();
    if (!desk_tables_alloc(bench_session().family)) fail("no memory for the desk");
    event_table_default(&bench_session().family.event_table);
    compute_event_layout(bench_session().family);

    char dir[] = "/tmp/kinfolio-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr || !fs_change_dir(dir)) fail("no temporary directory");
    // Keys for the "File is Empty" notice and the warnings near the card limit.
    vconsole_push_keys(std::vector<int>(200, KEY_ENTER));

    // 1. A full file.
    Clock::time_point start = Clock::now();
    if (!data_file_create(bench_session().family, "BENCH").is_ok()) fail("create failed");
    bench_session().family.pair_is_open = true;
    std::vector<bool> is_card(CARD_LIMIT + 1, false);
    int cards = 0;
    while (bench_session().family.highest_number < CARD_LIMIT) {
        bool long_comment = cards % 3 == 0 && bench_session().family.highest_number + 2 <= CARD_LIMIT;
        DeskEntry* entry = nullptr;
        if (!card_load(bench_session().family, 0, &entry).is_ok()) fail("no number for a new card");
        int number = card_number(&entry->card);
        if (!fill_card(entry, number, long_comment)) fail("card could not be filled");
        is_card[size_t(number)] = true;
        bench_session().family.desk[bench_session().family.desk_count++] = entry;
        cards++;
        if (bench_session().family.desk_count == DESK_BATCH) file_and_clear_desk();
    }
    file_and_clear_desk();
    close_data_file_pair(bench_session().family);
    char detail[96];
    std::snprintf(detail, sizeof detail, "%d cards, %d records", cards, bench_session().family.highest_number);
    report("create full file", start, detail);

    // 2. The index rebuilt from the cards.
    snprintf(bench_session().family.data_file_name, sizeof bench_session().family.data_file_name, "BENCH");
    if (!data_file_open(bench_session().family, bench_session().family.data_file_name).is_ok())
        fail("open failed");
    bench_session().family.pair_is_open = true;
    desk_clear(bench_session().family);
    start = Clock::now();
    index_rebuild(bench_session().family, bench_session().family.update_stamp);
    report("rebuild index", start, "3 names a card, 2 keys a name");

    // 3. Every card read through the cache.
    desk_clear(bench_session().family);
    start = Clock::now();
    int read = 0;
    for (int n = 1; n <= bench_session().family.highest_number; n++) {
        if (!is_card[size_t(n)]) continue;
        if (card_get(bench_session().family, n) == nullptr) fail("card_get failed");
        read++;
    }
    std::snprintf(detail, sizeof detail, "%d cards", read);
    report("read every card (card_get)", start, detail);

    // 4. A hundred cards changed and filed.
    start = Clock::now();
    int changed = 0;
    for (int n = 1; n <= bench_session().family.highest_number && changed < CHANGED_CARDS; n += 7) {
        if (!is_card[size_t(n)]) continue;
        DeskEntry* entry = desk_take(bench_session().family, n);
        if (entry == nullptr) fail("desk_take failed");
        card_set_text(&entry->card, CARD_OCCUPATION, "Bench tester");
        card_mark_changed(entry);
        changed++;
    }
    bench_session().family.filing_quietly = true;
    if (!file_cards(bench_session().family).is_ok()) fail("filing the changes failed");
    bench_session().family.filing_quietly = false;
    std::snprintf(detail, sizeof detail, "%d cards", changed);
    report("change and file 100 cards", start, detail);

    // 5. Closing the pair.
    start = Clock::now();
    close_data_file_pair(bench_session().family);
    report("close pair", start, "");

    // 6. The whole pair checked as `kinfolio --check` checks it.
    start = Clock::now();
    PairCheck check;
    if (!check_pair_paths("BENCH", &check.paths).is_ok()) fail("the pair cannot be named");
    bench_session().family.key_index.db_errors_quiet = true;
    check_pair(bench_session().family, &check);
    bench_session().family.key_index.db_errors_quiet = false;
    if (!check.report.stopped.empty() || !check.report.problems.empty())
        fail("the full pair does not check sound");
    std::snprintf(detail, sizeof detail, "%d index entries", check.index_entries);
    report("check the pair (--check)", start, detail);

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident size %ld KiB\n", usage.ru_maxrss);

    std::string crd = std::string(dir) + "/BENCH.CRD";
    std::string key = std::string(dir) + "/BENCH.KEY";
    FsStat st;
    if (fs_stat(crd.c_str(), &st)) std::printf("card file %lld bytes\n", (long long)st.size);
    if (fs_stat(key.c_str(), &st)) std::printf("key file  %lld bytes\n", (long long)st.size);
    fs_remove(crd.c_str());
    fs_remove(key.c_str());
    fs_change_dir("/");
    rmdir(dir);
    console_close();
    return 0;
}
