// The system setup screen: the settings of the installation rather than of a
// data file (screen colours, the printer, where the data and index files
// live), kept in memory for the run and written to kinfolio.cfg on request.
//
// text_changed tells whether leaving should offer to save: the typed fields
// (paper sizes, directories) and the numbered choices set it when they change
// a value; colours, yes/no answers and the choice of a setup file do not, and
// reach the file only through F5 or a later save.

#include "setup/setup.h"

#include <cstring>

#include "files/files.h"
#include "print/print.h"
#include "screen/screen.h"

namespace kinfolio {

static const char MENU_LINE[] = "F2 - Colors   F3 - Printer   F4 - Where are Files   F5 - Save System Setup";
static constexpr int DIRECTORY_FIELD_WIDTH = 38;

// The directories as the menu shows them.
static const char* shown_directory(const char* dir) {
    return dir[0] != '\0' ? dir : "default directory";
}

// Edits one directory in a 38-character field at the start of `line`. What is
// typed is ended with a separator; text_changed is set only when the stored
// directory changes. A directory kept from elsewhere that has no room for its
// separator is refused and left as it was.
static int edit_directory(int line, char* dir) {
    char text[DIRECTORY_SIZE];
    memcpy(text, dir, sizeof text);
    text[sizeof text - 1] = '\0';
    bool changed_before = text_changed;
    text_changed = false;
    int key = edit_field(line, 0, text, DIRECTORY_FIELD_WIDTH, colours.entry_attr);
    bool changed = false;
    if (!normalize_directory(text, DIRECTORY_SIZE)) {
        message_box("Directory name too long (%d characters at most)", DIRECTORY_SIZE - 2);
    } else if (strcmp(text, dir) != 0) {
        memcpy(dir, text, sizeof text);
        changed = true;
    }
    text_changed = changed_before || changed;
    return key;
}

// F4: where the data and the index files are looked for.
static void edit_directories(Session& session) {
    clear_window();
    put_text("\n Select where to look for files", colours.text_attr);
    put_text("\n If not in the working directory.", colours.text_attr);
    put_text("\n Data (.CRD) File:\n", colours.text_attr);
    int line = 0, col = 0;
    get_position(&line, &col);
    if (edit_directory(line, session.configuration.data_directory) == KEY_ESC) return;
    move_to(line, DIRECTORY_FIELD_WIDTH);
    put_text("\n Index (.KEY) File:\n", colours.text_attr);
    get_position(&line, &col);
    edit_directory(line, session.configuration.index_directory);
}

// F5: the settings into kinfolio.cfg (config_write reports a failure).
static void save_system_setup(Session& session) {
    clear_window();
    put_text("\n Saving System Setup\n   PRESS ANY KEY    ", colours.text_attr);
    config_write(session.configuration);
    text_changed = false;
    get_key();
}

// ESC: offers to save what was changed, then leaves.
static void offer_save(Session& session) {
    if (!text_changed) return;
    clear_window();
    put_text("\n Save changes? ", colours.text_attr);
    int answer = 'Y';
    int key = ask_yes_no('Y', &answer);
    if (key == KEY_ESC || answer != 'Y') return;
    config_write(session.configuration);
    text_changed = false;
}

void system_setup_menu(Session& session) {
    // The printer setup is part of this screen: Alt+P does not open it again.
    bool kept_in_setup = session.in_printer_setup;
    session.in_printer_setup = true;
    text_changed = false;
    printer_setup(session, -1);
    for (;;) {
        show_bottom_line(MENU_LINE, colours.bottom_line_attr);
        show_top_line("ESC - Utilities", colours.top_line_attr);
        clear_window();
        put_formatted(colours.text_attr, "\n Data (.CRD) files found on:\n%s",
                      shown_directory(session.configuration.data_directory));
        put_formatted(colours.text_attr, "\n Index (.KEY) files found on:\n%s",
                      shown_directory(session.configuration.index_directory));
        session.help_topic = "utilities";
        int key = get_key();
        if (key == KEY_F2) {
            display_attributes_screen(session);
        } else if (key == KEY_F3) {
            printer_setup(session, 2);
        } else if (key == KEY_F4) {
            edit_directories(session);
        } else if (key == KEY_F5) {
            save_system_setup(session);
        } else if (key == KEY_ESC) {
            offer_save(session);
            break;
        } else {
            beep(ATTENTION_TONE);
        }
    }
    close_window();
    session.in_printer_setup = kept_in_setup;
}

} // namespace kinfolio
