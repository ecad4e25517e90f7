// The virtual machine every test starts from, flows run against a key script,
// and reading the virtual screen back.
//
// A flow ends in one of three ways: fn returns, the program ends through
// platform_exit (the exit hook), or the program waits for a key after the script
// ran out (the exhausted hook). Both hooks end fn by throwing FlowStop, which
// unwinds the program's frames back to run_flow; nothing of the program's own
// code catches it.

#include "support/harness.h"

#include <cstdlib>
#include <memory>

#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"

using namespace kinfolio;

namespace {

// Thrown by the hooks to end a flow; never escapes run_flow.
struct FlowStop {
    bool exited;
    int code;
};

// The budget a fresh machine starts with, the program's own default (64 MiB):
// no test meets memory pressure unless it sets a smaller budget itself.
constexpr size_t HARNESS_MEMORY_BUDGET = size_t(64) << 20;

[[noreturn]] void flow_exit_hook(int code) {
    throw FlowStop{true, code};
}

// Keys the flow gets each time it waits with its script used up, one stage
// a wait, before it counts as run out (flow_keys_after_wait).
std::vector<std::vector<int>> later_stages;

void flow_exhausted_hook() {
    if (!later_stages.empty()) {
        vconsole_push_keys(later_stages.front());
        later_stages.erase(later_stages.begin());
        return;
    }
    throw FlowStop{false, 0};
}

// The session of the test now running (harness_reset makes it). Held in a
// function's static so that it goes before the machine's own state when the
// process ends.
std::unique_ptr<Session>& test_session() {
    static std::unique_ptr<Session> held;
    return held;
}

} // namespace

Session& session() {
    if (!test_session()) test_session() = std::make_unique<Session>();
    return *test_session();
}

void harness_reset() {
    test_session() = std::make_unique<Session>();
    platform_set_exit_hook(nullptr);
    vconsole_set_exhausted_hook(nullptr);
    vconsole_clear_keys();
    vconsole_clear_tones();
    std::string why;
    if (!console_open(CONSOLE_VIRTUAL, &why)) std::abort(); // the virtual console always opens
    console_take_print_request();
    fs_clear_faults();
    fs_set_free_space_override(-1);
    fs_set_space_limit(-1);
    platform_request_quit(false);
    clock_set_ticks(0);
    clock_set_seconds(HARNESS_SECONDS);
    clock_set_date(HARNESS_YEAR, HARNESS_MONTH, HARNESS_DAY);
    mem_set_budget(HARNESS_MEMORY_BUDGET);
    install_program_hooks(session());
}

FlowResult run_flow(const std::function<void()>& fn, const std::vector<int>& keys) {
    FlowResult result;
    vconsole_push_keys(keys);
    platform_set_exit_hook(flow_exit_hook);
    vconsole_set_exhausted_hook(flow_exhausted_hook);
    try {
        fn();
    } catch (const FlowStop& stop) {
        result.exited = stop.exited;
        result.exit_code = stop.exited ? stop.code : -1;
        result.keys_ran_out = !stop.exited;
    }
    platform_set_exit_hook(nullptr);
    vconsole_set_exhausted_hook(nullptr);
    later_stages.clear();
    result.keys_left = vconsole_keys_left();
    result.screen = vconsole_dump();
    // Keys the flow did not read must not reach the next flow.
    vconsole_clear_keys();
    return result;
}

void flow_keys_after_wait(const std::vector<int>& keys) {
    later_stages.push_back(keys);
}

static std::vector<std::string>* watched_screens = nullptr;

static void keep_screen_before_key(int) {
    if (watched_screens != nullptr) watched_screens->push_back(vconsole_dump());
}

FlowResult run_flow_watching(const std::function<void()>& fn, const std::vector<int>& keys,
                             std::vector<std::string>* screens) {
    watched_screens = screens;
    vconsole_set_key_observer(keep_screen_before_key);
    FlowResult result = run_flow(fn, keys);
    vconsole_set_key_observer(nullptr);
    watched_screens = nullptr;
    return result;
}

bool any_screen_shows(const std::vector<std::string>& screens, const std::string& text) {
    for (const std::string& screen : screens)
        if (screen.find(text) != std::string::npos) return true;
    return false;
}

std::string screen_row(int row) {
    return vconsole_row(row);
}

std::string screen_text(int row, int col, int len) {
    std::string text = vconsole_row(row);
    if (col < 0 || len <= 0 || col >= static_cast<int>(text.size())) return "";
    return text.substr(static_cast<size_t>(col), static_cast<size_t>(len));
}

uint8_t screen_attr(int row, int col) {
    return vconsole_attr(row, col);
}

bool screen_contains(const std::string& text) {
    return screen_find_row(text) >= 0;
}

int screen_find_row(const std::string& text) {
    for (int row = 0; row < SCREEN_ROWS; ++row)
        if (vconsole_row(row).find(text) != std::string::npos) return row;
    return -1;
}

std::string screen_trimmed() {
    std::string out;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        std::string text = vconsole_row(row);
        size_t end = text.find_last_not_of(std::string(" \0", 2));
        out += end == std::string::npos ? "" : text.substr(0, end + 1);
        if (row + 1 < SCREEN_ROWS) out += '\n';
    }
    return out;
}

std::string kinfolio_binary() {
    return KINFOLIO_BINARY;
}
std::string source_dir() {
    return KINFOLIO_SOURCE_DIR;
}
std::string build_dir() {
    return KINFOLIO_BUILD_DIR;
}
