// The line of one event: its label, then the date and place of a date event
// or the text of a text event, with underscores for what is missing.
//
// Event data as the card holds them (little-endian):
//   date event  0  u32       PackedDate
//               4  char[25]  place, 24 characters and a zero
//   text event  0  char[26]  text, 25 characters and a zero
#include "form/form.h"

#include "cards/cards.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace kinfolio {

static const int EVENT_LABEL_SHOWN = 7; // the label's characters on the line
static const int PLACE_CHARS = DATE_EVENT_SIZE - 4 - 1;
static const int TEXT_CHARS = TEXT_EVENT_SIZE - 1;

// Copies at most `limit` characters of the field at p (which need not end
// with a zero) into out, which holds limit + 1 bytes.
static void field_copy(char* out, const uint8_t* p, int limit) {
    int n = 0;
    while (n < limit && p[n] != 0) {
        out[n] = char(p[n]);
        n++;
    }
    out[n] = '\0';
}

// Writes the line of event `event` into buffer.
char* format_event_line(Session& session, char* buffer, int event, const uint8_t* data) {
    assert(buffer != nullptr);
    const char* label = "";
    int type = EVENT_DATE_DAY_FIRST;
    if (event >= 0 && event < event_count(&session.family.event_table) && event < EVENT_DEF_LIMIT) {
        label = session.family.event_table.defs[event].label;
        type = session.family.event_table.defs[event].type;
    }

    if (type == EVENT_TEXT) {
        char text[TEXT_CHARS + 1] = "";
        if (data != nullptr) field_copy(text, data, TEXT_CHARS);
        snprintf(buffer, CARD_LINE_SIZE, "%.*s:%-25s", EVENT_LABEL_SHOWN, label,
                 text[0] ? text : "_________________________");
        return buffer;
    }

    PackedDate date = 0;
    char place[PLACE_CHARS + 1] = "";
    if (data != nullptr) {
        date = card_le32(data);
        field_copy(place, data + 4, PLACE_CHARS);
    }
    char date_text[DATE_TEXT_SIZE];
    snprintf(buffer, CARD_LINE_SIZE, "%.*s%sPlace:%-24s", EVENT_LABEL_SHOWN, label,
             format_date(date_text, date, type), place[0] ? place : "________________________");
    return buffer;
}

} // namespace kinfolio
