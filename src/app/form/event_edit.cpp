// The fields of one event line: a date event's date and place, or a text
// event's text. Their columns follow the line's text (the label, the 26
// characters of the date and "Place:").
//
// Event data as the card holds them (little-endian):
//   date event  0  u32       PackedDate
//               4  char[25]  place, 24 characters and a zero
//   text event  0  char[26]  text, 25 characters and a zero
#include "form/form.h"

#include "cards/cards.h"
#include "screen/screen.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

static const int LABEL_SHOWN = 7;                     // label characters on the line
static const int PLACE_COLUMN = DATE_TEXT_LENGTH + 6; // after the date and "Place:"
static const int PLACE_CHARS = DATE_EVENT_SIZE - 4 - 1;
static const int TEXT_CHARS = TEXT_EVENT_SIZE - 1;
static const int AGE_AT_DEATH_LIMIT = 121; // this age or more is questioned

// Edits the zero-terminated field of `size` bytes at p (which need not hold
// its zero) in an entry field of size - 1 characters; writes it back, zero
// padded, only when the text changed.
static int edit_data_text(int line, int col, uint8_t* p, int size) {
    char text[FIELD_MAX_WIDTH + 1];
    char before[FIELD_MAX_WIDTH + 1];
    int width = size - 1;
    int n = 0;
    while (n < width && p[n] != 0) {
        text[n] = char(p[n]);
        n++;
    }
    text[n] = '\0';
    memcpy(before, text, size_t(n) + 1);
    int key = edit_form_field(line, col, text, width, colours.entry_attr);
    if (strcmp(text, before) != 0) {
        memset(p, 0, size_t(size));
        memcpy(p, text, strnlen(text, size_t(width)));
    }
    return key;
}

// The question about an unlikely death date of the card, if one is due: 'Y'
// when the user keeps the dates (or nothing was asked), else 'N'.
static int confirm_death_date(const CardRecord* card) {
    int birth = date_year(card_birth_date(card));
    int death = date_year(card_death_date(card));
    if (birth == 0 || death == 0) return 'Y';
    if (death < birth)
        wait_box(7, "Death date before birth. Is this correct? ");
    else if (death - birth >= AGE_AT_DEATH_LIMIT)
        wait_box(7, "Age at Death %d. Is this correct? ", death - birth);
    else
        return 'Y';
    int answer = 'N';
    ask_yes_no('N', &answer);
    wait_box(0);
    return answer == 'Y' ? 'Y' : 'N';
}

// Edits the two fields of a date event; after a changed birth or death date
// the card's two years are checked, and a date the user does not keep is
// edited again.
static int edit_date_event(Session& session, const CardRecord* card, int event, uint8_t* data, int line,
                           int col) {
    int style = session.family.event_table.defs[event].type;
    bool life_date = event == session.family.birth_event || event == session.family.death_event;
    int index = 1;
    int key = KEY_ENTER;
    while (index == 1 || index == 2) {
        if (index == 1) {
            PackedDate date = card_le32(data);
            key = edit_date(session, line, col, &date, style);
            card_put_le32(data, date);
            if (life_date && text_changed && key != KEY_ESC && card != nullptr &&
                confirm_death_date(card) != 'Y')
                continue;
        } else {
            key = edit_data_text(line, col + PLACE_COLUMN, data + 4, PLACE_CHARS + 1);
        }
        index = next_field_index(key, index);
    }
    return key;
}

int edit_card_event(Session& session, const CardRecord* card, int event, uint8_t* data, int line, int col) {
    // An event the table does not hold, or whose data the card cannot show
    // (only a damaged file gives either), has nothing to edit.
    if (data == nullptr || event < 0 || event >= event_count(&session.family.event_table) ||
        event >= EVENT_DEF_LIMIT)
        return KEY_ENTER;
    const char* label = session.family.event_table.defs[event].label;
    int label_length = int(strnlen(label, LABEL_SHOWN));
    if (session.family.event_table.defs[event].type == EVENT_TEXT)
        return edit_data_text(line, col + label_length + 1, data, TEXT_CHARS + 1);
    return edit_date_event(session, card, event, data, line, col + label_length);
}

// The events of current_card.
int edit_event_line(Session& session, int event, uint8_t* data, int line, int col) {
    return edit_card_event(
        session, session.family.current_card != nullptr ? &session.family.current_card->card : nullptr, event,
        data, line, col);
}

} // namespace kinfolio
