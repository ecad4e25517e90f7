// The dialogue that changes one entry of the event table: its label, then its
// type. The marriage, birth and death events are always dates; an entry that
// becomes or stops being a text event changes group and goes to the end of
// its new group.

#include "setup/setup.h"

#include <cassert>
#include <cstring>

#include "cards/cards.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

static constexpr ScreenRect EVENT_EDIT_WINDOW = {24, 1, 78, 6};
static constexpr int LABEL_WIDTH = EVENT_LABEL_SIZE - 1; // 7 characters, blank-padded

// What the three fixed date events are used for, by role.
static constexpr char FIXED_ROLE_LINES[ROLE_FIRST_SLOT][32] = {
    "\nThis is used for MARRIAGE info",
    "\nThis is used for BIRTH info",
    "\nThis is used for DEATH info",
};

// Pads the label with blanks to its 7 characters.
static void pad_label(char* label) {
    size_t len = strnlen(label, LABEL_WIDTH);
    memset(label + len, ' ', LABEL_WIDTH - len);
    label[LABEL_WIDTH] = '\0';
}

static bool label_blank(const char* label) {
    for (int i = 0; i < LABEL_WIDTH && label[i] != '\0'; i++)
        if (label[i] != ' ') return false;
    return true;
}

void edit_event_def(Session& session, int i) {
    assert(i >= 0 && i < event_count(&session.family.event_table));
    EventDef& def = session.family.event_table.defs[i];
    bool fixed = def.type != EVENT_TEXT && def.role < ROLE_FIRST_SLOT;

    show_bottom_line("", colours.bottom_line_attr);
    open_window(EVENT_EDIT_WINDOW);
    if (fixed) put_text(FIXED_ROLE_LINES[def.role], colours.text_attr);

    char text[80];
    event_def_text(session, i, text, sizeof text);
    put_char('\n', colours.text_attr);
    int line = 0, col = 0;
    get_position(&line, &col);
    put_text(text, colours.text_attr);

    // Every card shows the label in front of the event: an empty one would
    // leave the row without a name, so it is asked for again.
    char label[LABEL_WIDTH + 1];
    memcpy(label, def.label, LABEL_WIDTH);
    label[LABEL_WIDTH] = '\0';
    for (;;) {
        edit_field(line, 0, label, LABEL_WIDTH, colours.entry_attr);
        pad_label(label);
        if (!label_blank(label)) break;
        beep(REFUSAL_TONE);
    }
    memset(def.label, 0, sizeof def.label);
    memcpy(def.label, label, LABEL_WIDTH);
    move_to(line, 0);
    put_text_n(label, colours.text_attr, LABEL_WIDTH);

    move_to(line, int(strlen(text)));
    put_text("\nChoose type of entry", colours.text_attr);
    int type = def.type;
    choose_numbered(EVENT_TYPE_TEXTS, fixed ? EVENT_TEXT : EVENT_TYPE_COUNT, &type);

    if (type == EVENT_TEXT || def.type == EVENT_TEXT) {
        event_group_remove(session, i);
        int group = type == EVENT_TEXT ? 1 : 0;
        def.role = session.family.event_table.counts[group];
        session.family.event_table.counts[group]++;
    }
    def.type = uint8_t(type);
    close_window();
}

} // namespace kinfolio
