// Rebuilding the name index from the cards: a new, empty key file, then both
// keys of every name of every main card, in card-number order.

#include "files/files.h"

#include <cstdio>

#include "cards/cards.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "storage/storage.h"

// Recreates the key file stamped `stamp` and indexes every card.
void index_rebuild(uint32_t stamp) {
    if (db_initialize("x", stamp) != 0) {
        char text[48];
        snprintf(text, sizeof text, "Can,t create new file (err=%d)", db_status);
        data_file_abort(text);
    }
    if (file_is_empty_notice()) return;

    wait_box(2, "rebuilding index");
    for (int number = 0; number <= highest_number; number++) {
        CardSummary summary;
        if (card_summary(number, &summary) != 1) continue; // deleted, expansion or unreadable
        DeskEntry* entry = card_get(number);
        if (entry == nullptr) continue;
        int names = card_name_count(&entry->card);
        for (int i = 0; i < names; i++) {
            const char* name = card_name(&entry->card, i);
            if (name != nullptr) add_name_keys(name, number);
        }
    }
    wait_box(0);
}
