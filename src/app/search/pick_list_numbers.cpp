// The steps of the "Cards by Number" list: the position is the number of the
// item, and the numbers that hold no main card (expansion and deleted records)
// are passed over. Running past either end starts again from the other.
#include <cstring>

#include "search/search.h"
#include "files/files.h"
#include "form/form.h"

namespace kinfolio {

// One step in `direction` (+1 next, -1 prev). A number the desk cannot fetch
// ends the step with a positive result; a file without any main card gives up
// after wrapping twice. Both leave the summary zero.
static int number_step(Session& session, CardSummary* summary, int* position, int direction) {
    int wrapped = 0;
    for (;;) {
        int number = *position + direction;
        if (number < 1 || number > session.family.highest_number) {
            if (++wrapped > 1 || session.family.highest_number <= 0) {
                memset(summary, 0, sizeof *summary);
                return 1;
            }
            *position = direction > 0 ? 0 : session.family.highest_number + 1;
            continue;
        }
        *position = number;
        int found = card_summary(session.family, number, summary);
        if (found == 1) return wrapped;
        if (found == 0) return 1;
    }
}

int pick_list_numbers_next(Session& session, int, CardSummary* summary, int* position) {
    return number_step(session, summary, position, +1);
}

int pick_list_numbers_prev(Session& session, int, CardSummary* summary, int* position) {
    return number_step(session, summary, position, -1);
}

} // namespace kinfolio
