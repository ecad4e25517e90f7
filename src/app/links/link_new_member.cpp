// Linking the member add_member returned to the current card, and offering the
// links that follow from it: a new spouse becomes a parent of the children
// already recorded, a new parent's spouses parents of the current card, a new
// child a child of the current card's spouses.
#include <cassert>

#include "links/links.h"
#include "form/form.h"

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
static void offer_children(Session& session, DeskEntry* from, DeskEntry* parent) {
    LinkedCards children;
    children_of(from, &children);
    for (int i = 0; i < children.count; i++) cross_link(session, children.numbers[i], parent);
}

// Offers cross_link (child, spouse) for every spouse of `of`.
static void offer_spouses(Session& session, int child, DeskEntry* of) {
    LinkedCards spouses;
    spouses_of(of, &spouses);
    for (int i = 0; i < spouses.count; i++) {
        DeskEntry* spouse = card_get(session.family, spouses.numbers[i]);
        if (!spouse) continue;
        card_pin(spouse);
        cross_link(session, child, spouse);
        card_unpin(spouse);
    }
}

// Makes a new spouse link between the two cards and offers each one's children
// as the other's. 0 when either card has no room for another link.
static int link_new_spouse(Session& session, DeskEntry* one, DeskEntry* other) {
    int one_count = card_spouse_count(&one->card);
    int other_count = card_spouse_count(&other->card);
    if (!link_counts_have_room(one_count, other_count).is_ok()) return 0;
    card_set_spouse_count(&one->card, one_count + 1);
    card_set_spouse_count(&other->card, other_count + 1);
    int linked = link_spouses(session, spouse_link_offset(&one->card, one_count), one,
                              spouse_link_offset(&other->card, other_count), other);
    if (linked) {
        offer_children(session, one, other);
        offer_children(session, other, one);
    }
    return linked;
}

// Makes a new parent link on the child's card and its child link on the
// parent's, then offers the parent's spouses as the child's other parents. The
// same whichever of the two is the new member. 0 when either card has no room.
static int link_new_parent_child(Session& session, DeskEntry* child, DeskEntry* parent) {
    int parents = card_parent_count(&child->card);
    int children = card_child_count(&parent->card);
    if (!link_counts_have_room(parents, children).is_ok()) return 0;
    card_set_parent_count(&child->card, parents + 1);
    card_set_child_count(&parent->card, children + 1);
    int linked = link_parent_child(session, parent_link_offset(&child->card, parents), child,
                                   child_link_offset(&parent->card, children), parent);
    if (linked) offer_spouses(session, card_number(&child->card), parent);
    return linked;
}

int link_new_member(Session& session, int kind, DeskEntry* member) {
    assert(member && session.family.current_card);
    assert(member != session.family.current_card);
    DeskEntry* current = session.family.current_card;
    card_pin(current);
    card_pin(member);
    int linked = 0;
    if (kind == MEMBER_SPOUSE)
        linked = link_new_spouse(session, current, member);
    else if (kind == MEMBER_PARENT)
        linked = link_new_parent_child(session, current, member);
    else
        linked = link_new_parent_child(session, member, current);
    card_unpin(member);
    card_unpin(current);
    return linked;
}

} // namespace kinfolio
