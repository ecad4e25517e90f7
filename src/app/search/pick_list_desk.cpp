// The steps of the "Cards on Desk" list. The position is the desk slot of the
// item + 1: next takes slot position and then counts up, prev takes slot
// position - 2 and then counts down, so that either lands on the item's own
// position. Running past either end starts again from the other.
#include <cstring>

#include "search/search.h"
#include "form/form.h"

namespace kinfolio {

// One step in `direction` (+1 next, -1 prev). A list with no main card at all
// gives up after wrapping twice, with the summary zero.
static int desk_step(Session& session, CardSummary* summary, int* position, int direction) {
    int wrapped = 0;
    for (;;) {
        int slot = direction > 0 ? *position : *position - 2;
        if (slot < 0 || slot >= session.family.desk_count) {
            if (++wrapped > 1 || session.family.desk_count == 0) {
                memset(summary, 0, sizeof *summary);
                return 1;
            }
            *position = direction > 0 ? 0 : session.family.desk_count + 1;
            continue;
        }
        *position += direction;
        if (card_summary(session.family, card_number(&session.family.desk[slot]->card), summary) == 1)
            return wrapped;
    }
}

int pick_list_desk_next(Session& session, int, CardSummary* summary, int* position) {
    return desk_step(session, summary, position, +1);
}

int pick_list_desk_prev(Session& session, int, CardSummary* summary, int* position) {
    return desk_step(session, summary, position, -1);
}

} // namespace kinfolio
