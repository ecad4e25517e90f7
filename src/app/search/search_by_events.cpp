// Looking cards up by their events: a text the place contains, a range of
// years, and which event (every date event, or one of the file's). The card
// file is read once, with a progress line while it runs.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/files.h"
#include "kinship/kinship.h"
#include "screen/screen.h"
#include "search/search.h"

namespace kinfolio {

constexpr int PLACE_TEXT_LIMIT = 24; // an event place holds 24 characters
constexpr int YEAR_WIDTH = 4;

// A year typed into a field: 0 for none, -1 for a text that is no year.
static int year_from(const char* text) {
    while (*text == ' ') text++;
    // A field left empty or holding just blanks counts as no year, which leaves that end of the
    // range unset.
    if (*text == 0) return 0;
    char* end = nullptr;
    long year = strtol(text, &end, 10);
    while (end && *end == ' ') end++;
    // The whole text has to be a number, so "18a" gives -1 because strtol stops at the "a". A
    // typed 0 gives -1 too and is not taken for an empty field; four characters allow up to 9999,
    // hence the upper bound.
    if (end == nullptr || *end != 0 || year < 1 || year > 4095) return -1;
    return int(year);
}

// The date events of the open file, "Every event" first. events[i] is the
// event table index of item i (-1 for every event).
static int event_choices(Session& session, const char* items[EVENT_DEF_LIMIT + 1],
                         int events[EVENT_DEF_LIMIT + 1],
                         char labels[EVENT_DEF_LIMIT][EVENT_LABEL_SIZE + 1]) {
    // The items point into `labels`, so the caller must keep that array as long as it uses
    // `items`.
    int count = 0;
    items[count] = "Every event";
    events[count++] = -1;
    int n = event_count(&session.family.event_table);
    for (int i = 0; i < n && i < EVENT_DEF_LIMIT; i++) {
        // Text entries are left out, so item numbers and table indexes drift apart: with a text
        // entry at index 1 of three, items 1 and 2 stand for indexes 0 and 2. `events` leads back
        // to the table.
        if (session.family.event_table.defs[i].type == EVENT_TEXT) continue;
        memcpy(labels[i], session.family.event_table.defs[i].label, EVENT_LABEL_SIZE);
        labels[i][EVENT_LABEL_SIZE] = 0;
        // The label is copied at its fixed width, then its trailing blanks and zeros are cut off.
        for (int k = EVENT_LABEL_SIZE - 1; k >= 0 && (labels[i][k] == ' ' || labels[i][k] == 0); k--)
            labels[i][k] = 0;
        items[count] = labels[i];
        events[count++] = i;
    }
    return count;
}

int search_by_events(Session& session, int report_mode, CardSummary* summary) {
    if (file_is_empty_notice(session.family)) return KEY_ESC;
    clear_window();
    show_top_line("ESC - No Search", colours.top_line_attr);
    set_window_title("Search by place and date", colours.top_line_attr);
    session.help_topic = "place search";

    EventQuery query;
    char place[PLACE_TEXT_LIMIT + 1] = "";
    char from[YEAR_WIDTH + 1] = "", to[YEAR_WIDTH + 1] = "";
    const char* items[EVENT_DEF_LIMIT + 1];
    int events[EVENT_DEF_LIMIT + 1];
    char labels[EVENT_DEF_LIMIT][EVENT_LABEL_SIZE + 1];
    int count = event_choices(session, items, events, labels);
    int chosen = 0;
    int step = 0;
    // Each pass redraws the dialogue and edits one field: place, first year, last year, event. The
    // texts and the choice live outside the loop, so going back keeps them.
    while (step < 4) {
        int key = KEY_ENTER;
        clear_window();
        put_text("\nPlace contains:", colours.text_attr);
        put_formatted(colours.text_attr, " %s", place);
        put_formatted(colours.text_attr, "\nYears from:      %-4s  to: %-4s", from, to);
        int line, col;
        switch (step) {
            case 0:
                // Column 16 follows the 15 characters of "Place contains:" and a blank; the year
                // columns 17 and 27 likewise match the text drawn above and must move with it.
                move_to(1, 16);
                get_position(&line, &col);
                key = edit_field(line, col, place, PLACE_TEXT_LIMIT, colours.entry_attr);
                break;
            case 1:
                key = edit_field(2, 17, from, YEAR_WIDTH, colours.entry_attr);
                // Up may leave a bad year behind, but the way forward passes this step again, so
                // neither year is -1 once the loop ends.
                if (key != KEY_ESC && key != KEY_UP && year_from(from) < 0) {
                    beep(REFUSAL_TONE);
                    continue;
                }
                break;
            case 2:
                key = edit_field(2, 27, to, YEAR_WIDTH, colours.entry_attr);
                if (key != KEY_ESC && key != KEY_UP && year_from(to) < 0) {
                    beep(REFUSAL_TONE);
                    continue;
                }
                break;
            case 3:
                move_to(3, 0);
                put_text("\nWhich event:", colours.text_attr);
                key = choose_numbered(items, count, &chosen);
                break;
        }
        if (key == KEY_ESC) return KEY_ESC;
        // Up on the first field stays there; a key other than Up or ESC moves on.
        step = key == KEY_UP ? (step > 0 ? step - 1 : 0) : step + 1;
    }
    query.place = place;
    while (!query.place.empty() && query.place.back() == ' ') query.place.pop_back();
    query.from_year = year_from(from);
    query.to_year = year_from(to);
    query.event = events[chosen];
    // Years given in reverse, such as 1900 to 1850, are exchanged. With one end missing its 0 must
    // stay in place.
    if (query.from_year && query.to_year && query.from_year > query.to_year)
        std::swap(query.from_year, query.to_year);

    clear_window();
    int failed = 0;
    session.match_list = find_cards_by_events(
        session.family, query,
        [](int done, int total) {
            char line[60];
            snprintf(line, sizeof line, "Searching: card %d of %d", done, total);
            show_bottom_line(line, colours.bottom_line_attr);
        },
        &failed);
    show_bottom_line("", colours.bottom_line_attr);
    // Unreadable records do not end the search; the matches found are still listed.
    if (failed > 0) message_box("%d records of the card file could not be read", failed);

    char title[80];
    char years[24] = "";
    // One missing year leaves its side blank: " 1850-" or " -1900".
    if (query.from_year || query.to_year)
        snprintf(years, sizeof years, " %s-%s", from[0] ? from : "", to[0] ? to : "");
    char at[40] = "";
    if (!query.place.empty()) snprintf(at, sizeof at, " at \"%s\"", query.place.c_str());
    snprintf(title, sizeof title, "%s%s%s", query.event < 0 ? "Events" : items[chosen], at, years);
    return pick_list_over_matches(session, report_mode, summary, title);
}

} // namespace kinfolio
