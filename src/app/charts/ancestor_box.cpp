// The box of facts under a person's name on a printed pedigree chart: the
// card number with the birth, the first marriage and the death, each taken
// from the card image as its event line and, on the line below, its place.
#include <cstdio>
#include <cstring>

#include "charts/charts.h"
#include "form/form.h"

namespace kinfolio {

constexpr int BOX_EVENT_CHARS = 26; // of an event line: label, date and qualifier
constexpr int BOX_PLACE_AT = 32;    // where the place part of an event line begins
constexpr int BOX_PLACE_CHARS = 27;
constexpr const char* SEVERAL_MARRIAGES = "1st Mrg"; // over the marriage label

// Writes one event line as two lines of the box: its beginning at column + 4,
// its place part at column + 3 on the line below. A line too short to have a
// place part gives an empty second line.
static void put_event_lines(ChartText* text, int line, int column, const char* event) {
    chart_text_put(text, line, column + 4, event, BOX_EVENT_CHARS);
    if (strlen(event) > size_t(BOX_PLACE_AT))
        chart_text_put(text, line + 1, column + 3, event + BOX_PLACE_AT, BOX_PLACE_CHARS);
}

// The first line of the box when the card number takes five digits (a 1.2
// file): the event begins a column further right, and its first double blank
// gives up one column so that the line keeps its width.
static void put_after_long_number(ChartText* text, int line, int column, const char* event) {
    char squeezed[BOX_EVENT_CHARS];
    int n = 0;
    bool squeezed_once = false;
    for (const char* p = event; *p != '\0' && n < BOX_EVENT_CHARS - 1; p++) {
        if (!squeezed_once && p[0] == ' ' && p[1] == ' ') {
            squeezed_once = true;
            continue;
        }
        squeezed[n++] = *p;
    }
    for (int i = 0; i < BOX_EVENT_CHARS; i++) chart_text_put_char(text, line, column + 4 + i, ' ');
    chart_text_put(text, line, column + 5, squeezed, n);
}

int fill_ancestor_box(Session& session, const ChartNode* person, ChartText* text, int line, int column) {
    DeskEntry* entry = card_get(session.family, person->summary.number);
    if (!entry) return -1;
    card_pin(entry);
    const CardRecord* card = &entry->card;
    char buffer[CARD_LINE_SIZE];

    char number[8];
    snprintf(number, sizeof number, "%3d", person->summary.number);
    const char* birth = format_event_line(session, buffer, session.family.birth_event,
                                          event_data(card, session.family.birth_event));
    put_event_lines(text, line, column, birth);
    if (strlen(number) > 4) put_after_long_number(text, line, column, birth);
    chart_text_put(text, line, column, number, int(strlen(number)));
    line += 2;

    SpouseLink link;
    int spouses = card_spouse_count(card);
    if (spouses > 0 && spouse_link_read(card, 0, &link)) {
        // The card image's marriage line begins with four blanks.
        const char* marriage = format_spouse_line(session, buffer, &link, 1);
        marriage += strlen(marriage) >= 4 ? 4 : strlen(marriage);
        put_event_lines(text, line, column, marriage);
        if (spouses > 1)
            chart_text_put(text, line, column + 4, SEVERAL_MARRIAGES, int(strlen(SEVERAL_MARRIAGES)));
        line += 2;
    }

    put_event_lines(text, line, column,
                    format_event_line(session, buffer, session.family.death_event,
                                      event_data(card, session.family.death_event)));
    line += 2;
    card_unpin(entry);
    return line;
}

int fill_ancestor_dates(Session& session, const ChartNode* person, ChartText* text, int line, int column) {
    DeskEntry* entry = card_get(session.family, person->summary.number);
    if (!entry) return -1;
    card_pin(entry);
    const CardRecord* card = &entry->card;
    char buffer[CARD_LINE_SIZE];
    char number[8];
    snprintf(number, sizeof number, "%3d", person->summary.number);
    chart_text_put(text, line, column, number, int(strlen(number)));
    chart_text_put(text, line, column + 4,
                   format_event_line(session, buffer, session.family.birth_event,
                                     event_data(card, session.family.birth_event)),
                   BOX_EVENT_CHARS);
    chart_text_put(text, line + 1, column + 4,
                   format_event_line(session, buffer, session.family.death_event,
                                     event_data(card, session.family.death_event)),
                   BOX_EVENT_CHARS);
    card_unpin(entry);
    return line + 2;
}

} // namespace kinfolio
