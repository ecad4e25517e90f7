// The virtual console: a backend in memory for tests. Keys come from a script the
// test pushes, tones are recorded, and the screen is read back from the cell
// buffer. A program that waits for a key after the script has run out ends at
// the exhausted hook (or the process ends with code 99 and the screen on
// standard error), so a test never hangs.
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/console_backend.h"

namespace kinfolio {

static std::deque<int> script;             // keys still to come
static std::vector<int> tones;             // frequencies sounded
static void (*exhausted_hook)() = nullptr; // where a starved program ends

void vconsole_backend_open() {}

static void (*key_observer)(int key) = nullptr;

void vconsole_set_key_observer(void (*observer)(int key)) {
    key_observer = observer;
}

int vconsole_backend_poll_key() {
    while (!script.empty()) {
        int key = script.front();
        script.pop_front();
        if (key != 0) {
            if (key_observer != nullptr) key_observer(key);
            return key;
        }
    }
    return 0;
}

void vconsole_backend_wait_key() {
    if (!script.empty() || platform_quit_requested()) return;
    if (exhausted_hook) exhausted_hook();
    if (!script.empty()) return; // the hook gave the program more keys
    // No hook, or one that came back without keys: the program would wait forever.
    std::string screen = vconsole_dump();
    fprintf(stderr,
            "virtual console: the program waits for a key after its key script ran out\n"
            "%s\n",
            screen.c_str());
    fflush(stderr);
    exit(99);
}

void vconsole_backend_tone(int hz) {
    tones.push_back(hz);
}

void vconsole_push_keys(const std::vector<int>& keys) {
    script.insert(script.end(), keys.begin(), keys.end());
}

void vconsole_clear_keys() {
    script.clear();
}

size_t vconsole_keys_left() {
    return script.size();
}

// The 80 character bytes of a row (blanks for a row off the screen).
std::string vconsole_row(int row) {
    if (row < 0 || row >= SCREEN_ROWS) return std::string(SCREEN_COLS, ' ');
    return std::string(reinterpret_cast<const char*>(console_state.cells[row]), SCREEN_COLS);
}

uint8_t vconsole_attr(int row, int col) {
    uint8_t attr = 0x07;
    console_read_cell(row, col, nullptr, &attr);
    return attr;
}

// The screen as 25 lines of UTF-8 text, trailing blanks removed, so that box
// lines and arrows read as they look.
std::string vconsole_dump() {
    std::string out;
    for (int row = 0; row < SCREEN_ROWS; row++) {
        int end = SCREEN_COLS;
        while (end > 0 &&
               (console_state.cells[row][end - 1] == ' ' || console_state.cells[row][end - 1] == 0))
            end--;
        std::string line;
        for (int col = 0; col < end; col++) cp437_append_utf8(console_state.cells[row][col], &line);
        out += line;
        if (row + 1 < SCREEN_ROWS) out += '\n';
    }
    return out;
}

std::vector<int> vconsole_tones() {
    return tones;
}

void vconsole_clear_tones() {
    tones.clear();
}

void vconsole_request_print() {
    console_state.print_request = true;
}

void vconsole_set_exhausted_hook(void (*hook)()) {
    exhausted_hook = hook;
}

} // namespace kinfolio
