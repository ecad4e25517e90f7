// Start-up, the run-time globals and the program's one exit path.
//
// Start-up runs once, in a fixed order (program_start); the exit path
// (abort_program) serves the orderly exit after ESC at the main menu and every
// fatal error of the program. It never returns and does not unwind the open
// windows: it resets the screen instead.

#include <cstdio>
#include <cstring>
#include <string>

#include "cards/cards.h"
#include "check/check.h"
#include "files/files.h"
#include "form/form.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "search/search.h"
#include "shell/shell.h"
#include "storage/storage.h"

namespace kinfolio {

// Set while the exit path closes the data file pair: a fatal error met while
// it files the cards must not start filing them again (it would never end).
static bool exit_in_progress = false;

// The session the exit path closes. The platform's fatal-error hook carries no
// context and a process runs one program session, so the exit path keeps the
// one install_program_hooks was given.
static Session* exit_session = nullptr;

// Writes one line on standard error (handle 2), before the screen is open.
static void report_start_failure(const std::string& text) {
    std::string line = "kinfolio: " + text + "\n";
    fs_write(2, line.data(), line.size());
}

// Marks no data file pair open with no card numbers in use, and allocates the
// desk's two tables (the desk and its cache start empty with them). Returns
// false when the tables cannot be had.
static bool reset_card_state_for_start(Session& session) {
    session.family.pair_is_open = false;
    session.family.highest_number = 0;
    desk_tables_release(session.family);
    return desk_tables_alloc(session.family);
}

void init_run_state(Session& session) {
    set_today_from_clock();

    if (!reset_card_state_for_start(session)) abort_program("insufficient memory for program");
}

void close_open_pair_for_exit(Session& session) {
    if (!session.family.pair_is_open) return;
    // A card left half-made by the way out is filed whole or given up first.
    card_create_settle(session);
    // The index is stamped first and the card file last: data_file_close files
    // every New or Changed card (quietly when the family file's filing_quietly is set) and writes
    // the same stamp into the card file only when that filing worked.
    session.family.update_stamp++;
    db_close(session.family.key_index, session.family.update_stamp);
    data_file_close(session.family);
    session.family.pair_is_open = false;
}

// Waits for one key straight from the console (no hot keys: help or a printer
// setup must not start on the way out). A quit request ends the wait.
static void wait_exit_key() {
    while (!platform_quit_requested()) {
        if (console_poll_key() != 0) return;
        console_wait_key();
    }
}

// Makes the base window the whole screen again and clears it, dropping every
// window above it without restoring what lay under them.
static void reset_screen_for_exit() {
    while (window_top > 0) {
        window_memory_free(window_stack[window_top].saved);
        window_stack[window_top].saved = nullptr;
        --window_top;
    }
    current_window = &window_stack[0];
    current_window->outer = FULL_SCREEN;
    current_window->inner = FULL_SCREEN;
    current_window->scroll = 0;
    clear_window();
}

bool program_exiting() {
    return exit_in_progress;
}

void program_keep_session_for_exit(Session& session) {
    exit_session = &session;
}

void abort_program(const char* message) {
    if (message != nullptr && exit_session != nullptr) exit_session->family.filing_quietly = true;

    if (!exit_in_progress && !guarded_disk_failed() && exit_session != nullptr) {
        exit_in_progress = true;
        close_open_pair_for_exit(*exit_session);
        exit_in_progress = false;
    }

    message_box_level = 0;
    reset_screen_for_exit();
    set_cursor_shape(CURSOR_UNDERLINE);
    // The print-screen request of this machine is a console key, not an
    // interrupt vector: dropping a pending request is all there is to unhook.
    print_screen_requested = false;

    if (message != nullptr) {
        put_text("\n\nProgram aborted   ", colours.entry_attr);
        put_text(message, colours.entry_attr);
        put_text("\nPRESS ANY KEY", colours.entry_attr);
        wait_exit_key();
        clear_window();
        platform_exit(1);
    }
    platform_exit(0);
}

void program_start(Session& session, int argc, char** argv) {
    install_program_hooks(session);
    install_break_handlers();
    guarded_set_disk_failed(false);
    session.family.filing_quietly = false;
    exit_in_progress = false;
    screen_init();
    init_run_state(session);
    config_read(session.configuration);
    show_title_screen();

    // program_main has refused a longer name; a caller that did not is held to
    // the field's size here.
    session.family.data_file_name[0] = '\0';
    if (argc > 1 && argv[1] != nullptr) {
        std::strncpy(session.family.data_file_name, argv[1], DATA_FILE_NAME_MAX);
        session.family.data_file_name[DATA_FILE_NAME_MAX] = '\0';
    }

    set_cursor_shape(CURSOR_HIDDEN);
    main_loop(session);
}

// The usage --help shows.
const char KINFOLIO_USAGE[] = "usage: kinfolio [NAME]\n"
                              "       kinfolio --check [--repair] NAME\n"
                              "       kinfolio --enlarge NAME\n"
                              "       kinfolio --help | --version\n"
                              "\n"
                              "KINFOLIO keeps a card for each relative in the family file NAME.CRD and its\n"
                              "name index NAME.KEY, links the cards as spouses, parents and children, and\n"
                              "shows and prints ancestor and descendant charts, indexes and reports.\n"
                              "NAME is the file's stem, without directory or extension (at most 43\n"
                              "characters); without it the program asks for a family file when one is\n"
                              "first needed. It runs in a terminal of at least 80 x 25; F1 shows help on\n"
                              "every screen and ESC at the main menu saves the cards and leaves.\n"
                              "\n"
                              "  --check NAME   report every problem of the family file NAME without\n"
                              "                 changing it; with --repair also fix what needs no\n"
                              "                 judgement, after a backup (kinfolio --check tells more)\n"
                              "  --enlarge NAME enlarge the family file NAME from 2040 to 65535 cards\n"
                              "                 (file version 1.2, which older versions do not open),\n"
                              "                 after a backup to NAME.CR~ and NAME.KE~\n"
                              "  -h, --help     show this text and exit\n"
                              "  -V, --version  show the version and exit\n"
                              "\n"
                              "kinfolio.cfg and kinfolio.hlp are looked for in the current directory and\n"
                              "along PATH; the help file also in the program's data folder\n"
                              "(PREFIX/share/kinfolio), which holds the sample family SAMPLE.CRD and\n"
                              "SAMPLE.KEY with the report SAMPLE.RPD: copy them into a folder and start\n"
                              "\"kinfolio SAMPLE\" there.\n"
                              "See kinfolio(1), kinsetup(1), askchar(1) and kinged(1).\n";

void program_main(int argc, char** argv) {
    // The check of a family file runs without the screen, before anything else.
    if (argc > 1 && argv[1] != nullptr && std::strcmp(argv[1], "--check") == 0)
        platform_exit(check_command(argc - 1, argv + 1));
    if (argc > 1 && argv[1] != nullptr && std::strcmp(argv[1], "--enlarge") == 0)
        platform_exit(enlarge_command(argc - 1, argv + 1));
    if (argc > 1) {
        int code = answer_command_line_option("kinfolio", argv[1], KINFOLIO_USAGE);
        if (code >= 0) platform_exit(code);
    }
    // A data file name that does not fit in data_file_name is refused before
    // the screen opens: cutting it would silently open or create another file.
    if (argc > 1 && argv[1] != nullptr && std::strlen(argv[1]) > DATA_FILE_NAME_MAX) {
        report_start_failure("the data file name is longer than " + std::to_string(DATA_FILE_NAME_MAX) +
                             " characters");
        platform_exit(1);
    }
    help_program_dir = platform_program_dir();
    std::string why;
    if (!console_open(CONSOLE_TERMINAL, &why)) {
        report_start_failure(why.empty() ? std::string("cannot open the terminal") : why);
        platform_exit(1);
    }
    // The one session of this run; it lives as long as the process, which
    // ends through the exit path.
    static Session session;
    program_start(session, argc, argv);
}

} // namespace kinfolio
