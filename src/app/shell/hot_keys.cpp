// The program's hot keys: Alt+P printer setup, Alt+M memory available, Alt+D
// disk space, F1 help, F6 how related (on the card form). The key reader
// serves them in every dialogue; they are named here, above everything they run.

#include "cardform/cardform.h"
#include "files/files.h"
#include "reports/reports.h"
#include "screen/screen.h"
#include "print/print.h"
#include "shell/shell.h"
#include "form/form.h"

namespace kinfolio {

// Alt+M: the memory the program can still have.
static bool memory_key_active(Session&) {
    return message_box_level == 0;
}

static void show_memory(Session&) {
    message_box("Memory Available %ld", free_memory());
}

// Alt+D: the free space of the data file's drive; nothing when it cannot be
// found out.
static bool disk_key_active(Session&) {
    return message_box_level == 0;
}

static void show_disk_space(Session& session) {
    long free_bytes = 0;
    if (disk_free_space(session.family, &free_bytes).is_ok())
        message_box("Space left on disk: %ld", free_bytes);
}

// F1: the help viewer on the topic of the screen now shown; inside the viewer
// F1 is an ordinary key.
static bool help_key_active(Session& session) {
    return !session.in_help;
}

static void run_help(Session& session) {
    session.in_help = true;
    show_help(session.help_topic);
    session.in_help = false;
}

// Alt+P: the printer setup screen; inside it Alt+P is an ordinary key.
static bool printer_key_active(Session& session) {
    return !session.in_printer_setup;
}

static void run_printer_setup(Session& session) {
    session.in_printer_setup = true;
    printer_setup(session, 0);
    session.in_printer_setup = false;
}

// The hot keys, in the order the key reader tries them.
static const HotKey PROGRAM_HOT_KEYS[] = {
    {KEY_ALT_P, printer_key_active, run_printer_setup},      {KEY_ALT_M, memory_key_active, show_memory},
    {KEY_ALT_D, disk_key_active, show_disk_space},           {KEY_F1, help_key_active, run_help},
    {KEY_F6, relationship_key_active, run_relationship_key},
};

void install_hot_keys(Session& session) {
    clear_hot_keys();
    for (const HotKey& hot : PROGRAM_HOT_KEYS) register_hot_key(session, hot.key, hot.active, hot.run);
    set_print_screen_handler(session, print_screen);
}

} // namespace kinfolio
