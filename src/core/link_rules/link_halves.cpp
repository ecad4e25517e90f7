// Both halves of a relationship: room on both cards or on neither, taking a
// half out, finding the other card of a link, and removing a marriage from both
// cards with the repair of a half whose other half is missing.
//
// Room is made on one card and then on the other. When the second card cannot
// grow (the file is full, or memory is short), the first card's new bytes are
// taken out again and both counts lowered: a relationship is on both cards or
// on neither, never half made. Should the first card have needed an expansion
// record for its room, the record stays with it (expansions are never given
// back) and the card is marked changed, so that the record's number, already
// taken from the file, is written and the file keeps every record it counts.
//
// A link is repaired (removed from the card at hand only, with a notice) when
// it names card 0 or the card itself, when the number names no card (beyond the
// highest number in the file, or a deleted or expansion record), or when the
// other card holds no link back. A linked card that cannot be read now (a read
// failure, memory, a full desk) changes nothing: it may well be sound.
#include <cassert>

#include "link_rules/link_rules.h"
#include "platform/asker.h"

namespace kinfolio {

// Makes `size` bytes of room at first_at in `first`, then at second_at in
// `second`; ok, or FAILED_TOLD with neither card holding new bytes. *grew
// tells whether the first card gained an expansion record all the same.
Status make_link_room(DeskEntry* first, int first_at, DeskEntry* second, int second_at, int size,
                      bool* grew) {
    int expansions = card_entry_expansion_count(first);
    *grew = false;
    if (!card_area_resize(first, first_at, size).is_ok()) return Status(FAILED_TOLD);
    if (card_area_resize(second, second_at, size).is_ok()) return Status();
    // Taking out the bytes just put in cannot fail.
    (void)card_area_resize(first, first_at, -size);
    *grew = card_entry_expansion_count(first) != expansions;
    return Status(FAILED_TOLD);
}

Status link_counts_have_room(int count_a, int count_b) {
    if (count_a < LINK_COUNT_LIMIT && count_b < LINK_COUNT_LIMIT) return Status();
    return told("No room for more relationships on this card");
}

Status join_spouses(int at_current, DeskEntry* current, int at_other, DeskEntry* other) {
    assert(current && other && current != other);
    CardRecord* mine = &current->card;
    CardRecord* theirs = &other->card;
    bool grew = false;
    Status room = make_link_room(current, at_current, other, at_other, SPOUSE_LINK_SIZE, &grew);
    if (!room.is_ok()) {
        card_set_spouse_count(mine, card_spouse_count(mine) - 1);
        card_set_spouse_count(theirs, card_spouse_count(theirs) - 1);
        if (grew) card_mark_changed(current);
        return room;
    }
    card_put_le16(mine->bytes + CARD_HEAD_SIZE + at_current, card_number(theirs));
    card_put_le16(theirs->bytes + CARD_HEAD_SIZE + at_other, card_number(mine));
    // Both halves are whole and both cards marked changed before any question:
    // should the program be ended while a dialogue waits (the terminal
    // closed), the exit filing writes the marriage on both cards or on none.
    card_mark_changed(current);
    card_mark_changed(other);
    card_pin(current);
    card_pin(other);
    return Status();
}

void settle_spouses(FamilyFile& ff, DeskEntry* current, DeskEntry* other) {
    // An empty dialogue changes nothing, but the new link still takes its
    // place in both spouse lists.
    sort_spouses_of_spouses(ff, current);
    sort_spouses_of_spouses(ff, other);
    card_mark_changed(current);
    card_mark_changed(other);
    card_unpin(other);
    card_unpin(current);
}

Status join_parent_child(int at_in_child, DeskEntry* child, int at_in_parent, DeskEntry* parent) {
    assert(child && parent && child != parent);
    CardRecord* kid = &child->card;
    CardRecord* elder = &parent->card;
    bool grew = false;
    Status room = make_link_room(parent, at_in_parent, child, at_in_child, KIN_LINK_SIZE, &grew);
    if (!room.is_ok()) {
        card_set_parent_count(kid, card_parent_count(kid) - 1);
        card_set_child_count(elder, card_child_count(elder) - 1);
        if (grew) card_mark_changed(parent);
        return room;
    }
    int parent_i = link_parent_index(kid, at_in_child);
    int child_i = link_child_index(elder, at_in_parent);
    assert(parent_i >= 0 && child_i >= 0);
    KinLink up = {card_number(elder), 0}; // the child's link to its parent
    KinLink down = {card_number(kid), 0}; // the parent's link to its child
    // Both halves name each other (with the first name and relation) and both
    // cards are marked changed before any question, so that an end of the
    // program while a question waits files a whole link on both cards.
    parent_link_write(kid, parent_i, &up);
    child_link_write(elder, child_i, &down);
    card_mark_changed(child);
    card_mark_changed(parent);
    card_pin(child);
    card_pin(parent);
    return Status();
}

void settle_parent_child(FamilyFile& ff, DeskEntry* child, DeskEntry* parent) {
    sort_children_of_parents(ff, child);
    sort_parents_of_children(ff, parent);
    card_mark_changed(child);
    card_mark_changed(parent);
    card_unpin(parent);
    card_unpin(child);
}

// True when `number` is certainly not a card: beyond the file's cards, or a
// record that is no main card. A record that cannot be read is not certain.
static bool names_no_card(FamilyFile& ff, int number) {
    if (number <= 0 || number > ff.highest_number) return true;
    if (desk_find(ff, number) || cache_find(ff, number)) return false;
    uint8_t record[CARD_RECORD_SIZE];
    if (!card_record_read(ff, number, record)) return false;
    return record_kind(record) != RECORD_MAIN;
}

void drop_spouse_link(DeskEntry* entry, int i) {
    CardRecord* card = &entry->card;
    if (card_area_resize(entry, spouse_link_offset(card, i), -SPOUSE_LINK_SIZE).is_ok())
        card_set_spouse_count(card, card_spouse_count(card) - 1);
}
void drop_parent_link(DeskEntry* entry, int i) {
    CardRecord* card = &entry->card;
    if (card_area_resize(entry, parent_link_offset(card, i), -KIN_LINK_SIZE).is_ok())
        card_set_parent_count(card, card_parent_count(card) - 1);
}
void drop_child_link(DeskEntry* entry, int i) {
    CardRecord* card = &entry->card;
    if (card_area_resize(entry, child_link_offset(card, i), -KIN_LINK_SIZE).is_ok())
        card_set_child_count(card, card_child_count(card) - 1);
}

int find_parent_link(const CardRecord* card, int number) {
    KinLink link;
    for (int i = 0; i < card_parent_count(card); i++)
        if (parent_link_read(card, i, &link) && link.number == number) return i;
    return -1;
}
int find_child_link(const CardRecord* card, int number) {
    KinLink link;
    for (int i = 0; i < card_child_count(card); i++)
        if (child_link_read(card, i, &link) && link.number == number) return i;
    return -1;
}

Status take_linked_card(FamilyFile& ff, int number, DeskEntry** other, bool* no_card) {
    *no_card = false;
    *other = nullptr;
    if (!card_lookup(ff, number)) {
        *no_card = names_no_card(ff, number);
        return Status(FAILED_TOLD);
    }
    *other = desk_take(ff, number);
    if (!*other) return Status(FAILED_TOLD);
    card_pin(*other);
    return Status();
}

void remove_spouse_link(FamilyFile& ff, DeskEntry* entry, int i) {
    assert(entry);
    SpouseLink link;
    if (!spouse_link_read(&entry->card, i, &link)) return;
    int self = card_number(&entry->card);
    card_pin(entry);
    bool no_card = link.spouse == 0 || link.spouse == self;
    // A card that cannot be had was told of: other stays nullptr.
    DeskEntry* other = nullptr;
    if (!no_card) (void)take_linked_card(ff, link.spouse, &other, &no_card);
    if (other) {
        int j = find_spouse_link(&other->card, uint16_t(self));
        if (j >= 0) {
            drop_spouse_link(other, j);
            card_mark_changed(other);
        } else {
            tell(ff.asker(), "Bad Link Spouse's Card - Check Their Card For Invalid Spouse");
        }
        card_unpin(other);
        drop_spouse_link(entry, i);
        card_mark_changed(entry);
    } else if (no_card) {
        tell(ff.asker(), "Removing link to invalid spouse #%0*d", card_number_digits(ff), link.spouse);
        drop_spouse_link(entry, i);
        card_mark_changed(entry);
    }
    card_unpin(entry);
}

int remove_kin_link(FamilyFile& ff, DeskEntry* entry, int i, bool entry_is_parent, KinLinkDecision decide) {
    assert(entry);
    KinLink link;
    bool read =
        entry_is_parent ? child_link_read(&entry->card, i, &link) : parent_link_read(&entry->card, i, &link);
    if (!read) return 'N';
    int self = card_number(&entry->card);
    const char* word = entry_is_parent ? "child" : "parent";
    card_pin(entry);
    bool no_card = link.number == 0 || link.number == self;
    // A card that cannot be had was told of: other stays nullptr.
    DeskEntry* other = nullptr;
    if (!no_card) (void)take_linked_card(ff, link.number, &other, &no_card);
    int result = 'N';
    if (other) {
        int j = entry_is_parent ? find_parent_link(&other->card, self) : find_child_link(&other->card, self);
        if (j >= 0) {
            if (entry_is_parent)
                result = decide(ff, parent_link_offset(&other->card, j), other,
                                child_link_offset(&entry->card, i), entry);
            else
                result = decide(ff, parent_link_offset(&entry->card, i), entry,
                                child_link_offset(&other->card, j), other);
        } else {
            tell(ff.asker(), entry_is_parent ? "Bad Link Child's Card - Check Their Card For Invalid Parent"
                                             : "Bad Link Parent's Card - Check Their Card For Invalid Child");
            no_card = true;
        }
        card_unpin(other);
    } else if (no_card) {
        tell(ff.asker(), "Removing link to invalid %s #%0*d", word, card_number_digits(ff), link.number);
    }
    if (no_card) {
        if (entry_is_parent)
            drop_child_link(entry, i);
        else
            drop_parent_link(entry, i);
        card_mark_changed(entry);
        result = 'Y';
    }
    card_unpin(entry);
    return result;
}

} // namespace kinfolio
