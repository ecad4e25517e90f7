// The card cache: cards read only to be looked at (lists, charts, link checks),
// kept most recently used first so that the file is not read again each time.
// When it is full the least recently used unpinned card leaves it; slot 0, the
// card used last, never leaves it to make room.
#include <cassert>
#include <cstring>

#include "cards/cards.h"
#include "platform/asker.h"

namespace kinfolio {

int cache_index_of(int number) {
    for (int i = 0; i < cache_count; i++)
        if (card_number(&cache[i]->card) == number) return i;
    return -1;
}

DeskEntry* cache_take_out(int slot) {
    assert(slot >= 0 && slot < cache_count);
    DeskEntry* entry = cache[slot];
    memmove(cache + slot, cache + slot + 1, sizeof(DeskEntry*) * size_t(cache_count - slot - 1));
    cache_count--;
    return entry;
}

// Puts the entry in cache slot 0 (there is room).
static void cache_push_front(DeskEntry* entry) {
    assert(cache && cache_count < CACHE_LIMIT);
    memmove(cache + 1, cache, sizeof(DeskEntry*) * size_t(cache_count));
    cache[0] = entry;
    cache_count++;
}

DeskEntry* card_get(int number) {
    if (number == 0) return nullptr;
    DeskEntry* entry = desk_find(number);
    if (entry) return entry;
    int slot = cache_index_of(number);
    if (slot >= 0) {
        entry = cache_take_out(slot);
        cache_push_front(entry);
        return entry;
    }
    entry = card_load(number);
    if (!entry) return nullptr;
    // Loading may have emptied part of the cache (memory pressure); make room
    // only now that the card is had.
    if (cache_count >= CACHE_LIMIT) {
        int victim = CACHE_LIMIT - 1;
        while (victim >= 1 && cache[victim]->pin_count > 0) victim--;
        if (victim < 1) {
            card_entry_free(entry);
            return nullptr;
        }
        DeskEntry* old = cache_take_out(victim);
        if (old == current_card) current_card = nullptr;
        card_entry_free(old);
    }
    entry->status = CARD_IN_FILE;
    cache_push_front(entry);
    return entry;
}

DeskEntry* card_lookup(int number) {
    DeskEntry* entry = card_get(number);
    if (!entry) tell("No match found for card # %d", number);
    return entry;
}

} // namespace kinfolio
