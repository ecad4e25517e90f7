// Printing a large chart into a text file: a descendant chart of 1,030 persons
// (a family in which everyone has three children, seven generations deep)
// goes through the print channel into a file, with the terminal console open
// on a pseudo-terminal (TERM=xterm-256color, 80 x 25) as when the program runs,
// so that the keyboard look between printed bytes costs what it costs in use.
// Prints the best and the median time of several runs, the size of the file
// and the peak resident size of the process; the time the file then takes to
// reach the disk (a sync, which depends on the disk) on a line of its own.
//
// Runs in a fresh temporary directory:
//     build/bench_print_chart

#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cards/cards.h"
#include "charts/charts.h"
#include "files/files.h"
#include "form/form.h"
#include "links/links.h"
#include "platform/platform.h"
#include "print/print.h"
#include "screen/screen.h"
#include "shell/shell.h"

using namespace kinfolio;

// The session the benchmark works in, as the program would. Made on first use, so
// that it goes before the machine's own state when the process ends.
static Session& bench_session() {
    static Session session;
    return session;
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int PERSONS = 1030;
constexpr int CHILDREN_EACH = 3;
constexpr int GENERATIONS = 7;
constexpr int RUNS = 7;

std::atomic<bool> draining{true};

void drain(int master) {
    char buffer[4096];
    while (draining.load()) {
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;
    }
}

int report_fd = 2;

[[noreturn]] void fail(const char* what) {
    dprintf(report_fd, "bench_print_chart: %s\n", what);
    std::exit(1);
}

// A new card with one name and the years of birth and death, its name indexed.
DeskEntry* make_person(int i) {
    DeskEntry* entry = nullptr;
    if (!card_load(bench_session().family, 0, &entry).is_ok()) fail("no new card");
    char name[40];
    int length = std::snprintf(name, sizeof name, "Family%03d,Given%04d", i % 97, i) + 1;
    if (!card_area_resize(entry, 0, length).is_ok()) fail("no room for the name");
    std::memcpy(entry->card.bytes + CARD_HEAD_SIZE, name, size_t(length));
    card_set_names_length(&entry->card, length);
    int born = 1700 + 25 * (i == 0 ? 0 : 1 + int(std::log2(double(2 * i + 1)) / std::log2(3.0)));
    card_set_birth_date(&entry->card, date_make(born, 1 + i % 12, 1 + i % 28, DATE_EXACT, false));
    if (i % 3 != 0) card_set_death_date(&entry->card, date_make(born + 60, 0, 0, DATE_EXACT, false));
    if (add_card_name_keys(bench_session().family.key_index, &entry->card, card_number(&entry->card)) != 0)
        fail("the index is full");
    bench_session().family.desk[bench_session().family.desk_count++] = entry;
    return entry;
}

void link_parent(DeskEntry* parent, DeskEntry* child) {
    KinLink to_parent = {card_number(&parent->card), 0};
    KinLink to_child = {card_number(&child->card), 0};
    int i = card_parent_count(&child->card);
    if (!card_area_resize(child, parent_link_offset(&child->card, i), KIN_LINK_SIZE).is_ok()) fail("no room");
    card_set_parent_count(&child->card, i + 1);
    if (parent_link_write(&child->card, i, &to_parent) != 1) fail("parent link not written");
    int j = card_child_count(&parent->card);
    if (!card_area_resize(parent, child_link_offset(&parent->card, j), KIN_LINK_SIZE).is_ok()) fail("no room");
    card_set_child_count(&parent->card, j + 1);
    if (child_link_write(&parent->card, j, &to_child) != 1) fail("child link not written");
}

// Files the desk's cards and empties it (the desk holds only so many).
void file_desk() {
    bench_session().family.filing_quietly = true;
    if (!file_cards(bench_session().family).is_ok()) fail("the cards could not be filed");
    desk_clear(bench_session().family);
}

// The family, filed; the desk is empty afterwards. Returns the first card's number.
int make_family() {
    vconsole_push_keys({KEY_ENTER}); // the new file's "File is Empty" notice
    if (!data_file_create(bench_session().family, "BENCH").is_ok()) fail("cannot create the family file");
    bench_session().family.pair_is_open = true;
    std::vector<int> numbers;
    for (int i = 0; i < PERSONS; i++) {
        if (bench_session().family.desk_count >= DESK_LIMIT - 10) file_desk();
        DeskEntry* child = make_person(i);
        numbers.push_back(card_number(&child->card));
        if (i == 0) continue;
        DeskEntry* parent = desk_take(bench_session().family, numbers[size_t((i - 1) / CHILDREN_EACH)]);
        if (parent == nullptr) fail("the parent's card cannot be had");
        if (parent->status != CARD_NEW) parent->status = CARD_CHANGED;
        link_parent(parent, child);
    }
    file_desk();
    return numbers[0];
}

// The times of one print of the chart into chart.txt, in milliseconds.
struct PrintTimes {
    double printing; // the file opened and every byte printed, the last page filled
    double closing;  // the file written out, synced to the disk and closed
};

// One print of the chart into chart.txt.
PrintTimes print_once(const CardSummary* subject) {
    Clock::time_point start = Clock::now();
    FsStream* stream = guarded_stream_open("chart.txt", "w");
    if (stream == nullptr) fail("cannot open chart.txt");
    PrintTarget target{false, stream, nullptr};
    print_channel.translation = nullptr;
    print_channel.print_width = uint8_t(3 * GENERATIONS + 57);
    chart_list_clear(bench_session(), &bench_session().chart.continuation_list);
    chart_list_clear(bench_session(), &bench_session().chart.printed_list);
    std::snprintf(bench_session().chart.label, sizeof bench_session().chart.label, "CHART ");
    bench_session().chart.generations = GENERATIONS;
    if (!set_print_spacing(bench_session(), target, 0, 0)) fail("spacing refused");
    start_print_page(bench_session(), target);
    print_descendant_chart(bench_session(), subject, target, 1);
    bool printed = print_channel.output_active;
    end_print_page(bench_session(), target);
    Clock::time_point printed_at = Clock::now();
    close_print_target(bench_session(), target);
    if (!printed || !print_channel.output_active) fail("the print stopped");
    Clock::time_point closed_at = Clock::now();
    return {std::chrono::duration<double, std::milli>(printed_at - start).count(),
            std::chrono::duration<double, std::milli>(closed_at - printed_at).count()};
}

} // namespace

