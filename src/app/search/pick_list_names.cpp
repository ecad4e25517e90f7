// The steps of the name lists: the next or previous key of a name index, with
// the summary of its card and the key text as the name. The key's cursor in
// the index is the position; at the end of the index the cursor is at an end,
// and the next step in either direction starts from that end.
#include <cstring>

#include "search/search.h"
#include "storage/storage.h"
#include "form/form.h"

namespace kinfolio {

static int name_step(Session& session, int key, CardSummary* summary, bool forward) {
    char value[KEY_LENGTH + 1];
    int32_t card = 0;
    for (;;) {
        int status = forward ? key_next(session.family.key_index, key, value, &card).code()
                             : key_prev(session.family.key_index, key, value, &card).code();
        if (status != 0) {
            memset(summary, 0, sizeof *summary);
            return status;
        }
        // A key left behind by a card that is gone or damaged is passed over.
        if (card > 0 && card <= session.family.card_limit &&
            card_summary(session.family, int(card), summary) == 1)
            break;
    }
    static_assert(sizeof summary->name == KEY_LENGTH + 1, "a key text fills the name");
    memcpy(summary->name, value, KEY_LENGTH);
    summary->name[KEY_LENGTH] = 0;
    return 0;
}

int pick_list_names_next(Session& session, int key, CardSummary* summary, int*) {
    return name_step(session, key, summary, true);
}

int pick_list_names_prev(Session& session, int key, CardSummary* summary, int*) {
    return name_step(session, key, summary, false);
}

} // namespace kinfolio
