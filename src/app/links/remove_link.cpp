// Removing a relationship from the card form: the question before a link is
// deleted, and deleting or altering a parent-child link. The rules of both
// halves and the repair of a half without its other half are the core's
// (link_rules/link_halves.cpp).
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

int remove_child_link(Session& session, DeskEntry* entry, int i) {
    return remove_kin_link(session.family, entry, i, true, delete_or_alter);
}

int remove_parent_link(Session& session, DeskEntry* entry, int i) {
    return remove_kin_link(session.family, entry, i, false, delete_or_alter);
}

int delete_or_alter(FamilyFile& ff, int at_child, DeskEntry* child, int at_parent, DeskEntry* parent) {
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
            sort_children_of_parents(ff, child);
            sort_parents_of_children(ff, parent);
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
