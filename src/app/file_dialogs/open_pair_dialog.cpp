// Opening a data file pair from the program: the picker, the create dialogue,
// and the offer to create a pair that does not exist.

#include "file_dialogs/file_dialogs.h"

#include <cstdio>

#include "screen/screen.h"

namespace kinfolio {

static constexpr ScreenRect PICK_WINDOW = {6, 6, 46, 18};

// True when the card file of `name` is in the data directory: a pair that
// failed to open but exists is never offered for re-creation.
static bool card_file_exists(const Session& session, const char* name) {
    char path[160];
    snprintf(path, sizeof path, "%s%s.CRD", session.configuration.data_directory, name);
    return fs_exists(path);
}

// Asks whether a missing pair should be created (default_answer 'Y' or 'N'),
// and creates it. 1 when a pair is open.
static int offer_creation(Session& session, char* name, int default_answer) {
    clear_window();
    put_text("\n File does not exist,\n Should one be created?\n  ", colours.text_attr);
    int answer = default_answer;
    int key = ask_yes_no(default_answer, &answer);
    if (key == KEY_ESC || answer != 'Y') return 0;
    session_direct_family(session);
    return data_file_create(session.family, name).is_ok();
}

// Runs the picker and the create dialogue in their window until a pair is
// open (true) or the user gives up (false, name emptied).
static bool choose_and_open(Session& session, char* name) {
    ScopedWindow window(PICK_WINDOW);
    for (;;) {
        if (name[0] == '\0') {
            int key =
                pick_file(session, session.configuration.data_directory, name, ".CRD", "KINFOLIO Data Files", true);
            if (key == KEY_ESC) {
                show_bottom_line("", colours.bottom_line_attr);
                name[0] = '\0';
                return false;
            }
            if (key == KEY_F2) {
                if (create_file_dialog(session, name)) break;
                name[0] = '\0';
                continue;
            }
            if (name[0] == '\0') continue; // nothing was listed to choose
        }
        show_bottom_line("", colours.bottom_line_attr);
        // A new name in a data directory that is there to write in: nothing
        // to look for on other paths or disks, so the offer to create the
        // pair comes at once, and yes is what the user came for.
        if (!card_file_exists(session, name) && fs_directory_writable(session.configuration.data_directory)) {
            if (offer_creation(session, name, 'Y')) break;
            name[0] = '\0';
            continue;
        }
        session_direct_family(session);
        bool opened = data_file_open(session.family, name).is_ok();
        session_keep_family_directories(session);
        if (opened) break;
        // A file that exists but could not be opened (another kind of file,
        // a damaged header) is left alone: creating would destroy it.
        if (!card_file_exists(session, name) && offer_creation(session, name, 'N')) break;
        name[0] = '\0';
    }
    return true;
}

// Makes sure a pair is open, with the picker and the create dialogue.
int data_file_ensure_open(Session& session, char* name) {
    if (session.family.pair_is_open) return 1;
    if (!choose_and_open(session, name)) return 0;
    session.family.pair_is_open = true;
    return 1;
}

} // namespace kinfolio
