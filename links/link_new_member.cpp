// Linking the member add_member returned to the current card, and offering the
// links that follow from it: a new spouse becomes a parent of the children
// already recorded, a new parent's spouses parents of the current card, a new
// child a child of the current card's spouses.
#include <cassert>

#include "links/links.h"

namespace kinfolio {

// The numbers of a card's children or spouses, taken before any link is
// offered: every link made moves the card's bytes and may sort its lists.
struct LinkedCards {
    int count;
    uint16_t numbers[255]; // the counts are bytes
};

static void children_of(const DeskEntry* entry, LinkedCards* out) {
    out->count = 0;
    KinLink link;
    for (int i = 0; i < card_child_count(&entry->card) && out->count < 255; i++)
        if (child_link_read(&entry->card, i, &link) && link.number != 0)
            out->numbers[out->count++] = link.number;
}

static void spouses_of(const DeskEntry* entry, LinkedCards* out) {
    out->count = 0;
    SpouseLink link;
    for (int i = 0; i < card_spouse_count(&entry->card) && out->count < 255; i++)
        if (spouse_link_read(&entry->card, i, &link) && link.spouse != 0)
            out->numbers[out->count++] = link.spouse;
}

// Offers cross_link (child, parent) for every child of `from`.
static void offer_children(DeskEntry* from, DeskEntry* parent) {
    LinkedCards children;
    children_of(from, &children);
    for (int i = 0; i < children.count; i++) cross_link(children.numbers[i], parent);
}

// Offers cross_link (child, spouse) for every spouse of `of`.
static void offer_spouses(int child, DeskEntry* of) {
    LinkedCards spouses;
    spouses_of(of, &spouses);
    for (int i = 0; i < spouses.count; i++) {
        DeskEntry* spouse = card_get(spouses.numbers[i]);
        if (!spouse) continue;
        card_pin(spouse);
        cross_link(child, spouse);
        card_unpin(spouse);
    }
}

int link_new_member(int kind, DeskEntry* member) {
    assert(member && current_card);
    assert(member != current_card);
    DeskEntry* current = current_card;
    CardRecord* mine = &current->card;
    CardRecord* theirs = &member->card;
    card_pin(current);
    card_pin(member);
    int linked = 0;
    if (kind == MEMBER_SPOUSE) {
        int my_count = card_spouse_count(mine);
        int their_count = card_spouse_count(theirs);
        if (!link_counts_have_room(my_count, their_count)) {
            card_unpin(member);
            card_unpin(current);
            return 0;
        }
        card_set_spouse_count(mine, my_count + 1);
        card_set_spouse_count(theirs, their_count + 1);
        linked = link_spouses(spouse_link_offset(mine, my_count), current,
                              spouse_link_offset(theirs, their_count), member);
        if (linked) {
            offer_children(current, member);
            offer_children(member, current);
        }
    } else if (kind == MEMBER_PARENT) {
        int parents = card_parent_count(mine);
        int children = card_child_count(theirs);
        if (!link_counts_have_room(parents, children)) {
            card_unpin(member);
            card_unpin(current);
            return 0;
        }
        card_set_parent_count(mine, parents + 1);
        card_set_child_count(theirs, children + 1);
        linked = link_parent_child(parent_link_offset(mine, parents), current,
                                   child_link_offset(theirs, children), member);
        if (linked) offer_spouses(card_number(mine), member);
    } else {
        int parents = card_parent_count(theirs);
        int children = card_child_count(mine);
        if (!link_counts_have_room(parents, children)) {
            card_unpin(member);
            card_unpin(current);
            return 0;
        }
        card_set_parent_count(theirs, parents + 1);
        card_set_child_count(mine, children + 1);
        linked = link_parent_child(parent_link_offset(theirs, parents), member,
                                   child_link_offset(mine, children), current);
        if (linked) offer_spouses(card_number(theirs), current);
    }
    card_unpin(member);
    card_unpin(current);
    return linked;
}

} // namespace kinfolio
