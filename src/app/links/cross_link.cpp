// The offer to record a child of one person as the child of that person's
// spouse too (or a new parent's spouse as the child's parent).
#include <cassert>

#include "links/links.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

// True when the card lists child_number among its children.
static bool lists_child(const CardRecord* card, int child_number) {
    KinLink link;
    // A link that fails to read is skipped, so its number is never compared.
    for (int i = 0; i < card_child_count(card); i++)
        if (child_link_read(card, i, &link) && link.number == child_number) return true;
    return false;
}

// Runs once for each child and parent pair that link_new_member offers. The new link goes last on
// both cards, and link_parent_child then asks its names and relation.
void cross_link(Session& session, int child_number, DeskEntry* parent) {
    assert(parent);
    if (lists_child(&parent->card, child_number)) return;
    clear_window();
    // From here every return has to unpin the parent.
    card_pin(parent);
    DeskEntry* child = card_get(session.family, child_number);
    if (!child) {
        put_text("\nNO DATA -PRESS ANY KEY", colours.text_attr);
        get_key();
        card_unpin(parent);
        return;
    }
    // A card can't be its own child, so this ends without a question.
    if (child == parent) {
        card_unpin(parent);
        return;
    }
    const char* parent_name = card_name(&parent->card, 0);
    const char* child_name = card_name(&child->card, 0);
    put_formatted(colours.text_attr, "Show relationship between\n    %s\nand %s?\n   ",
                  parent_name ? parent_name : "", child_name ? child_name : "");
    session.help_topic = "cross link";
    int answer = 'Y';
    int key = ask_yes_no('Y', &answer);
    // ESC is tested by key because answer starts as 'Y' and may still hold it.
    if (key == KEY_ESC || answer != 'Y') {
        card_unpin(parent);
        return;
    }
    card_pin(child);
    DeskEntry* on_desk_parent = desk_take(session.family, card_number(&parent->card));
    DeskEntry* on_desk_child = on_desk_parent ? desk_take(session.family, child_number) : nullptr;
    // Links are made only if both numbers still lead to the very entries pinned above.
    if (on_desk_parent == parent && on_desk_child == child) {
        // The old counts serve as the new links' indexes: with 1 parent and 3 children, the counts
        // become 2 and 4 and the links take indexes 1 and 3.
        int parents = card_parent_count(&child->card);
        int children = card_child_count(&parent->card);
        if (!link_counts_have_room(parents, children).is_ok()) {
            card_unpin(child);
            card_unpin(parent);
            return;
        }
        // link_parent_child expects both counts already raised.
        card_set_child_count(&parent->card, children + 1);
        card_set_parent_count(&child->card, parents + 1);
        link_parent_child(session, parent_link_offset(&child->card, parents), child,
                          child_link_offset(&parent->card, children), parent);
    }
    card_unpin(child);
    card_unpin(parent);
}

} // namespace kinfolio
