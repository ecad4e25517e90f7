// Rebuilding the name index from the cards: a new, empty key file, then both
// keys of every name of every main card, in card-number order.

#include "files/files.h"

#include <cstdio>

#include "cards/cards.h"
#include "screen/screen.h"
#include "storage/storage.h"

namespace kinfolio {

// Recreates the key file stamped `stamp` and indexes every card.
void index_rebuild(uint32_t stamp) {
    int status = db_initialize("x", stamp);
    // A key file that cannot be created ends the program, the card file closed.
    if (status == DB_CANNOT_CREATE) data_file_abort("");
    if (status != 0) {
        char text[48];
        snprintf(text, sizeof text, "Can,t create new file (err=%d)", db_status);
        data_file_abort(text);
    }
    if (file_is_empty_notice()) return;

    wait_box(2, "rebuilding index");
    // Every name is inserted even after a failure (only the inserts that need a
    // new page fail on a full disk), but the failure is told once: a key file
    // that cannot grow would otherwise stop the rebuild at every other name.
    int failed = 0;
    int first_error = DB_OK;
    for (int number = 0; number <= highest_number; number++) {
        CardSummary summary;
        if (card_summary(number, &summary) != 1) continue; // deleted, expansion or unreadable
        DeskEntry* entry = card_get(number);
        if (entry == nullptr) continue;
        int names = card_name_count(&entry->card);
        for (int i = 0; i < names; i++) {
            const char* name = card_name(&entry->card, i);
            if (name == nullptr) continue;
            db_errors_quiet = true;
            failed += insert_name_keys(name, number, &first_error);
            db_errors_quiet = false;
        }
    }
    wait_box(0);
    if (failed > 0) {
        if (first_error < 0) db_error(first_error);
        message_box(" INDEX FULL");
    }
}

} // namespace kinfolio
