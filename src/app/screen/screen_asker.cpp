// The program's asker: what the core tells and asks, shown with the program's
// boxes and windows, its keys read from the keyboard.

#include <cstdio>

#include "screen/screen.h"

namespace kinfolio {

static constexpr ScreenRect FILING_WINDOW = {10, 6, 62, 16};
static constexpr ScreenRect ENLARGE_WINDOW = {8, 5, 52, 15};
constexpr int PATH_FIELD_WIDTH = 34; // the directory typed for a file not found

// Asks a yes/no question whose text is already on the screen; true for Yes.
static bool answered_yes() {
    int answer = 'N';
    int key = ask_yes_no('N', &answer);
    return key != KEY_ESC && answer == 'Y';
}

void ScreenAsker::notice(const char* text) {
    message_box("%s", text);
}

void ScreenAsker::work_begins(const char* text) {
    wait_box(2, "%s", text);
}

void ScreenAsker::work_done() {
    wait_box(0);
}

void ScreenAsker::file_is_empty() {
    clear_window();
    put_text("\n    File is Empty.\n    PRESS ANY KEY", colours.text_attr);
    beep(ATTENTION_TONE);
    get_key();
}

void ScreenAsker::filing_begins() {
    open_window(FILING_WINDOW);
    set_window_title("Filing Cards", colours.top_line_attr);
}

void ScreenAsker::filing_card(int number, const char* name) {
    put_formatted(colours.text_attr, "\n Card:%d: %s", number, name != nullptr ? name : "");
}

void ScreenAsker::filing_ends(int written) {
    if (written == 0) put_text("\nNo Changes to save", colours.text_attr);
    put_text("\n\nPRESS ANY KEY", colours.text_attr);
    get_key();
    close_window();
}

void ScreenAsker::filing_stops() {
    close_window();
}

void ScreenAsker::room_needed() {
    beep(ATTENTION_TONE);
    put_text("\n", colours.entry_attr);
    put_text(ROOM_NEEDED_TEXT, colours.entry_attr);
    put_text("\n", colours.entry_attr);
    put_text(ROOM_DELETE_TEXT, colours.entry_attr);
}

bool ScreenAsker::delete_for_room(const char* name, bool card_file) {
    put_text("\n", colours.text_attr);
    put_formatted(colours.text_attr, ROOM_DELETE_QUESTION, name);
    if (!answered_yes()) return false;
    if (!card_file) return true;
    beep(ATTENTION_TONE);
    put_text("\n", colours.text_attr);
    put_formatted(colours.text_attr, ROOM_CARD_FILE_QUESTION, name);
    return answered_yes();
}

bool ScreenAsker::abort_for_room() {
    beep(ATTENTION_TONE);
    put_text("\n", colours.text_attr);
    put_text(ROOM_ABORT_QUESTION, colours.entry_attr);
    return answered_yes();
}

void ScreenAsker::room_freed() {
    put_text("\n", colours.text_attr);
    put_text(ROOM_FREED_TEXT, colours.text_attr);
}

void ScreenAsker::insert_disk(const char* path, char drive, bool missing) {
    message_box(missing ? DISK_MISSING_TEXT : DISK_CHANGED_TEXT, path, drive);
}

FindAgain ScreenAsker::find_again(const char* full, char* dir, size_t dir_size, const char* name,
                                  const char* ext) {
    clear_window();
    put_text("\n", colours.text_attr);
    put_formatted(colours.text_attr, FIND_AGAIN_QUESTION, full);
    int answer = 'N';
    int key = ask_yes_no('N', &answer);
    if (key == KEY_ESC) return FIND_GIVE_UP;
    if (answer == 'N') {
        put_text("\nTry another disk? ", colours.text_attr);
        key = ask_yes_no('N', &answer);
        if (key == KEY_ESC || answer != 'Y') return FIND_GIVE_UP;
        put_formatted(colours.text_attr, "\nInsert a disk containing %s%s%s\nPRESS ANY KEY", dir, name, ext);
        get_key();
        return FIND_OTHER_DISK;
    }
    put_formatted(colours.text_attr, "\nEnter path for file %s%s\n ", name, ext);
    int line = 0;
    int col = 0;
    get_position(&line, &col);
    int width = PATH_FIELD_WIDTH < int(dir_size) - 1 ? PATH_FIELD_WIDTH : int(dir_size) - 1;
    edit_field(line, col, dir, width, colours.entry_attr);
    return FIND_TYPED_PATH;
}

// The question asked in its own window, over whatever the user was doing.
bool ScreenAsker::enlarge_full_file(int limit, int wide_limit, const char* stem) {
    open_window(ENLARGE_WINDOW);
    char text[400]; // longer than put_formatted takes
    snprintf(text, sizeof text, ENLARGE_QUESTION, limit, wide_limit, stem);
    put_text(text, colours.text_attr);
    beep(ATTENTION_TONE);
    bool yes = answered_yes();
    close_window();
    return yes;
}

} // namespace kinfolio
