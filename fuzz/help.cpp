// Fuzz target: arbitrary bytes as the help file, shown by the help viewer on the
// virtual console with keys that page on to the end. The viewer must never
// crash, read past a buffer, leave a window open, or ask for more keys than the
// file has pages.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

const char* const TOPICS[] = {"main", "reports", "", "select desc"};

std::string help_path() {
    static std::string path;
    if (path.empty()) {
        std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("kinfolio-fuzz-help-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "kinfolio.hlp").string();
    }
    return path;
}

[[noreturn]] void fail_hook() { std::abort(); }
[[noreturn]] void fail_exit(int) { std::abort(); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool opened = false;
    if (!opened) {
        std::string why;
        if (!console_open(CONSOLE_VIRTUAL, &why)) std::abort();
        vconsole_set_exhausted_hook(fail_hook);
        platform_set_exit_hook(fail_exit);
        opened = true;
    }
    {
        std::ofstream out(help_path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const char* topic = TOPICS[size > 0 ? data[0] % 4 : 0];

    screen_init();
    std::snprintf(help_file_name, sizeof help_file_name, "%s", help_path().c_str());
    // Every piece of a line takes at least one byte, so the pages are bounded by
    // the size: one key for each "More" and one for the End line.
    vconsole_clear_keys();
    vconsole_push_keys(std::vector<int>(size / (HELP_PAGE_LINES + 1) + 2, ' '));
    in_help = true;
    show_help(topic);
    in_help = false;
    if (window_top != 0) std::abort();
    vconsole_clear_keys();
    return 0;
}