int main() {
    char folder[] = "/tmp/kinfolio_bench_print_XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) fail("no temporary directory");

    int master = -1, slave = -1;
    winsize size = {};
    size.ws_row = SCREEN_ROWS;
    size.ws_col = SCREEN_COLS;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) fail("no pseudo-terminal");
    report_fd = dup(STDOUT_FILENO);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::thread drainer(drain, master);

    // The family is made on the virtual console (the new file's notice takes
    // its key there), the chart printed on the terminal.
    std::string why;
    if (!console_open(CONSOLE_VIRTUAL, &why)) fail(why.c_str());
    install_program_hooks(bench_session());
    screen_init();
    init_run_state(bench_session());
    config_set_defaults(bench_session().configuration);
    event_table_default(&bench_session().family.event_table);
    compute_event_layout(bench_session().family);
    print_channel_reset();

    int first = make_family();
    CardSummary subject = {};
    if (card_summary(bench_session().family, first, &subject) != 1) fail("no summary of the first card");
    vconsole_clear_keys();
    console_close();
    if (!console_open(CONSOLE_TERMINAL, &why)) fail(why.c_str());

    std::vector<double> times, closing;
    for (int run = 0; run < RUNS; run++) {
        PrintTimes t = print_once(&subject);
        times.push_back(t.printing);
        closing.push_back(t.closing);
    }
    std::sort(times.begin(), times.end());
    std::sort(closing.begin(), closing.end());
    long bytes = 0;
    if (FILE* f = std::fopen("chart.txt", "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes = std::ftell(f);
        std::fclose(f);
    }
    close_data_file_pair(bench_session().family);
    console_close();
    draining = false;
    close(slave);
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    close(master);
    drainer.join();

    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    dprintf(report_fd,
            "descendant chart of %d persons into a text file   best %8.2f ms   median %8.2f ms   "
            "%ld bytes   peak resident %ld KB\n",
            PERSONS, times.front(), times[times.size() / 2], bytes, usage.ru_maxrss);
    dprintf(report_fd, "  then written out, synced and closed            best %8.2f ms   median %8.2f ms\n",
            closing.front(), closing[closing.size() / 2]);
    std::string clean = std::string("rm -rf ") + folder;
    if (std::system(clean.c_str()) != 0) return 1;
    return 0;
}
