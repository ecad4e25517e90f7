// Both halves of a relationship: room on both cards or on neither, taking a
// half out, finding the other card of a link, and removing a marriage from both
// cards with the repair of a half whose other half is missing.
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
// `second`; 1, or 0 with neither card holding new bytes. *grew tells whether
// the first card gained an expansion record all the same.
int make_link_room(DeskEntry* first, int first_at, DeskEntry* second, int second_at, int size, bool* grew) {
    int expansions = card_entry_expansion_count(first);
    *grew = false;
    if (card_area_resize(first, first_at, size) != 1) return 0;
    if (card_area_resize(second, second_at, size) == 1) return 1;
    card_area_resize(first, first_at, -size);
    *grew = card_entry_expansion_count(first) != expansions;
    return 0;
}

int link_counts_have_room(int count_a, int count_b) {
    if (count_a < LINK_COUNT_LIMIT && count_b < LINK_COUNT_LIMIT) return 1;
    tell("No room for more relationships on this card");
    return 0;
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
    if (card_area_resize(entry, spouse_link_offset(card, i), -SPOUSE_LINK_SIZE))
        card_set_spouse_count(card, card_spouse_count(card) - 1);
}
void drop_parent_link(DeskEntry* entry, int i) {
    CardRecord* card = &entry->card;
    if (card_area_resize(entry, parent_link_offset(card, i), -KIN_LINK_SIZE))
        card_set_parent_count(card, card_parent_count(card) - 1);
}
void drop_child_link(DeskEntry* entry, int i) {
    CardRecord* card = &entry->card;
    if (card_area_resize(entry, child_link_offset(card, i), -KIN_LINK_SIZE))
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

DeskEntry* take_linked_card(FamilyFile& ff, int number, bool* no_card) {
    *no_card = false;
    DeskEntry* other = card_lookup(ff, number);
    if (!other) {
        *no_card = names_no_card(ff, number);
        return nullptr;
    }
    other = desk_take(ff, number);
    if (other) card_pin(other);
    return other;
}

void remove_spouse_link(FamilyFile& ff, DeskEntry* entry, int i) {
    assert(entry);
    SpouseLink link;
    if (!spouse_link_read(&entry->card, i, &link)) return;
    int self = card_number(&entry->card);
    card_pin(entry);
    bool no_card = link.spouse == 0 || link.spouse == self;
    DeskEntry* other = no_card ? nullptr : take_linked_card(ff, link.spouse, &no_card);
    if (other) {
        int j = find_spouse_link(&other->card, uint16_t(self));
        if (j >= 0) {
            drop_spouse_link(other, j);
            card_mark_changed(other);
        } else {
            tell("Bad Link Spouse's Card - Check Their Card For Invalid Spouse");
        }
        card_unpin(other);
        drop_spouse_link(entry, i);
        card_mark_changed(entry);
    } else if (no_card) {
        tell("Removing link to invalid spouse #%04d", link.spouse);
        drop_spouse_link(entry, i);
        card_mark_changed(entry);
    }
    card_unpin(entry);
}

} // namespace kinfolio
