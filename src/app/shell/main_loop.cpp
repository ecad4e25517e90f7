// The main menu: the two prompt lines over the title screen, and the dispatch
// of F2 to F5 to the four sub-menus. ESC ends the program.

#include "cards/cards.h"
#include "files/files.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "form/form.h"

namespace kinfolio {

const char MAIN_MENU_LINE[] = "F2 - Get Card   F3 - Reports   F4 - Files   F5 - Utilities";
const char MAIN_TOP_LINE[] = " ESC - Exit Program ";

// The sub-menus of the main menu by their function keys, run; -1 for a key
// that opens none. Files' result is replaced by 0. Written as a switch rather
// than a table of functions, so no address needs relocating when the program
// starts.
int main_menu_dispatch(Session& session, int key) {
    switch (key) {
        case KEY_F2: return get_card_menu(session);
        case KEY_F3: return reports_menu(session);
        case KEY_F4: files_menu(session); return 0;
        case KEY_F5: return utilities_menu(session);
        default: return -1;
    }
}

void main_loop(Session& session) {
    int key = 0;
    for (;;) {
        session.help_topic = "main";
        show_bottom_line(MAIN_MENU_LINE, colours.bottom_line_attr);
        show_top_line(MAIN_TOP_LINE, colours.top_line_attr);
        // A sub-menu's non-zero result is dispatched again without reading the
        // keyboard; 0 and ESC from a sub-menu read a fresh key.
        if (key == 0 || key == KEY_ESC) key = get_key();
        if (key == KEY_ESC) {
            // The desk is filed before the way out: when that filing fails
            // (a full disk the user would not clear, a write error) the
            // program stays at the menu with every change still on the desk,
            // instead of ending and losing them.
            if (session.family.pair_is_open && desk_has_changes(session.family) &&
                !file_cards(session.family).is_ok()) {
                key = 0;
                continue;
            }
            break;
        }
        key = main_menu_dispatch(session, key);
        if (key == -1) {
            beep(ATTENTION_TONE);
            key = 0;
        }
    }
    abort_program(nullptr);
}

} // namespace kinfolio
