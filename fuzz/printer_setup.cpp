// Feeds arbitrary bytes to load_printer_setup as a printer setup file in a
// scratch directory, on the virtual console. Any file, short, long, binary or
// with NUL bytes, must leave control strings that hold at most 19 bytes and no
// zero byte, the translation on printer_table, the ASCII-only table after a
// short file, no file left open, and the screen as it was.
// The target works in a scratch directory of its own, so give the corpus
// directories as absolute paths (seeds: fuzz/corpus/printer_setup/).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "files/files.h"
#include "platform/platform.h"
#include "reports/reports.h"
#include "screen/screen.h"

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

const char SETUP_NAME[] = "FUZZ";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char scratch[] = "/tmp/kinfolio-fuzz-printer-XXXXXX";
    if (mkdtemp(scratch) == nullptr || !fs_change_dir(scratch)) { abort(); }
    console_open(CONSOLE_VIRTUAL, nullptr);
    vconsole_set_exhausted_hook(keys_ran_out);
    platform_set_exit_hook(program_ended);
    screen_init(); // the message box sits on the window stack
    config_set_defaults(fuzz_session().configuration);
    // The port is a spool file in the scratch directory, opened and never written.
    static char spool[sizeof scratch + 16];
    snprintf(spool, sizeof spool, "%s/lpt1.prn", scratch);
    setenv("KINFOLIO_LPT1", spool, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int handle = fs_create("FUZZ.set");
    if (handle < 0) { abort(); }
    if (size > 0 && fs_write(handle, data, size) != (long)size) { abort(); }
    fs_close(handle);

    print_channel_reset();
    vconsole_clear_keys();
    vconsole_push_keys({KEY_ENTER}); // answers "too short"
    load_printer_setup(fuzz_session(), SETUP_NAME);

    for (const ControlString& control : printer_controls) {
        if (control.length > CONTROL_STRING_MAX) { __builtin_trap(); }
        if (control.length > 0 && !control.defined) { __builtin_trap(); }
        for (int i = 0; i < control.length; i++) {
            if (control.bytes[i] == 0) { __builtin_trap(); }
        }
    }
    bool answered = vconsole_keys_left() == 0;
    bool ascii_only = memcmp(printer_table, ASCII_ONLY_TABLE.data(), TRANSLATION_SIZE) == 0;
    if (print_channel.translation != printer_table || guarded_tracked_count() != 0 ||
        message_box_level != 0 || window_top != 0 || (answered && !ascii_only)) {
        __builtin_trap();
    }
    return 0;
}
