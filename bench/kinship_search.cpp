// The searches of the kinship layer on a full family file, timed: a file of
// 2040 records (the most a version 1.1 card file holds) with two names a card
// drawn from 400 surnames, a birth and a death with their places, and every
// fourth card with a long comment (an expansion record); then the surname
// search by sound, the place search, the year-range search and the search for
// possible duplicates, each run several times (the best run is printed).
//
//     build/bench_kinship_search

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "files/files.h"
#include "kinship/kinship.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "storage/storage.h"

using namespace kinfolio;

// The session the benchmark works in, as the program would. Made on first use, so
// that it goes before the machine's own state when the process ends.
static Session& bench_session() {
    static Session session;
    return session;
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr int RUNS = 5;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench: %s\n%s\n", what, vconsole_dump().c_str());
    std::exit(1);
}

[[noreturn]] void no_key_left() {
    fail("the program asked for a key nobody pressed");
}

const char* const STEMS[] = {"SMITH",     "SCHMIDT", "MEYER",  "MAIER",   "BERG",    "LUND",   "KOWALSKI",
                             "NOWAK",     "JONES",   "MILLER", "MUELLER", "FISCHER", "PETERS", "JACKSON",
                             "MOSKOWITZ", "LEVIN",   "OKAFOR", "HOLLEN",  "MARWOOD", "FENWICK"};
const char* const PLACES[] = {"Millbrook", "Harlow Bay",   "Ferndale",          "Greyford",
                              "Eastwick",  "Cold Harbour", "St Ida, Millbrook", "Upper Ferndale"};

std::string surname(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%c%c", STEMS[i % 20], 'A' + (i / 20) % 20, 'A' + (i / 400) % 26);
    return text;
}

bool fill_card(DeskEntry* entry, int number) {
    std::string names = surname(number % 400) + ",ANNA " + std::to_string(number);
    names += '\0';
    names += surname((number * 7) % 400) + ",ANNIE";
    names += '\0';
    if (!card_area_resize(entry, 0, int(names.size())).is_ok()) return false;
    std::memcpy(entry->card.bytes + CARD_HEAD_SIZE, names.data(), names.size());
    card_set_names_length(&entry->card, int(names.size()));
    card_set_sex(&entry->card, number % 2 ? SEX_MALE : SEX_FEMALE);
    card_set_birth_date(&entry->card, uint32_t(1700 + number % 300) << 20);
    card_set_death_date(&entry->card, uint32_t(1760 + number % 300) << 20);
    card_set_text(&entry->card, CARD_BIRTH_PLACE, PLACES[number % 8]);
    card_set_text(&entry->card, CARD_DEATH_PLACE, PLACES[(number / 8) % 8]);
    if (number % 4 == 0) {
        int at = comments_offset(&entry->card);
        if (!card_area_resize(entry, at, 400).is_ok()) return false;
        std::memset(entry->card.bytes + CARD_HEAD_SIZE + at, 'c', 400);
    }
    for (int i = 0; i < card_name_count(&entry->card); i++)
        add_name_keys(bench_session().family.key_index, card_name(&entry->card, i), number);
    return true;
}

template <typename Run>
void time_best(const char* what, Run run) {
    double best = 1e9;
    size_t found = 0;
    for (int i = 0; i < RUNS; i++) {
        Clock::time_point start = Clock::now();
        found = run();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("%-40s %9.2f ms   %zu found\n", what, best, found);
}

} // namespace

int main(int argc, char** argv) {
    // --wide: a version 1.2 file filled to its 65,535 records instead of a 1.1 file's 2,040.
    bool wide = argc > 1 && std::string(argv[1]) == "--wide";
    std::string why;
    if (!console_open(CONSOLE_VIRTUAL, &why)) fail("no virtual console");
    vconsole_set_exhausted_hook(no_key_left);
    screen_init();
    if (!desk_tables_alloc(bench_session().family)) fail("no memory for the desk");
    event_table_default(&bench_session().family.event_table);
    compute_event_layout(bench_session().family);
    char dir[] = "/tmp/kinfolio-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr || !fs_change_dir(dir)) fail("no temporary directory");
    vconsole_push_keys(std::vector<int>(200, KEY_ENTER));

    if (!data_file_create(bench_session().family, "BENCH",
                          wide ? FILE_VERSION_WIDE_MINOR : FILE_VERSION_MINOR)
             .is_ok())
        fail("create failed");
    bench_session().family.pair_is_open = true;
    int cards = 0;
    while (bench_session().family.highest_number < bench_session().family.card_limit - 1) {
        DeskEntry* entry = nullptr;
        if (!card_load(bench_session().family, 0, &entry).is_ok()) fail("no number for a new card");
        if (!fill_card(entry, card_number(&entry->card))) fail("card could not be filled");
        bench_session().family.desk[bench_session().family.desk_count++] = entry;
        cards++;
        if (bench_session().family.desk_count == 90) {
            bench_session().family.filing_quietly = true;
            if (!file_cards(bench_session().family).is_ok()) fail("filing failed");
            desk_clear(bench_session().family);
        }
    }
    bench_session().family.filing_quietly = true;
    if (!file_cards(bench_session().family).is_ok()) fail("filing failed");
    desk_clear(bench_session().family);
    std::printf("%d cards in %d records, 2 names each\n", cards, bench_session().family.highest_number);

    time_best("surname by sound (\"Smyth\")", [] {
        int status = 0;
        return cards_sounding_like(bench_session().family, "Smyth", &status).size();
    });
    time_best("place (\"millbrook\", every event)", [] {
        int failed = 0;
        return find_cards_by_events(bench_session().family, {"millbrook", 0, 0, -1}, nullptr, &failed).size();
    });
    time_best("years 1850-1860, every event", [] {
        int failed = 0;
        return find_cards_by_events(bench_session().family, {"", 1850, 1860, -1}, nullptr, &failed).size();
    });
    time_best("possible duplicates (every card)",
              [] { return find_duplicates(duplicate_facts_of_file(bench_session().family)).size(); });
    close_data_file_pair(bench_session().family);
    // A file of 65,535 cards with a surname of its own on every card codes
    // each surname once: the coding alone, as the worst case of the walk.
    time_best("65535 distinct surnames coded", [] {
        size_t alike = 0;
        std::vector<std::string> wanted = dm_soundex("Smyth");
        for (int i = 0; i < 65535; i++) {
            std::string name = surname(i % 400) + std::to_string(i);
            if (dm_may_sound_alike(wanted, name.c_str()) && dm_sounds_alike(wanted, dm_soundex(name.c_str())))
                alike++;
        }
        return alike;
    });

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident size %ld KiB\n", usage.ru_maxrss);
    for (const char* ext : {".CRD", ".KEY"}) fs_remove((std::string(dir) + "/BENCH" + ext).c_str());
    fs_change_dir("/");
    rmdir(dir);
    console_close();
    return 0;
}
