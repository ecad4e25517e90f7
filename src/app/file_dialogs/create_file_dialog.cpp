// The dialogue that asks for the name of a new data file and creates the pair,
// used by the file picker's F2 and by the card setup.

#include "file_dialogs/file_dialogs.h"

#include <cstdio>
#include <cstring>

#include "screen/screen.h"

namespace kinfolio {

constexpr int NEW_NAME_WIDTH = 8; // characters of a data file's stem

// Asks for the stem until it has no extension. Returns false when the entry
// ended with ESC or was left empty: nothing is created then.
static bool ask_new_name(char* entry) {
    for (;;) {
        clear_window();
        put_text("\nEnter name for new data file\n ", colours.text_attr);
        int line = 0;
        int col = 0;
        get_position(&line, &col);
        entry[0] = '\0';
        bool kept = file_name_chars;
        file_name_chars = true;
        int key = edit_field(line, col, entry, NEW_NAME_WIDTH, colours.entry_attr);
        file_name_chars = kept;
        if (key == KEY_ESC || entry[0] == '\0') return false;
        if (strchr(entry, '.') == nullptr) return true;
        put_text("\nExtension not permitted", colours.text_attr);
        get_key();
    }
}

// Asks for a new name and creates the pair; name receives the stem.
int create_file_dialog(Session& session, char* name) {
    FamilyFile& ff = session.family;
    char entry[NEW_NAME_WIDTH + 1];
    if (!ask_new_name(entry)) return 0;
    snprintf(name, sizeof ff.data_file_name, "%s", entry);

    char path[sizeof ff.card_file_path];
    snprintf(path, sizeof path, "%s%s.CRD", session.configuration.data_directory, name);
    int handle = guarded_open_read_only(path);
    if (handle >= 0) {
        guarded_close(handle);
        put_formatted(colours.text_attr, "\n %s already exists, \nCreating will destroy contents", path);
        put_text("\n Create it anyway? ", colours.text_attr);
        int answer = 'N';
        int key = ask_yes_no('N', &answer);
        if (key == KEY_ESC || answer != 'Y') return 0;
        fs_remove(path);
        char key_path[sizeof ff.card_file_path];
        snprintf(key_path, sizeof key_path, "%s%s.KEY", session.configuration.index_directory, name);
        fs_remove(key_path);
    }

    session_direct_family(session);
    if (data_file_create(ff, name).is_ok()) return 1;
    put_formatted(colours.text_attr, "\n Unable to create %s,\n PRESS ANY KEY", path);
    get_key();
    return 0;
}

} // namespace kinfolio
