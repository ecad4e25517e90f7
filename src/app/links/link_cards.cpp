// Making the two halves of a relationship: room for a link on each card, each
// link naming the other card, then the questions that fill them.
//
// Room is made on one card and then on the other. When the second card cannot
// grow (the file is full, or memory is short), the first card's new bytes are
// taken out again and both counts lowered: a relationship is on both cards or
// on neither, never half made. Should the first card have needed an expansion
// record for its room, the record stays with it (expansions are never given
// back) and the card is marked changed, so that the record's number, already
// taken from the file, is written and the file keeps every record it counts.
#include <cassert>

#include "links/links.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

int link_spouses(int at_current, DeskEntry* current, int at_other, DeskEntry* other) {
    assert(current && other && current != other);
    CardRecord* mine = &current->card;
    CardRecord* theirs = &other->card;
    bool grew = false;
    if (!make_link_room(current, at_current, other, at_other, SPOUSE_LINK_SIZE, &grew)) {
        card_set_spouse_count(mine, card_spouse_count(mine) - 1);
        card_set_spouse_count(theirs, card_spouse_count(theirs) - 1);
        if (grew) card_mark_changed(current);
        return 0;
    }
    card_put_le16(mine->bytes + CARD_HEAD_SIZE + at_current, card_number(theirs));
    card_put_le16(theirs->bytes + CARD_HEAD_SIZE + at_other, card_number(mine));
    // Both halves are whole and both cards marked changed before any question:
    // should the program be ended while the dialogue waits (the terminal
    // closed), the exit filing writes the marriage on both cards or on none.
    card_mark_changed(current);
    card_mark_changed(other);

    card_pin(current);
    card_pin(other);
    edit_marriage(at_current, current);
    // An empty dialogue changes nothing, but the new link still takes its
    // place in both spouse lists.
    sort_spouses_of_spouses(session().family, current);
    sort_spouses_of_spouses(session().family, other);
    card_mark_changed(current);
    card_mark_changed(other);
    card_unpin(other);
    card_unpin(current);
    return 1;
}

int link_parent_child(int at_in_child, DeskEntry* child, int at_in_parent, DeskEntry* parent) {
    assert(child && parent && child != parent);
    CardRecord* kid = &child->card;
    CardRecord* elder = &parent->card;
    bool grew = false;
    if (!make_link_room(parent, at_in_parent, child, at_in_child, KIN_LINK_SIZE, &grew)) {
        card_set_parent_count(kid, card_parent_count(kid) - 1);
        card_set_child_count(elder, card_child_count(elder) - 1);
        if (grew) card_mark_changed(parent);
        return 0;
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
    kin_set_name_choice(&up, choose_name("Parent", parent, 0));
    kin_set_name_choice(&down, choose_name("Child", child, 0));
    choose_relation(&down, &up);
    parent_link_write(kid, parent_i, &up);
    child_link_write(elder, child_i, &down);
    sort_children_of_parents(session().family, child);
    sort_parents_of_children(session().family, parent);
    card_mark_changed(child);
    card_mark_changed(parent);
    card_unpin(parent);
    card_unpin(child);
    return 1;
}

} // namespace kinfolio
