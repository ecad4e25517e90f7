// The hooks the program installs at start-up: what the lower layers (the guarded
// file calls, the storage engine) hand up to the application instead of talking
// to the user or ending the program themselves.

#include "cards/cards.h"
#include "files/files.h"
#include "platform/hooks.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "storage/storage.h"
#include "form/form.h"

namespace kinfolio {

// What the core tells and asks the user, in the program's boxes and windows.
static ScreenAsker screen_asker;

// A notice of a lower layer goes where the core's notices go: the message box.
static void show_notice(const char* text) {
    screen_asker.notice(text);
}

int critical_error_handler(const CriticalErrorInfo* info) {
    int answer = ask_critical_error(info);
    if (answer != GIVE_UP) return answer;
    guarded_set_disk_failed(true);
    return FAIL;
}

// Ctrl+C and Ctrl+Break are ignored by the machine layer already; what is left
// to install is the handler asked when a file call fails.
void install_break_handlers() {
    fs_set_critical_handler(critical_error_handler);
}

// The file name on row 0: the open data file pair's.
static const char* open_pair_name(const Session& session) {
    return session.family.pair_is_open ? session.family.data_file_name : nullptr;
}

// A quit request from the machine: the orderly exit, cards filed quietly; true
// when that exit is under way already.
static bool quit_program(Session& session) {
    if (program_exiting()) return true;
    session.family.filing_quietly = true;
    abort_program(nullptr);
}

void install_program_hooks(Session& session) {
    program_keep_session_for_exit(session);
    set_fatal_error_hook(abort_program);
    set_notice_hook(show_notice);
    set_asker(&screen_asker);
    set_memory_hook(card_memory_hook, &session.family);
    card_memory_set_filing(session.family, file_cards_quietly);
    set_top_line_file_name(session, open_pair_name);
    session.family.enlarge_function = file_enlarge_offer;
    set_quit_handler(session, quit_program);
    install_hot_keys(session);
}

} // namespace kinfolio
