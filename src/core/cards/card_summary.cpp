// The summary of a card for lists and menus, from memory when the card is held
// there, else from the file (the card then stays in the cache).
#include <cstring>

#include "cards/cards.h"

namespace kinfolio {

// True when the record was never written: a number handed out for a card that
// was given up before it was filed.
static bool never_written(const uint8_t* record) {
    for (int i = 0; i < CARD_RECORD_SIZE; i++)
        if (record[i] != 0) return false;
    return true;
}

int card_summary(FamilyFile& ff, int number, CardSummary* summary) {
    memset(summary, 0, sizeof *summary);
    if (number <= 0 || number > ff.highest_number) return 0;
    DeskEntry* entry = desk_find(ff, number);
    if (!entry) entry = cache_find(ff, number);
    if (!entry) {
        // A look at the record first, so that expansion and deleted records
        // are not loaded as cards.
        if (!card_record_read(ff, number, ff.card_record_buffer)) return -1;
        if (never_written(ff.card_record_buffer)) return -1;
        if (ff.card_record_buffer[CARD_FLAGS_AT] & FLAG_NOT_MAIN) return -1;
        entry = card_get(ff, number);
        if (!entry) return 0;
    }
    if (card_flags(&entry->card) & FLAG_NOT_MAIN) return -1;
    card_summary_fill(&entry->card, entry->status, summary);
    return 1;
}

} // namespace kinfolio
