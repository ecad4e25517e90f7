// The "File/Card Setup" screen: which events a new data file records. The
// table is edited in memory with no data file open (the events fix where the
// data of every card lie, so the table of an open file is never touched), and
// is offered at the end for a new file, which is created with it.
//
// The screen runs in the caller's window (the Utilities menu): line 1 holds the
// heading, line 2 + i the text of entry i; the window scrolls when the list
// is longer than it.

#include "setup/setup.h"

#include <cstring>

#include "cards/cards.h"
#include "file_dialogs/file_dialogs.h"
#include "files/files.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

static constexpr char FIRST_SCREEN[][52] = {
    "\n A file configuration may only be set up for a NEW",
    "\n file.  The choices now are:",
    "\n   ESC - Don't do the file setup",
    "\n   F2  - Set up starting with present values",
    "\n   F3  - Load a data file as a template",
};

static const char TOP_LINE[] = "ESC - Utilities";
static const char DELETE_LINE[] =
    "F2-Add   F3-Insert   F4-Delete   RTN-Change   \x19-Next Line   \x18-Prev Line";
static const char CHANGE_LINE[] = "F2-Add   F3-Insert   RTN - Change   \x19 - Next Line   \x18 - Prev Line";
static const char HEADING[] = "\nThe Following \"Events\" are set up for this file";
static const char ENTERING[] = "Entering data here";

static constexpr int HEADING_LINE = 1;
static constexpr int FIRST_EVENT_LINE = 2;

// The first screen until ESC (false) or a choice to go on (true). F3 loads a
// data file as the template: its table becomes the one in memory.
static bool choose_start(Session& session) {
    for (;;) {
        show_top_line(TOP_LINE, colours.top_line_attr);
        show_bottom_line("", colours.bottom_line_attr);
        clear_window();
        for (const char* line : FIRST_SCREEN) put_text(line, colours.text_attr);
        int key = get_key();
        if (key == KEY_ESC) return false;
        if (key == KEY_F2) return true;
        if (key == KEY_F3) {
            close_data_file_pair(session.family);
            if (data_file_ensure_open(session, session.family.data_file_name)) return true;
        }
    }
}

// Writes line `line` of the list where it stands: the heading or an entry,
// the entry's first character highlighted when it is the current one.
static void write_list_line(Session& session, int line, int current) {
    int n = event_count(&session.family.event_table);
    move_to(line, 0);
    if (line == HEADING_LINE) {
        put_text(HEADING + 1, colours.text_attr);
    } else if (line >= FIRST_EVENT_LINE && line - FIRST_EVENT_LINE < n) {
        int i = line - FIRST_EVENT_LINE;
        char text[80];
        event_def_text(session, i, text, sizeof text);
        put_char(uint8_t(text[0]), i == current ? colours.entry_attr : colours.text_attr);
        put_text(text + 1, colours.text_attr);
    }
    clear_to_line_end();
}

// Brings line `line` into view; when the window had to scroll, every visible
// line is written again, so that no line shows blank after scrolling back.
static void show_list_line(Session& session, int line, int current) {
    if (move_to(line, 0) != 0) {
        const Window* w = current_window;
        int visible = w->inner.bottom - w->inner.top + 1;
        for (int l = w->scroll; l < w->scroll + visible; l++) write_list_line(session, l, current);
    }
    write_list_line(session, line, current);
}

// Step 3: the whole list from the top.
static void draw_setup_screen(Session& session) {
    set_window_title("File/Card Setup", colours.top_line_attr);
    show_top_line(TOP_LINE, colours.top_line_attr);
    clear_window();
    put_text(HEADING, colours.text_attr);
    char text[80];
    for (int i = 0; i < event_count(&session.family.event_table); i++) {
        event_def_text(session, i, text, sizeof text);
        put_char('\n', colours.text_attr);
        put_text(text, colours.text_attr);
    }
}

// "Entering data here" on `line`, brought into view.
static void show_entering(Session& session, int line, int current) {
    show_list_line(session, line, current);
    move_to(line, 0);
    put_text(ENTERING, colours.text_attr);
    clear_to_line_end();
}

// The end: offers a new file made with the table. A table that breaks its
// invariants is never written into a file.
static void offer_new_file(Session& session) {
    clear_window();
    put_text("\n Create a new file using this setup? ", colours.text_attr);
    int answer = 'Y';
    int key = ask_yes_no('Y', &answer);
    if (key == KEY_ESC || answer != 'Y') return;
    if (!check_event_table(&session.family.event_table).is_ok()) {
        message_box("Event setup is damaged - no file created");
        return;
    }
    if (create_file_dialog(session, session.family.data_file_name)) session.family.pair_is_open = true;
}

int file_card_setup(Session& session) {
    if (!choose_start(session)) return 0;
    // The setup works on the table in memory with no file open; when the pair
    // cannot be closed (its changes could not be filed) nothing is set up.
    close_data_file_pair(session.family);
    if (session.family.pair_is_open) return 0;

    int current = 0;
    draw_setup_screen(session);
    for (;;) {
        int n = event_count(&session.family.event_table);
        bool deletable = event_def_deletable(session, current);
        show_bottom_line(deletable ? DELETE_LINE : CHANGE_LINE, colours.bottom_line_attr);
        session.help_topic = "file setup";
        show_list_line(session, FIRST_EVENT_LINE + current, current);
        int key = get_key();
        show_list_line(session, FIRST_EVENT_LINE + current, -1);

        switch (key) {
            case KEY_ENTER:
                edit_event_def(session, current);
                draw_setup_screen(session);
                break;
            case KEY_F2:
                if (n >= EVENT_LIMIT) {
                    beep(ATTENTION_TONE);
                    break;
                }
                show_list_line(session, FIRST_EVENT_LINE + n - 1, -1);
                show_entering(session, FIRST_EVENT_LINE + n, -1);
                insert_event_def(session, n);
                edit_event_def(session, n);
                current = n;
                draw_setup_screen(session);
                break;
            case KEY_F3:
                if (current == 0 || n >= EVENT_LIMIT) {
                    beep(ATTENTION_TONE);
                    break;
                }
                insert_event_def(session, current);
                draw_setup_screen(session);
                show_entering(session, FIRST_EVENT_LINE + current, -1);
                edit_event_def(session, current);
                draw_setup_screen(session);
                break;
            case KEY_F4:
                if (!deletable) {
                    beep(ATTENTION_TONE);
                    break;
                }
                delete_event_def(session, current);
                if (current > n - 2) current = n - 2;
                draw_setup_screen(session);
                break;
            case KEY_UP:
                if (current > 0)
                    current--;
                else
                    beep(ATTENTION_TONE);
                break;
            case KEY_DOWN:
                if (current < n - 1)
                    current++;
                else
                    beep(ATTENTION_TONE);
                break;
            case KEY_ESC:
                offer_new_file(session);
                if (!session.family.pair_is_open) compute_event_layout(session.family);
                return 1;
            default: beep(ATTENTION_TONE); break;
        }
    }
}

} // namespace kinfolio
