// Editing one line of the card image: the aka line, the three lines of the
// card's own fields, the event lines, and the hand-over to the relationship
// rows and the comments.
#include "cardform/cardform.h"

#include "cards/cards.h"
#include "links/links.h"
#include "screen/screen.h"
#include "form/form.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

static const ScreenRect AKA_WINDOW = {20, 6, 72, 13}; // the additional names' form

// One text field of a fixed line: the card's text, where it stands on the
// line and how many characters it takes.
struct LineField {
    CardText text;
    int col;
    int width;
};

static const LineField STREET_LINE[] = {{CARD_STREET, 7, 25}, {CARD_COUNTY, 40, 11}, {CARD_PHONE, 58, 15}};
static const LineField CITY_LINE[] = {{CARD_CITY, 5, 24}, {CARD_STATE, 36, 2}, {CARD_ZIP, 39, 11}};
static const LineField OCCUPATION_FIELD = {CARD_OCCUPATION, 24, 20};
static const int SEX_COLUMN = 14;

// The number line's fields stand one column further right in a file whose
// numbers take five digits ("Card 12345 Sex:").
static int number_line_shift(Session& session) {
    return card_number_digits(session.family) - 4;
}

// Edits one of the card's head texts; it is written back only when it changed.
static int edit_head_text(Session& session, int line, const LineField* field) {
    CardRecord* card = &session.family.current_card->card;
    char text[FIELD_MAX_WIDTH + 1];
    char before[FIELD_MAX_WIDTH + 1];
    card_text(card, field->text, text, sizeof text);
    text[field->width] = '\0';
    strcpy(before, text);
    int key = edit_form_field(line, field->col, text, field->width, colours.entry_attr);
    if (strcmp(before, text) != 0) card_set_text(card, field->text, text);
    return key;
}

// Runs the fields of a fixed line from the first: Enter goes to the next, Up
// to the one before; the line ends before the first or after the last field,
// on Down and on ESC. Returns the last field's key.
static int edit_fixed_line(Session& session, int line, const LineField* fields, int count, bool with_sex) {
    int last = count + (with_sex ? 1 : 0);
    int index = 1;
    int key = KEY_ENTER;
    while (index >= 1 && index <= last) {
        if (with_sex && index == 1) {
            uint8_t flags = card_flags(&session.family.current_card->card);
            bool changed_before = text_changed;
            text_changed = false;
            key = edit_sex(line, SEX_COLUMN + number_line_shift(session), &flags, colours.entry_attr);
            if (text_changed) {
                card_set_flags(&session.family.current_card->card, flags);
                // A parent's sex decides its place among a child's parents.
                sort_parents_of_children(session.family, session.family.current_card);
            }
            text_changed = text_changed || changed_before;
        } else {
            LineField field = fields[index - 1 - (with_sex ? 1 : 0)];
            if (with_sex) field.col += number_line_shift(session);
            key = edit_head_text(session, line, &field);
        }
        index = next_field_index(key, index);
    }
    return key;
}

// The aka line: on No, the form of the additional names. A card without one
// is first asked whether it has one at all.
static int edit_aka_line(Session& session) {
    int answer = confirm_entry(0);
    if (answer != 'N') return answer;
    open_window(AKA_WINDOW);
    if (card_name_count(&session.family.current_card->card) <= 1) {
        put_text("\nEnter additional name for this person? ", colours.text_attr);
        int answer = 'Y';
        ask_yes_no('Y', &answer);
        if (answer != 'Y') {
            close_window();
            return KEY_ENTER;
        }
        clear_window();
    }
    int key = edit_name(session, session.family.current_card, NAME_WIDTH, 0, 1);
    close_window();
    redraw_top_lines(session, 1);
    return key;
}

// An event line: event n - 3 of the table. A stored event whose data lie
// beyond the card's buffer (a long event table) gets room first.
static int edit_event_row(Session& session, int n) {
    int event = n - 3;
    uint8_t* data = event_data(&session.family.current_card->card, event);
    for (int tries = 0; data == nullptr && tries < 2; tries++) {
        if (event < 0 || event >= EVENT_DEF_LIMIT || session.family.event_offset[event] == EVENT_NOT_STORED ||
            !card_entry_grow(session.family.current_card))
            break;
        data = event_data(&session.family.current_card->card, event);
    }
    int key = edit_event_line(session, event, data, n, 0);
    if (event == session.family.birth_event)
        sort_children_of_parents(session.family, session.family.current_card);
    return key;
}

int edit_card_line(Session& session, int n) {
    assert(session.family.current_card != nullptr);
    card_show_line(session, n);

    switch (n) {
        case 0: return edit_aka_line(session);
        case 1: return edit_fixed_line(session, n, &OCCUPATION_FIELD, 1, true);
        case 2: return edit_fixed_line(session, n, STREET_LINE, 3, false);
        case 3: return edit_fixed_line(session, n, CITY_LINE, 3, false);
        default: break;
    }
    if (n < first_spouse_line(session)) return edit_event_row(session, n);
    if (n < first_parent_line(session)) return edit_spouse_row(session, n);

    int offered = -1;
    if (n == first_parent_line(session) && (offered = offer_new_spouse(session)) >= 0) return offered;
    if (n < first_child_line(session)) return edit_parent_row(session, n);
    if (n == first_child_line(session) && (offered = offer_new_parent(session)) >= 0) return offered;
    if (n < comments_line(session)) return edit_child_row(session, n);
    if (n == comments_line(session)) return offer_new_child(session);

    // The comments: the text editor on the card's comment text, written back
    // into the card.
    return edit_card_comments(session, comments_line(session) + 1, 0);
}

} // namespace kinfolio
