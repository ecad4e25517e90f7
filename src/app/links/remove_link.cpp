// Removing a relationship from both cards, altering a parent-child link, and
// repairing links whose other half is missing.
//
// A link is repaired (removed from the card at hand only, with a message) when
// it names card 0 or the card itself, when the number names no card (beyond the
// highest number in the file, or a deleted or expansion record), or when the
// other card holds no link back. A linked card that cannot be read now (a read
// failure, memory, a full desk) changes nothing: it may well be sound.
#include <cassert>

#include "files/files.h"
#include "links/links.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

int confirm_delete_link() {
    open_window(CONFIRM_WINDOW);
    put_text("\nChanges will affect both cards", colours.text_attr);
    put_text("\n\nDo you wish to delete this relationship? ", colours.text_attr);
    int answer = 'N';
    int key = ask_yes_no('N', &answer);
    if (key == KEY_ESC) return KEY_ESC;
    return answer;
}

// True when `number` is certainly not a card: beyond the file's cards, or a
// record that is no main card. A record that cannot be read is not certain.
static bool names_no_card(int number) {
    if (number <= 0 || number > session().family.highest_number) return true;
    if (desk_find(session().family, number) || cache_find(session().family, number)) return false;
    uint8_t record[CARD_RECORD_SIZE];
    if (!card_record_read(session().family, number, record)) return false;
    return record_kind(record) != RECORD_MAIN;
}

// Takes link i of a list out of the card's bytes and lowers its count.
static void drop_spouse(DeskEntry* entry, int i) {
    CardRecord* card = &entry->card;
    if (card_area_resize(entry, spouse_link_offset(card, i), -SPOUSE_LINK_SIZE))
        card_set_spouse_count(card, card_spouse_count(card) - 1);
}
static void drop_parent(DeskEntry* entry, int i) {
    CardRecord* card = &entry->card;
    if (card_area_resize(entry, parent_link_offset(card, i), -KIN_LINK_SIZE))
        card_set_parent_count(card, card_parent_count(card) - 1);
}
static void drop_child(DeskEntry* entry, int i) {
    CardRecord* card = &entry->card;
    if (card_area_resize(entry, child_link_offset(card, i), -KIN_LINK_SIZE))
        card_set_child_count(card, card_child_count(card) - 1);
}

// The index of the first kin link of the list that names `number`, or -1.
static int find_parent(const CardRecord* card, int number) {
    KinLink link;
    for (int i = 0; i < card_parent_count(card); i++)
        if (parent_link_read(card, i, &link) && link.number == number) return i;
    return -1;
}
static int find_child(const CardRecord* card, int number) {
    KinLink link;
    for (int i = 0; i < card_child_count(card); i++)
        if (child_link_read(card, i, &link) && link.number == number) return i;
    return -1;
}

// The other card of a link, on the desk and pinned; nullptr when it cannot be
// had. *no_card tells whether the number certainly names no card.
static DeskEntry* take_other(int number, bool* no_card) {
    *no_card = false;
    DeskEntry* other = card_lookup(session().family, number);
    if (!other) {
        *no_card = names_no_card(number);
        return nullptr;
    }
    other = desk_take(session().family, number);
    if (other) card_pin(other);
    return other;
}

void remove_spouse_link(DeskEntry* entry, int i) {
    assert(entry);
    SpouseLink link;
    if (!spouse_link_read(&entry->card, i, &link)) return;
    int self = card_number(&entry->card);
    card_pin(entry);
    bool no_card = link.spouse == 0 || link.spouse == self;
    DeskEntry* other = no_card ? nullptr : take_other(link.spouse, &no_card);
    if (other) {
        int j = find_spouse_link(&other->card, uint16_t(self));
        if (j >= 0) {
            drop_spouse(other, j);
            card_mark_changed(other);
        } else {
            message_box("Bad Link Spouse's Card - Check Their Card For Invalid Spouse");
        }
        card_unpin(other);
        drop_spouse(entry, i);
        card_mark_changed(entry);
    } else if (no_card) {
        message_box("Removing link to invalid spouse #%04d", link.spouse);
        drop_spouse(entry, i);
        card_mark_changed(entry);
    }
    card_unpin(entry);
}

