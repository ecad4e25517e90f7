// Feeds arbitrary bytes to the help viewer as kinfolio.hlp in a scratch
// directory, on the virtual console, with keys that page on to the end (or ESC
// at the first prompt). The viewer must never crash, read past a buffer, ask
// for more keys than the file has pages, leave a window or the file open, or
// write a cell outside its window.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/files.h"
#include "platform/platform.h"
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

const char* const TOPICS[] = {"main", "reports", "", "select desc"};

// The screen under the help window: every cell different from a blank, so that
// a stray write anywhere shows when the window has been closed.
uint8_t base_cells[SCREEN_ROWS][SCREEN_COLS];
uint8_t base_attrs[SCREEN_ROWS][SCREEN_COLS];

[[noreturn]] void keys_ran_out() {
    __builtin_trap();
}

[[noreturn]] void program_ended(int) {
    __builtin_trap();
}

void fill_base_screen() {
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLS; ++col) {
            base_cells[row][col] = static_cast<uint8_t>(33 + (row * SCREEN_COLS + col) % 94);
            base_attrs[row][col] = static_cast<uint8_t>(0x10 + (row + col) % 7);
            console_write_cell(row, col, base_cells[row][col], base_attrs[row][col]);
        }
    }
}

bool base_screen_intact() {
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLS; ++col) {
            uint8_t ch = 0, attr = 0;
            console_read_cell(row, col, &ch, &attr);
            if (ch != base_cells[row][col] || attr != base_attrs[row][col]) return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char scratch[] = "/tmp/kinfolio-fuzz-help-XXXXXX";
    if (mkdtemp(scratch) == nullptr || !fs_change_dir(scratch)) abort();
    if (!console_open(CONSOLE_VIRTUAL, nullptr)) abort();
    vconsole_set_exhausted_hook(keys_ran_out);
    platform_set_exit_hook(program_ended);
    setenv("PATH", "", 1); // only the scratch file is ever found
    screen_init();
    fill_base_screen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int handle = fs_create("kinfolio.hlp");
    if (handle < 0) abort();
    if (size > 0 && fs_write(handle, data, size) != static_cast<long>(size)) abort();
    fs_close(handle);

    const char* topic = TOPICS[size > 0 ? data[0] % 4 : 0];
    // Each text line takes at least one byte of the file, so a page needs at
    // least HELP_PAGE_LINES + 1 bytes: one key per "More" and one for the End
    // line are always enough.
    std::vector<int> keys(size / (HELP_PAGE_LINES + 1) + 2, ' ');
    if (size > 1 && (data[1] & 1) != 0) keys[0] = KEY_ESC;
    vconsole_clear_keys();
    vconsole_push_keys(keys);

    fuzz_session().in_help = true;
    show_help(topic);
    fuzz_session().in_help = false;

    if (window_top != 0 || guarded_tracked_count() != 0 || !base_screen_intact()) __builtin_trap();
    vconsole_clear_keys();
    return 0;
}
