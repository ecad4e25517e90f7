// Making a save durable: the card file is synced first, then every changed key
// file is written, synced and stamped as agreeing with it (db_checkpoint).
// After data_file_sync the pair on disk is the pair in the program, whatever
// happens to the program or the machine next.

#include "files/files.h"

#include "platform/asker.h"
#include "storage/storage.h"

namespace kinfolio {

// Syncs the open pair. 1, or 0 after telling the user (the cards stay as they
// are on the desk; the key file keeps its "being changed" mark, so that a
// crash before the next good save costs an index rebuild, never a card).
int data_file_sync(FamilyFile& ff) {
    if (ff.card_file_handle < 0) return 0;
    if (guarded_sync(ff.card_file_handle) != 0) {
        tell(ff.asker(), "Card file not saved to disk - %s", fs_error_text(fs_last_error()));
        return 0;
    }
    int status = db_checkpoint(ff.key_index, ff.update_stamp);
    // DB_SYSTEM: a tree change is under way (filing for memory in the middle
    // of an engine call). The key file stays marked and is settled at the next
    // save or at the close.
    if (status == DB_SYSTEM) return 1;
    if (status != DB_OK) {
        db_error(ff.key_index, status);
        return 0;
    }
    // Both files hold the save: the journal that could undo it goes.
    return pair_journal_saved(ff);
}

} // namespace kinfolio
