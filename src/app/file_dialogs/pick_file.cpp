// The file picker: lists the files of one kind in a directory, lets the user
// move through them and choose one, change the directory, or ask for a new file.

#include "file_dialogs/file_dialogs.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "screen/screen.h"

namespace kinfolio {

constexpr int PATH_FIELD_WIDTH = 34;

static const char CREATE_LINE[] =
    "F2 - Create File   F3 - Enter Path   \x19 - Down   \x18 - Up   RTN - Selection";
static const char SELECT_LINE[] = "F3 - Enter Path   \x19 - Down   \x18 - Up  RTN - Selection";

// The names found by one listing, without directory and extension.
struct PickList {
    char names[PICK_LIMIT][PICK_NAME_SIZE];
    int count;
};

// Reads up to PICK_LIMIT names of dir + "*" + ext. A name whose stem is empty or
// too long to be chosen whole is left out rather than cut into another name.
static void read_names(const char* dir, const char* ext, PickList* list) {
    list->count = 0;
    if (!fs_search_begin(dir, ext)) { return; }
    size_t ext_len = strlen(ext);
    char found[256];
    while (list->count < PICK_LIMIT && fs_search_next(found, sizeof found)) {
        size_t len = strlen(found);
        if (len < ext_len) { continue; }
        size_t stem = len - ext_len;
        if (stem == 0 || stem >= PICK_NAME_SIZE) { continue; }
        memcpy(list->names[list->count], found, stem);
        list->names[list->count][stem] = '\0';
        list->count++;
    }
}

// The directory as the listing names it.
static const char* shown_directory(const char* dir) {
    return dir[0] != '\0' ? dir : "Present Directory";
}

// Shows the path line (line 0) of a listing, cut at the window's edge so that
// a long directory does not run onto the first name's line.
static void draw_path(const char* dir) {
    char line[16 + DIRECTORY_SIZE];
    snprintf(line, sizeof line, "Path: %s", shown_directory(dir));
    const Window* w = current_window;
    move_to(0, 0);
    put_text_n(line, colours.text_attr, w->inner.right - w->inner.left + 1);
}

// Shows name i on its line (line i + 1), scrolling the window to it if need be.
// Lines scrolled into view are blank, so when the window comes back to its top
// the path line is drawn again.
static void draw_name(const char* dir, const PickList* list, int i, uint8_t attr) {
    if (i == 0 && move_to(0, 0) != 0) { draw_path(dir); }
    move_to(i + 1, 0);
    put_text_n(list->names[i], attr, PICK_SHOWN_CHARS);
}

// Shows the listing: the path on line 0 and the names below, as many as fit.
static void draw_list(const char* dir, const PickList* list) {
    if (list->count == 0) {
        put_formatted(colours.text_attr, "\nCan't Find Files In\nPath: %s", shown_directory(dir));
        return;
    }
    draw_path(dir);
    const Window* w = current_window;
    int visible = w->inner.bottom - w->inner.top + 1;
    for (int i = 0; i < list->count && i + 1 < visible; i++) { draw_name(dir, list, i, colours.text_attr); }
}

// Lets the user choose a file of dir with the extension ext; see files.h.
int pick_file(Session& session, char* dir, char* name, const char* ext, const char* title, bool allow_create) {
    assert(dir != nullptr && name != nullptr && ext != nullptr && title != nullptr);
    char previous_line[sizeof bottom_line_text];
    memcpy(previous_line, bottom_line_text, sizeof previous_line);

    PickList list;
    int current = 0;
    int key = 0;
    bool listing = true;
    while (listing) {
        read_names(dir, ext, &list);
        current = 0;
        show_bottom_line(allow_create ? CREATE_LINE : SELECT_LINE, colours.bottom_line_attr);
        set_window_title(title, colours.top_line_attr);
        clear_window();
        draw_list(dir, &list);
        session.help_topic = "Select Files";

        for (;;) {
            if (list.count > 0) { draw_name(dir, &list, current, colours.entry_attr); }
            key = get_key();
            if (key == KEY_UP || key == KEY_DOWN) {
                int next = current + (key == KEY_UP ? -1 : 1);
                if (list.count > 0 && next >= 0 && next < list.count) {
                    draw_name(dir, &list, current, colours.text_attr);
                    current = next;
                }
            } else if (key == KEY_ENTER) {
                listing = list.count == 0; // nothing to choose: list again
                break;
            } else if (key == KEY_ESC || (key == KEY_F2 && allow_create)) {
                listing = false;
                break;
            } else if (key == KEY_F3) {
                clear_window();
                put_text("\nEnter path name\n ", colours.text_attr);
                int line = 0;
                int col = 0;
                get_position(&line, &col);
                edit_field(line, col, dir, PATH_FIELD_WIDTH, colours.entry_attr);
                normalize_directory(dir, DIRECTORY_SIZE);
                break;
            } else {
                beep(ATTENTION_TONE);
            }
        }
    }

    clear_window();
    snprintf(name, PICK_NAME_SIZE, "%s", list.count > 0 ? list.names[current] : "");
    show_bottom_line(previous_line, colours.bottom_line_attr);
    return key;
}

} // namespace kinfolio
