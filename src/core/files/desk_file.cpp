// The desk and the open data file pair: closing the pair with everything filed,
// and telling the user that the open file holds no cards yet.
#include "cards/cards.h"
#include "files/files.h"
#include "platform/asker.h"
#include "storage/storage.h"

namespace kinfolio {

// True when a desk card holds changes the file lacks.
bool desk_has_changes(FamilyFile& ff) {
    for (int i = 0; i < ff.desk_count; i++)
        if (ff.desk[i]->status == CARD_NEW || ff.desk[i]->status == CARD_CHANGED) return true;
    return false;
}

void close_data_file_pair(FamilyFile& ff) {
    if (!ff.pair_is_open) return;
    // Filed before anything is closed: when the filing fails (a full disk the
    // user would not clear) the cards must not be thrown away with the desk.
    if (desk_has_changes(ff) && !file_cards(ff).is_ok()) return;
    ff.update_stamp++;
    // The index is stamped first and the card file last, whose close ends the
    // pair's save journal (files/pair_journal.cpp).
    db_close(ff.key_index, ff.update_stamp);
    data_file_close(ff);
    desk_clear(ff);
    ff.pair_is_open = false;
    ff.data_file_name[0] = 0;
}

bool file_is_empty_notice(FamilyFile& ff) {
    if (ff.highest_number != 0) return false;
    ff.asker().file_is_empty();
    return true;
}

// Files a changed card before it is released.
void desk_put_away(FamilyFile& ff, int number) {
    int i = desk_index_of(ff, number);
    if (i < 0) {
        int slot = cache_index_of(ff, number);
        if (slot >= 0) desk_release(ff.cache[slot]);
        return;
    }
    uint8_t status = ff.desk[i]->status;
    if (status == CARD_NEW || status == CARD_CHANGED) {
        if (!file_cards(ff).is_ok()) return; // not filed: the changes stay on the desk
        i = desk_index_of(ff, number);
        if (i < 0) return;
    }
    desk_release(ff.desk[i]);
}

} // namespace kinfolio
