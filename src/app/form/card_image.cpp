// The card image: which line shows what, and the texts of the card's own
// lines (aka, number and address). The event lines and the lines of linked
// cards are built in event_line.cpp and link_lines.cpp.
//
// Formats are used as they stand: a width pads a shorter text but never cuts
// a longer one, so an overlong field pushes the rest of its line right. Only
// the buffer's size cuts a line.
#include "form/form.h"

#include "cards/cards.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace kinfolio {

// A text of the card's head, or the underscores that show where it goes.
static const char* head_text(const CardRecord* card, CardText field, char* out, size_t n, const char* blank) {
    if (card_text(card, field, out, n) <= 0) return blank;
    return out;
}

// The events of the open file, as far as the table can hold them; a table
// without even its marriage event still leaves the groups after the address.
static int image_event_count(Session& session) {
    int count = event_count(&session.family.event_table);
    if (count > EVENT_DEF_LIMIT) count = EVENT_DEF_LIMIT;
    if (count < 1) count = 1;
    return count;
}

// The first line of the spouse pairs.
int first_spouse_line(Session& session) {
    return image_event_count(session) + 3;
}

// The first parent line.
int first_parent_line(Session& session) {
    assert(session.family.current_card != nullptr);
    return first_spouse_line(session) + 2 * card_spouse_count(&session.family.current_card->card);
}

// The first line of the child pairs.
int first_child_line(Session& session) {
    assert(session.family.current_card != nullptr);
    return first_parent_line(session) + card_parent_count(&session.family.current_card->card);
}

// The "Comments:" label; the comment text follows it.
int comments_line(Session& session) {
    assert(session.family.current_card != nullptr);
    return first_child_line(session) + 2 * card_child_count(&session.family.current_card->card);
}

// Line 0: "aka: " and each name after the primary one followed by "; ";
// "(none)" when the block holds the primary name alone, nothing more when the
// block is empty.
static char* format_aka_line(char* buffer, const CardRecord* card) {
    int length = snprintf(buffer, CARD_LINE_SIZE, "aka: ");
    int names_length = card_names_length(card);
    if (names_length < 1) return buffer;
    const char* primary = card_name(card, 0);
    // A primary name without its zero fills the whole block: no other name.
    size_t primary_length = primary ? strlen(primary) : size_t(names_length);
    if (size_t(names_length - 1) <= primary_length) {
        snprintf(buffer + length, size_t(CARD_LINE_SIZE - length), "(none)");
        return buffer;
    }
    for (int i = 1; length < CARD_LINE_SIZE - 1; i++) {
        const char* name = card_name(card, i);
        if (name == nullptr) break;
        length += snprintf(buffer + length, size_t(CARD_LINE_SIZE - length), "%s; ", name);
    }
    return buffer;
}

// Line 1: card number, sex character and occupation. A card not yet given a
// number shows "____" (one "_" more in a 1.2 file, whose numbers take five
// digits).
static char* format_number_line(Session& session, char* buffer, const CardRecord* card) {
    char occupation[32];
    const char* occupation_text =
        head_text(card, CARD_OCCUPATION, occupation, sizeof occupation, "____________________");
    char sex = SEX_CHARS[card_sex(card) & SEX_MASK];
    int number = card_number(card);
    if (number == 0)
        snprintf(buffer, CARD_LINE_SIZE, "Card %.*s Sex:%c  Occup: %-20s ",
                 card_number_digits(session.family), "_____", sex, occupation_text);
    else
        snprintf(buffer, CARD_LINE_SIZE, "Card %0*d Sex:%c  Occup: %-20s ",
                 card_number_digits(session.family), number, sex, occupation_text);
    return buffer;
}

// Line 2: street, county and phone.
static char* format_street_line(char* buffer, const CardRecord* card) {
    char street[32], county[16], phone[20];
    snprintf(buffer, CARD_LINE_SIZE, "Street:%-25s(County:%-11s)Phone:%12s",
             head_text(card, CARD_STREET, street, sizeof street, "_________________________"),
             head_text(card, CARD_COUNTY, county, sizeof county, "___________"),
             head_text(card, CARD_PHONE, phone, sizeof phone, "_______________"));
    return buffer;
}

// Line 3: city, state and zip.
static char* format_city_line(char* buffer, const CardRecord* card) {
    char city[32], state[8], zip[16];
    snprintf(buffer, CARD_LINE_SIZE, "City:%-24s State %-2s %-8s",
             head_text(card, CARD_CITY, city, sizeof city, "________________________"),
             head_text(card, CARD_STATE, state, sizeof state, "__"),
             head_text(card, CARD_ZIP, zip, sizeof zip, "___________"));
    return buffer;
}

// Builds line n of current_card, comparing n with the group boundaries in
// the order of the image.
const char* card_image_line(Session& session, char* buffer, int n) {
    assert(buffer != nullptr);
    assert(session.family.current_card != nullptr);
    assert(n >= 0);
    const CardRecord* card = &session.family.current_card->card;
    buffer[0] = '\0';

    if (n <= 0) return format_aka_line(buffer, card);
    if (n == 1) return format_number_line(session, buffer, card);
    if (n == 2) return format_street_line(buffer, card);
    if (n == 3) return format_city_line(buffer, card);
    if (n < first_spouse_line(session))
        return format_event_line(session, buffer, n - 3, event_data(card, n - 3));
    if (n < first_parent_line(session)) {
        int at = n - first_spouse_line(session);
        SpouseLink link;
        if (!spouse_link_read(card, at / 2, &link)) memset(&link, 0, sizeof link);
        return format_spouse_line(session, buffer, &link, at % 2);
    }
    if (n < first_child_line(session)) {
        KinLink link;
        if (!parent_link_read(card, n - first_parent_line(session), &link)) memset(&link, 0, sizeof link);
        return format_parent_line(session, buffer, &link);
    }
    if (n < comments_line(session)) {
        int at = n - first_child_line(session);
        KinLink link;
        if (!child_link_read(card, at / 2, &link)) memset(&link, 0, sizeof link);
        return format_child_line(session, buffer, &link, at % 2);
    }
    if (n == comments_line(session)) {
        snprintf(buffer, CARD_LINE_SIZE, "Comments:");
        return buffer;
    }
    const char* comments = card_comments(card);
    return comments ? comments : "";
}

} // namespace kinfolio
