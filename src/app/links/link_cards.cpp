// Making a relationship from the card form: both halves made by the rules
// (link_rules/link_halves.cpp), then the questions that fill them, then the
// lists put in order.
#include <cassert>

#include "links/links.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

int link_spouses(Session& session, int at_current, DeskEntry* current, int at_other, DeskEntry* other) {
    if (!join_spouses(at_current, current, at_other, other).is_ok()) return 0;
    edit_marriage(session, at_current, current);
    settle_spouses(session.family, current, other);
    return 1;
}

int link_parent_child(Session& session, int at_in_child, DeskEntry* child, int at_in_parent,
                      DeskEntry* parent) {
    if (!join_parent_child(at_in_child, child, at_in_parent, parent).is_ok()) return 0;
    CardRecord* kid = &child->card;
    CardRecord* elder = &parent->card;
    int parent_i = link_parent_index(kid, at_in_child);
    int child_i = link_child_index(elder, at_in_parent);
    KinLink up, down;
    parent_link_read(kid, parent_i, &up);
    child_link_read(elder, child_i, &down);
    kin_set_name_choice(&up, choose_name("Parent", parent, 0));
    kin_set_name_choice(&down, choose_name("Child", child, 0));
    choose_relation(&down, &up);
    parent_link_write(kid, parent_i, &up);
    child_link_write(elder, child_i, &down);
    settle_parent_child(session.family, child, parent);
    return 1;
}

} // namespace kinfolio
