// Reading keys: the program's key codes, the hot keys every key reader
// serves (the program registers them), the screen-print request, the cursor shape and the characters an
// entry field may store.
#include "screen/screen.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

bool print_screen_requested = false;

// The key reader is the terminal's, one per process: it keeps the session its
// hot keys, its screen print and its quit handler serve, as registered.
static Session* key_session = nullptr;

static QuitHandler quit_handler = nullptr;

void set_quit_handler(Session& session, QuitHandler handler) {
    key_session = &session;
    quit_handler = handler;
}

// The registered hot keys, in the order they were registered.
static HotKey hot_keys[MAX_HOT_KEYS];
static int hot_key_count = 0;
static void (*print_screen_handler)(Session& session) = nullptr;

bool register_hot_key(Session& session, int key, bool (*active)(Session& session), void (*run)(Session& session)) {
    assert(active != nullptr && run != nullptr);
    key_session = &session;
    for (int i = 0; i < hot_key_count; i++) {
        if (hot_keys[i].key == key) {
            hot_keys[i] = {key, active, run};
            return true;
        }
    }
    if (hot_key_count >= MAX_HOT_KEYS) return false;
    hot_keys[hot_key_count++] = {key, active, run};
    return true;
}

void clear_hot_keys() {
    hot_key_count = 0;
}

void set_print_screen_handler(Session& session, void (*handler)(Session& session)) {
    key_session = &session;
    print_screen_handler = handler;
}

// Prints the screen when a print request waits (from the console, or one
// made while a screen print was running).
static void serve_print_request() {
    if (console_take_print_request()) print_screen_requested = true;
    if (print_screen_requested) {
        print_screen_requested = false;
        if (print_screen_handler != nullptr) print_screen_handler(*key_session);
    }
}

// The next key, or 0 when none waits or the key was a hot key. Serves a
// pending screen print first, and leaves the program through the orderly
// exit when the machine asked it to end (the terminal closed, a shutdown).
int poll_key() {
    if (platform_quit_requested()) {
        // Already on the way out: every question and key wait of the exit
        // filing ends as with ESC, and the pair is closed to the end.
        if (quit_handler == nullptr) platform_exit(0);
        if (quit_handler(*key_session)) return KEY_ESC;
    }
    serve_print_request();

    int key = console_poll_key();
    if (key == 0) {
        // The terminal gives the print request (F12) while it is read like a
        // key: served now, not only after the next key arrives.
        serve_print_request();
        return 0;
    }
    for (int i = 0; i < hot_key_count; i++) {
        if (hot_keys[i].key == key && hot_keys[i].active(*key_session)) {
            hot_keys[i].run(*key_session);
            return 0;
        }
    }
    return key;
}

// Waits for a key that is not a hot key.
int get_key() {
    for (;;) {
        int key = poll_key();
        if (key != 0) return key;
        console_wait_key();
    }
}

// CURSOR_UNDERLINE, CURSOR_BLOCK or CURSOR_HIDDEN.
void set_cursor_shape(int shape) {
    switch (shape) {
        case CURSOR_BLOCK: console_set_cursor_shape(CONSOLE_CURSOR_BLOCK); break;
        case CURSOR_HIDDEN: console_set_cursor_shape(CONSOLE_CURSOR_HIDDEN); break;
        default: console_set_cursor_shape(CONSOLE_CURSOR_UNDERLINE); break;
    }
}

// Extended keys are never characters. While a file name is typed only
// letters, digits and _ ! - # $ % & ' ( ) are; otherwise codes 32..127.
bool char_allowed(int key) {
    if (key <= 0 || key >= 256) return false;
    if (file_name_chars) {
        if ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9'))
            return true;
        return std::strchr("_!-#$%&'()", key) != nullptr;
    }
    return key >= 32 && key <= 127;
}

// a..z as A..Z; every other code unchanged.
int to_upper(int ch) {
    return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch;
}

} // namespace kinfolio
