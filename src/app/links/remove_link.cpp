// Removing a relationship from both cards, altering a parent-child link, and
// repairing links whose other half is missing.
//
// A link is repaired (removed from the card at hand only, with a message) when
// it names card 0 or the card itself, when the number names no card (beyond the
// highest number in the file, or a deleted or expansion record), or when the
// other card holds no link back. A linked card that cannot be read now (a read
// failure, memory, a full desk) changes nothing: it may well be sound.
#include <cassert>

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
    DeskEntry* other = no_card ? nullptr : take_linked_card(session().family, link.number, &no_card);
    int result = 'N';
    if (other) {
        int j = entry_is_parent ? find_parent_link(&other->card, self) : find_child_link(&other->card, self);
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
            drop_child_link(entry, i);
        else
            drop_parent_link(entry, i);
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
        drop_parent_link(child, up_i);
        drop_child_link(parent, down_i);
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
            sort_children_of_parents(session().family, child);
            sort_parents_of_children(session().family, parent);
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
