// The program's machinery for a program without a screen: the card, link and
// file functions draw on the virtual console, and anything that would wait
// for a key ends the run through the hook the tool installs, so that nothing
// hangs on a question no one can answer.
#include "gedcom/gedcom.h"

#include "cards/cards.h"
#include "files/files.h"
#include "file_guard/file_guard.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace kinfolio {

void (*gedcom_on_question)(const char* screen) = nullptr;
std::string gedcom_temp_stem;

void gedcom_abandon() {
    guarded_files_reset(); // the markers beside the open files
    if (gedcom_temp_stem.empty()) return;
    for (const char* ext : {".CRD", ".KEY"}) {
        std::string path = gedcom_temp_stem + ext;
        if (fs_exists(path.c_str())) fs_remove(path.c_str());
    }
    gedcom_temp_stem.clear();
}

// The program waited for a key after the keys it was given.
static void question_asked() {
    std::string screen = vconsole_dump();
    if (gedcom_on_question != nullptr) gedcom_on_question(screen.c_str());
    gedcom_abandon();
    platform_exit(GEDCOM_ERROR);
}

int gedcom_machine_open(std::string* message) {
    std::string why;
    if (!console_open(CONSOLE_VIRTUAL, &why)) {
        *message = "no console: " + why;
        return 0;
    }
    vconsole_set_exhausted_hook(question_asked);
    guarded_files_track(false); // no disk markers: the files stay where they are
    install_program_hooks(); // the lower layers' notices and fatal errors go where the program sends them
    screen_init();
    config_set_defaults(); // the current folder for the card and key files
    if (!desk_tables_alloc()) {
        *message = "not enough memory for the cards";
        return 0;
    }
    event_table_default(&event_table);
    compute_event_layout();
    return 1;
}

} // namespace kinfolio
