// The lines of the linked cards on the card image: two lines for each
// spouse, one for each parent, two for each child. The other card is fetched
// (card_lookup) for the relation word, which follows its sex, and for the
// name this card shows for it.
#include "form/form.h"

#include "cards/cards.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace kinfolio {

static const char* const NO_NAME = "______________________________"; // 30 underscores
static const int LINKED_NAME_SIZE = 256;                             // a names block holds 255 bytes at most
// An event line is at most 7 + 26 + 6 + 24 characters; this bounds the copy.
static const int EVENT_LINE_MAX = 100;

// What a line shows of the linked card.
struct LinkedCard {
    const DeskEntry* entry; // nullptr: no card, or one that cannot be fetched
    int sex;                // sex code, 0 when there is no card
    char name[LINKED_NAME_SIZE];
};

// Fetches card `number` and takes its sex and the name `choice` names (else
// its primary name, else underscores). Card 0 is no card and is not looked
// up; a card that cannot be fetched has been reported by card_lookup.
static void linked_card(Session& session, int number, int choice, LinkedCard* out) {
    out->entry = nullptr;
    out->sex = SEX_NOT_GIVEN;
    snprintf(out->name, sizeof out->name, "%s", NO_NAME);
    if (number == 0) return;
    const DeskEntry* entry = card_lookup(session.family, number);
    if (entry == nullptr) return;
    out->entry = entry;
    out->sex = card_sex(&entry->card);
    const char* name = card_name(&entry->card, choice);
    if (name == nullptr) name = card_name(&entry->card, 0);
    if (name != nullptr && name[0] != '\0') snprintf(out->name, sizeof out->name, "%s", name);
}

// The name of an end reason or a relation; a code beyond the table (only a
// damaged card holds one) shows as the table's last entry, "Other".
template <size_t N>
static const char* code_name(const char (*names)[N], int count, int code) {
    return (code >= 0 && code < count) ? names[code] : names[count - 1];
}

// The display style of marriage dates: the marriage event's type.
static int marriage_style(Session& session) {
    if (session.family.marriage_event < 0 || session.family.marriage_event >= EVENT_DEF_LIMIT)
        return DAY_FIRST;
    return session.family.event_table.defs[session.family.marriage_event].type;
}

// The first or second line of a spouse pair.
char* format_spouse_line(Session& session, char* buffer, const SpouseLink* link, int part) {
    assert(buffer != nullptr);
    assert(link != nullptr);
    assert(part == 0 || part == 1);
    int reason = spouse_end_reason(link);
    if (part == 0) {
        LinkedCard spouse;
        linked_card(session, link->spouse, spouse_name_choice(link), &spouse);
        int length =
            snprintf(buffer, CARD_LINE_SIZE, "%s Card %0*d:%-30s", relation_word(RELATION_SPOUSE, spouse.sex),
                     card_number_digits(session.family), link->spouse, spouse.name);
        if (reason != 0 && length < CARD_LINE_SIZE - 1) {
            char end_text[DATE_TEXT_SIZE];
            snprintf(buffer + length, size_t(CARD_LINE_SIZE - length), "|to%s",
                     format_date(end_text, link->end, marriage_style(session)));
        }
        return buffer;
    }

    uint8_t data[DATE_EVENT_SIZE];
    card_put_le32(data, link->marriage_date);
    memcpy(data + 4, link->marriage_place, sizeof link->marriage_place);
    char event_text[CARD_LINE_SIZE];
    format_event_line(session, event_text, session.family.marriage_event, data);
    if (reason != 0)
        snprintf(buffer, CARD_LINE_SIZE, "    %.*s(%s)", EVENT_LINE_MAX, event_text,
                 code_name(END_REASON_NAMES, END_REASON_COUNT, reason));
    else
        snprintf(buffer, CARD_LINE_SIZE, "    %.*s", EVENT_LINE_MAX, event_text);
    return buffer;
}

// The line of one parent.
char* format_parent_line(Session& session, char* buffer, const KinLink* link) {
    assert(buffer != nullptr);
    assert(link != nullptr);
    LinkedCard parent;
    linked_card(session, link->number, kin_name_choice(link), &parent);
    snprintf(buffer, CARD_LINE_SIZE, "%s Card %0*d:%-30s (%s)", relation_word(RELATION_PARENT, parent.sex),
             card_number_digits(session.family), link->number, parent.name,
             code_name(KIN_RELATION_NAMES, KIN_RELATION_COUNT, kin_relation(link)));
    return buffer;
}

// The first or second line of a child pair.
char* format_child_line(Session& session, char* buffer, const KinLink* link, int part) {
    assert(buffer != nullptr);
    assert(link != nullptr);
    assert(part == 0 || part == 1);
    LinkedCard child;
    linked_card(session, link->number, kin_name_choice(link), &child);
    if (part == 0) {
        snprintf(buffer, CARD_LINE_SIZE, "%s Card %0*d:%-30s (%s)", relation_word(RELATION_CHILD, child.sex),
                 card_number_digits(session.family), link->number, child.name,
                 code_name(KIN_RELATION_NAMES, KIN_RELATION_COUNT, kin_relation(link)));
        return buffer;
    }

    // The child's birth: date and place from the child's head, empty when the
    // child cannot be had.
    uint8_t data[DATE_EVENT_SIZE] = {};
    if (child.entry != nullptr) {
        card_put_le32(data, card_birth_date(&child.entry->card));
        char place[DATE_EVENT_SIZE - 4] = {};
        card_text(&child.entry->card, CARD_BIRTH_PLACE, place, sizeof place);
        memcpy(data + 4, place, sizeof place);
    }
    char event_text[CARD_LINE_SIZE];
    format_event_line(session, event_text, session.family.birth_event, data);
    snprintf(buffer, CARD_LINE_SIZE, "    %.*s", EVENT_LINE_MAX, event_text);
    return buffer;
}

} // namespace kinfolio
