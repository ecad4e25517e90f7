// Making a save durable: the card file is synced first, then every changed key
// file is written, synced and stamped as agreeing with it (db_checkpoint).
// After data_file_sync the pair on disk is the pair in the program, whatever
// happens to the program or the machine next.

#include "files/files.h"

#include "platform/asker.h"
#include "storage/storage.h"

namespace kinfolio {

// Syncs the open pair: ok, or FAILED_TOLD after telling the user (the cards stay as they
// are on the desk; the key file keeps its "being changed" mark, so that a
// crash before the next good save costs an index rebuild, never a card).
Status data_file_sync(FamilyFile& ff) {
    if (ff.card_file_handle < 0) return Status(FAILED_TOLD);
    if (guarded_sync(ff.card_file_handle) != 0)
        return told(ff.asker(), "Card file not saved to disk - %s", fs_error_text(fs_last_error()));
    int status = db_checkpoint(ff.key_index, ff.update_stamp).code();
    // DB_SYSTEM: a tree change is under way (filing for memory in the middle
    // of an engine call). The key file stays marked and is settled at the next
    // save or at the close.
    if (status == DB_SYSTEM) return Status();
    if (status != DB_OK) {
        db_error(ff.key_index, status);
        return Status(FAILED_TOLD);
    }
    // Both files hold the save: the journal that could undo it goes.
    return pair_journal_saved(ff);
}

} // namespace kinfolio
