// Feeds arbitrary bytes to config_read as kinfolio.cfg in a scratch directory:
// any file, short, long or garbled, must leave settings that are safe to use.
// The target works in a scratch directory of its own, so give the corpus
// directories as absolute paths (seeds: fuzz/corpus/config/).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"

using namespace kinfolio;

// A message box that waits after the keys ran out would end the run.
static void keys_ran_out() {
    __builtin_trap();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char scratch[] = "/tmp/kinfolio-fuzz-config-XXXXXX";
    if (mkdtemp(scratch) == nullptr || !fs_change_dir(scratch)) { abort(); }
    console_open(CONSOLE_VIRTUAL, nullptr);
    vconsole_set_exhausted_hook(keys_ran_out);
    screen_init();         // the message box sits on the window stack
    setenv("PATH", "", 1); // only the scratch file is ever read
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int handle = fs_create(CONFIG_FILE_NAME);
    if (handle < 0) { abort(); }
    if (size > 0 && fs_write(handle, data, size) != (long)size) { abort(); }
    fs_close(handle);

    Configuration config;
    config_set_defaults(config);
    vconsole_clear_keys();
    vconsole_push_keys({KEY_ENTER}); // answers "Premature End of file"
    config_read(config);

    // What the rest of the program relies on.
    const PrinterSettings& printer = config.printer;
    if (strnlen(config.data_directory, sizeof config.data_directory) == sizeof config.data_directory ||
        strnlen(config.index_directory, sizeof config.index_directory) == sizeof config.index_directory ||
        strnlen(printer.setup_name, sizeof printer.setup_name) == sizeof printer.setup_name ||
        printer.port > 2 || printer.cpi_index > 2 || printer.lpi_index > 1 || guarded_tracked_count() != 0) {
        __builtin_trap();
    }
    if (size >= (size_t)CONFIG_FILE_SIZE) {
        uint8_t image[CONFIG_FILE_SIZE];
        config_build_image(config, image);
        if (image[0] != data[0] || image[217] != data[217] || image[209] != data[209]) { __builtin_trap(); }
    }
    return 0;
}
