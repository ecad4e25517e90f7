// The card cache: cards read only to be looked at (lists, charts, link checks),
// kept most recently used first so that the file is not read again each time.
// When it is full the least recently used unpinned card leaves it; slot 0, the
// card used last, never leaves it to make room.
#include <cassert>
#include <cstring>

#include "cards/cards.h"
#include "platform/asker.h"

namespace kinfolio {

int cache_index_of(FamilyFile& ff, int number) {
    for (int i = 0; i < ff.cache_count; i++)
        if (card_number(&ff.cache[i]->card) == number) return i;
    return -1;
}

DeskEntry* cache_take_out(FamilyFile& ff, int slot) {
    assert(slot >= 0 && slot < ff.cache_count);
    DeskEntry* entry = ff.cache[slot];
    memmove(ff.cache + slot, ff.cache + slot + 1, sizeof(DeskEntry*) * size_t(ff.cache_count - slot - 1));
    ff.cache_count--;
    return entry;
}

// Puts the entry in cache slot 0 (there is room).
static void cache_push_front(FamilyFile& ff, DeskEntry* entry) {
    assert(ff.cache && ff.cache_count < CACHE_LIMIT);
    memmove(ff.cache + 1, ff.cache, sizeof(DeskEntry*) * size_t(ff.cache_count));
    ff.cache[0] = entry;
    ff.cache_count++;
}

DeskEntry* card_get(FamilyFile& ff, int number) {
    if (number == 0) return nullptr;
    DeskEntry* entry = desk_find(ff, number);
    if (entry) return entry;
    int slot = cache_index_of(ff, number);
    if (slot >= 0) {
        entry = cache_take_out(ff, slot);
        cache_push_front(ff, entry);
        return entry;
    }
    if (!card_load(ff, number, &entry).is_ok()) return nullptr;
    // Loading may have emptied part of the cache (memory pressure); make room
    // only now that the card is had.
    if (ff.cache_count >= CACHE_LIMIT) {
        int victim = CACHE_LIMIT - 1;
        while (victim >= 1 && ff.cache[victim]->pin_count > 0) victim--;
        if (victim < 1) {
            card_entry_free(entry);
            return nullptr;
        }
        DeskEntry* old = cache_take_out(ff, victim);
        if (old == ff.current_card) ff.current_card = nullptr;
        card_entry_free(old);
    }
    entry->status = CARD_IN_FILE;
    cache_push_front(ff, entry);
    return entry;
}

DeskEntry* card_lookup(FamilyFile& ff, int number) {
    DeskEntry* entry = card_get(ff, number);
    if (!entry) tell(ff.asker(), "No match found for card # %d", number);
    return entry;
}

} // namespace kinfolio
