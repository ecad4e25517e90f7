// Bytes sent to the terminal: a full screen drawn for the first time, then one
// 20-character field changed, as after one keystroke in a form. The terminal
// console runs on a pseudo-terminal (TERM=xterm-256color, 80 x 25) whose other
// end is drained by a thread.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/platform.h"

using namespace kinfolio;

// Tested only between reads, so clearing it does not wake a drain thread blocked in read; that
// thread goes on only when read returns, as it does once the slave side is closed.
static std::atomic<bool> draining{true};

// Throws the output away. Without a reader the pseudo-terminal's buffer would fill and the
// console's writes would block.
static void drain(int master) {
    char buffer[4096];
    while (draining.load()) {
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;
    }
}

// A screen like the program's: a frame, a heading and rows of labelled fields
// in a few attributes.
static void draw_full_screen() {
    for (int row = 0; row < SCREEN_ROWS; row++) {
        for (int col = 0; col < SCREEN_COLS; col++) {
            uint8_t ch = ' ', attr = 0x1F;
            bool edge_row = row == 0 || row == SCREEN_ROWS - 1;
            bool edge_col = col == 0 || col == SCREEN_COLS - 1;
            // Corners satisfy both edge tests, so they must be handled first. Cells that match no
            // branch, such as columns 20 and 21, stay blank in 0x1F.
            if (edge_row && edge_col)
                ch = row == 0 ? (col == 0 ? 0xC9 : 0xBB) : (col == 0 ? 0xC8 : 0xBC);
            else if (edge_row)
                ch = 0xCD;
            else if (edge_col)
                ch = 0xBA;
            else if (col >= 2 && col < 20)
                ch = static_cast<uint8_t>('A' + (row + col) % 26), attr = 0x1E;
            else if (col >= 22 && col < 60)
                ch = static_cast<uint8_t>('a' + (row * 3 + col) % 26), attr = 0x70;
            console_write_cell(row, col, ch, attr);
        }
    }
    console_set_cursor(5, 22);
}

int main() {
    int master = -1, slave = -1;
    winsize size = {};
    size.ws_row = SCREEN_ROWS;
    size.ws_col = SCREEN_COLS;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        perror("openpty");
        return 1;
    }
    // Keeps the original standard output before dup2 replaces it, so the results reach the caller
    // and not the measured terminal.
    int report = dup(STDOUT_FILENO);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    // Started before the console opens, so that its first output already has a reader.
    std::thread drainer(drain, master);

    std::string why;
    if (!console_open(CONSOLE_TERMINAL, &why)) {
        dprintf(report, "keystroke_bytes: %s\n", why.c_str());
        return 1;
    }
    // The counter runs on from the opening, so each later figure is a difference from a value
    // taken beforehand.
    uint64_t at_open = console_bytes_sent();
    draw_full_screen();
    console_flush();
    uint64_t full = console_bytes_sent() - at_open;

    const char* field = "Elizabeth Montgomery";
    // Fills columns 22 to 41 in the attribute they already have. All 20 characters differ from the
    // drawn ones: column 22 goes from 'l' to 'E'.
    for (int i = 0; i < 20; i++) console_write_cell(5, 22 + i, static_cast<uint8_t>(field[i]), 0x70);
    console_set_cursor(5, 42);
    uint64_t before = console_bytes_sent();
    console_flush();
    uint64_t one_field = console_bytes_sent() - before;

    // No cell or cursor change comes between the previous flush and this one, so this is the cost
    // of an idle flush.
    uint64_t before_idle = console_bytes_sent();
    console_flush();
    uint64_t idle = console_bytes_sent() - before_idle;

    // Closed while the slave is open and the drain thread still reads, so anything written on
    // closing has somewhere to go.
    console_close();
    draining = false;
    close(slave);
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    close(master);
    drainer.join();
    dprintf(report, "opening the console: %llu bytes\n", static_cast<unsigned long long>(at_open));
    dprintf(report, "full screen:         %llu bytes\n", static_cast<unsigned long long>(full));
    dprintf(report, "one 20-character field changed: %llu bytes\n",
            static_cast<unsigned long long>(one_field));
    dprintf(report, "nothing changed:     %llu bytes\n", static_cast<unsigned long long>(idle));
    return 0;
}