// remove_child_link and remove_parent_link: the entry's link i of `list`
// (children when the entry is the parent), matched on the other card.
static int remove_kin_link(DeskEntry* entry, int i, bool entry_is_parent) {
    assert(entry);
    KinLink link;
    bool read =
        entry_is_parent ? child_link_read(&entry->card, i, &link) : parent_link_read(&entry->card, i, &link);
    if (!read) return 'N';
    int self = card_number(&entry->card);
    const char* word = entry_is_parent ? "child" : "parent";
    card_pin(entry);
    bool no_card = link.number == 0 || link.number == self;
    DeskEntry* other = no_card ? nullptr : take_other(link.number, &no_card);
    int result = 'N';
    if (other) {
        int j = entry_is_parent ? find_parent(&other->card, self) : find_child(&other->card, self);
        if (j >= 0) {
            if (entry_is_parent)
                result = delete_or_alter(parent_link_offset(&other->card, j), other,
                                         child_link_offset(&entry->card, i), entry);
            else
                result = delete_or_alter(parent_link_offset(&entry->card, i), entry,
                                         child_link_offset(&other->card, j), other);
        } else {
            message_box(entry_is_parent ? "Bad Link Child's Card - Check Their Card For Invalid Parent"
                                        : "Bad Link Parent's Card - Check Their Card For Invalid Child");
            no_card = true;
        }
        card_unpin(other);
    } else if (no_card) {
        message_box("Removing link to invalid %s #%04d", word, link.number);
    }
    if (no_card) {
        if (entry_is_parent)
            drop_child(entry, i);
        else
            drop_parent(entry, i);
        card_mark_changed(entry);
        result = 'Y';
    }
    card_unpin(entry);
    return result;
}

int remove_child_link(DeskEntry* entry, int i) {
    return remove_kin_link(entry, i, true);
}

int remove_parent_link(DeskEntry* entry, int i) {
    return remove_kin_link(entry, i, false);
}

int delete_or_alter(int at_child, DeskEntry* child, int at_parent, DeskEntry* parent) {
    assert(child && parent && child != parent);
    int up_i = link_parent_index(&child->card, at_child);
    int down_i = link_child_index(&parent->card, at_parent);
    assert(up_i >= 0 && down_i >= 0);
    card_pin(child);
    card_pin(parent);
    int result;
    int answer = confirm_delete_link();
    if (answer == 'Y') {
        // The counts go down with the bytes, so that each card is whole
        // again before it is marked changed.
        drop_parent(child, up_i);
        drop_child(parent, down_i);
        result = 'Y';
    } else if (answer == KEY_ESC) {
        result = KEY_ESC;
    } else {
        clear_window();
        put_text("\nDo you wish to alter the relationsip? ", colours.text_attr);
        int alter = 'N';
        result = ask_yes_no('N', &alter);
        if (result != KEY_ESC && alter == 'Y') {
            KinLink up, down;
            parent_link_read(&child->card, up_i, &up);
            child_link_read(&parent->card, down_i, &down);
            kin_set_name_choice(&up, choose_name("Parent", parent, kin_name_choice(&up)));
            kin_set_name_choice(&down, choose_name("Child", child, kin_name_choice(&down)));
            choose_relation(&down, &up);
            parent_link_write(&child->card, up_i, &up);
            child_link_write(&parent->card, down_i, &down);
            sort_children_of_parents(child);
            sort_parents_of_children(parent);
            result = 'M';
        }
    }
    if (result == 'Y' || result == 'M') {
        card_mark_changed(child);
        card_mark_changed(parent);
    }
    close_window();
    card_unpin(parent);
    card_unpin(child);
    return result;
}

} // namespace kinfolio
