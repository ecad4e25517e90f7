// A child's birth date and place, edited from the child line pair of a
// parent's card: the change is made on the child's own card.
#include "cardform/cardform.h"

#include "cards/cards.h"
#include "links/links.h"
#include "screen/screen.h"
#include "form/form.h"

#include <cassert>

namespace kinfolio {

// The birth line of a child pair shows four blanks before the event's line.
static const int CHILD_EVENT_COLUMN = 4;

int edit_child_birth(Session& session, const KinLink* link, int line) {
    assert(link != nullptr);
    if (card_lookup(session.family, link->number) == nullptr) return 0;
    DeskEntry* child = desk_take(session.family, link->number);
    if (child == nullptr) return 0;
    card_pin(child);
    bool changed_before = text_changed;
    text_changed = false;
    int key = edit_card_event(session, &child->card, session.family.birth_event,
                              event_data(&child->card, session.family.birth_event), line, CHILD_EVENT_COLUMN);
    if (text_changed) card_mark_changed(child);
    // Whatever the parent's line had changed before still counts for it.
    text_changed = changed_before;
    sort_children_of_parents(session.family, child);
    card_unpin(child);
    return key;
}

} // namespace kinfolio
