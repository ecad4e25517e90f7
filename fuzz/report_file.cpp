// Feeds arbitrary bytes to the Load Report Data dialogue as a report
// composition file in a scratch directory, on the virtual console. Any file,
// long lines, binary data, NUL bytes, numbers out of range, must load without
// a crash or a hang into at most 20 charts whose fields stay in range and
// whose headers hold at most 164 characters, with no file left open (but the
// empty family file whose cards the subjects are looked for in), no
// window or box left on the screen, and the report freed again.
// The target works in a scratch directory of its own, so give the corpus
// directories as absolute paths (seeds: fuzz/corpus/report_file/).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "files/files.h"
#include "form/form.h"
#include "platform/platform.h"
#include "reports/reports.h"
#include "screen/screen.h"
#include "shell/shell.h"

using namespace kinfolio;

// The session the target runs in, as the program would. Made on first use, so
// that it goes before the machine's own state when the process ends.
static Session& fuzz_session() {
    static Session session;
    return session;
}

namespace {

[[noreturn]] void keys_ran_out() {
    __builtin_trap();
}

[[noreturn]] void program_ended(int) {
    __builtin_trap();
}

void check(bool fact) {
    if (!fact) __builtin_trap();
}

int files_open_at_start = 0; // the family file's

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char scratch[] = "/tmp/kinfolio-fuzz-report-XXXXXX";
    if (mkdtemp(scratch) == nullptr || !fs_change_dir(scratch)) abort();
    console_open(CONSOLE_VIRTUAL, nullptr);
    vconsole_set_exhausted_hook(keys_ran_out);
    platform_set_exit_hook(program_ended);
    screen_init();
    config_set_defaults(fuzz_session().configuration);
    std::strcpy(today_text, "15 Mar 2024");
    std::strcpy(fuzz_session().family.data_file_name, "FAM");
    // An empty family file is open, so that the subjects a file names are
    // looked for (and not found) without asking for one.
    vconsole_push_keys({KEY_ENTER}); // the "File is Empty" notice
    if (!data_file_create(fuzz_session().family, "FAM").is_ok()) abort();
    vconsole_clear_keys();
    fuzz_session().family.pair_is_open = true;
    files_open_at_start = guarded_tracked_count();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int handle = fs_create("FUZZ.RPD");
    if (handle < 0) abort();
    if (size > 0 && fs_write(handle, data, size) != (long)size) abort();
    fs_close(handle);

    // The date question is asked afresh for every input that holds @date@.
    fuzz_session().reports.report_date_confirmed = false;
    std::strcpy(today_text, "15 Mar 2024");
    vconsole_clear_keys();
    // Choose the file; then at most the date question, the notes on charts
    // left out and on subjects not found, and the key after "Data Loaded".
    vconsole_push_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    load_report_file(fuzz_session());

    check(composed_report(fuzz_session()).charts != nullptr);
    check(composed_report(fuzz_session()).count >= 0 && composed_report(fuzz_session()).count <= REPORT_CHART_LIMIT);
    for (int i = 0; i < REPORT_CHART_LIMIT; i++) {
        const ChartSetup& chart = composed_report(fuzz_session()).charts[i];
        if (i >= composed_report(fuzz_session()).count) {
            check(chart.header == nullptr && chart.flags == 0 && chart.generations == 0);
            continue;
        }
        check((chart.flags & CHART_TYPE_BITS) <= CHART_DESCENDANT);
        check(((chart.flags & CHART_FORMAT_BITS) >> CHART_FORMAT_SHIFT) < PAGE_FORMAT_COUNT);
        check(chart.generations >= 1 && chart.generations <= 9999);
        check(chart.generations_per_page >= 0 && chart.generations_per_page <= 56);
        check(chart.subject.number == 0);
        if (chart.header != nullptr) {
            check(std::strlen(chart.header) <= REPORT_HEADER_MAX);
            check(chart.page_number_column >= 0 && chart.page_number_column < REPORT_HEADER_MAX);
        }
    }
    check(guarded_tracked_count() == files_open_at_start && message_box_level == 0 && window_top == 0);
    report_free(fuzz_session());
    return 0;
}
