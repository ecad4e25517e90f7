// The steps of a list of cards a search found (by sound, by place and date):
// the cards are held in the session's match_list in the order found. The position is the
// index of the item + 1, as in the desk list: next takes index position and
// counts up, prev takes position - 2 and counts down.
#include <cstring>

#include "search/search.h"

namespace kinfolio {

static int match_step(Session& session, CardSummary* summary, int* position, int direction) {
    int wrapped = 0;
    const int count = int(session.match_list.size());
    for (;;) {
        int index = direction > 0 ? *position : *position - 2;
        if (index < 0 || index >= count) {
            if (++wrapped > 1 || count == 0) {
                memset(summary, 0, sizeof *summary);
                return 1;
            }
            *position = direction > 0 ? 0 : count + 1;
            continue;
        }
        *position += direction;
        if (card_summary(session.family, session.match_list[size_t(index)], summary) == 1) return wrapped;
    }
}

int pick_list_matches_next(Session& session, int, CardSummary* summary, int* position) {
    return match_step(session, summary, position, +1);
}

int pick_list_matches_prev(Session& session, int, CardSummary* summary, int* position) {
    return match_step(session, summary, position, -1);
}

int pick_list_over_matches(Session& session, int report_mode, CardSummary* summary, const char* title) {
    if (session.match_list.empty()) {
        clear_window();
        put_text("\n No cards match\n PRESS ANY KEY", colours.text_attr);
        get_key();
        return KEY_ESC;
    }
    int position = 0;
    return pick_list(session, report_mode ? PICK_SEVERAL : PICK_ONE, pick_list_matches_prev,
                     pick_list_matches_next, 0, &position, summary, title);
}

} // namespace kinfolio
