// The desk and the open data file pair: closing the pair with everything filed,
// and telling the user that the open file holds no cards yet.
#include "cards/cards.h"
#include "files/files.h"
#include "platform/asker.h"
#include "storage/storage.h"

namespace kinfolio {

// True when a desk card holds changes the file lacks.
bool desk_has_changes() {
    for (int i = 0; i < desk_count; i++)
        if (desk[i]->status == CARD_NEW || desk[i]->status == CARD_CHANGED) return true;
    return false;
}

void close_data_file_pair() {
    if (!pair_is_open) return;
    // Filed before anything is closed: when the filing fails (a full disk the
    // user would not clear) the cards must not be thrown away with the desk.
    if (desk_has_changes() && !file_cards()) return;
    update_stamp++;
    // The index is stamped first and the card file last, whose close ends the
    // pair's save journal (files/pair_journal.cpp).
    db_close(key_index, update_stamp);
    data_file_close();
    desk_clear();
    pair_is_open = false;
    data_file_name[0] = 0;
}

bool file_is_empty_notice() {
    if (highest_number != 0) return false;
    asker().file_is_empty();
    return true;
}

// Files a changed card before it is released.
void desk_put_away(int number) {
    int i = desk_index_of(number);
    if (i < 0) {
        int slot = cache_index_of(number);
        if (slot >= 0) desk_release(cache[slot]);
        return;
    }
    uint8_t status = desk[i]->status;
    if (status == CARD_NEW || status == CARD_CHANGED) {
        if (!file_cards()) return; // not filed: the changes stay on the desk
        i = desk_index_of(number);
        if (i < 0) return;
    }
    desk_release(desk[i]);
}

} // namespace kinfolio
