// The desk's memory function: every allocation of cards and working tables, and
// (installed as the memory hook and the engine's allocator) every window,
// editor line and index page of the layers below, with the release policy that makes room when
// the budget runs short.
//
// What is given up, in this order, trying again after each step:
//   1. the cache, one card at a time from its last slot (a pinned last card
//      changes places with the first unpinned card from the front first; all
//      pinned: next step), without a word;
//   2. "Need more memory, Removing unchanged cards from desk", and every
//      unpinned Unchanged and Saved desk card, from the last slot down to
//      slot 1 (slot 0 stays), the last desk entry moving into each freed slot;
//   3. "Saving changed cards, Removing some from desk": every change filed
//      quietly (the filing function the application installs), then step 2's
//      release again (the filed cards are Saved now).
// New and Changed cards are never released before they are filed.
//
// Step 2 gives up all the unchanged cards at once rather than one per try:
// the allocations that meet a shortage come in runs (a chart's nodes, a
// window after a list), and the user should see the message once for the
// run, not once for each card.
//
// An allocation made while the filing runs (the filing walks the desk) gives up
// cache cards only: releasing a desk card would move the desk under it.
#include <cassert>
#include <cstdint>

#include "cards/cards.h"
#include "platform/platform.h"
#include "platform/asker.h"

namespace kinfolio {

CardFilingFunction card_memory_set_filing(FamilyFile& ff, CardFilingFunction file_changes) {
    CardFilingFunction previous = ff.filing_function;
    ff.filing_function = file_changes;
    return previous;
}

// Step 1: releases one cache card. False when none can go.
static bool release_cache_card(FamilyFile& ff) {
    if (ff.cache_count == 0) return false;
    int last = ff.cache_count - 1;
    if (ff.cache[last]->pin_count > 0) {
        int i = 0;
        while (i < last && ff.cache[i]->pin_count > 0) i++;
        if (i == last) return false;
        DeskEntry* swap = ff.cache[i];
        ff.cache[i] = ff.cache[last];
        ff.cache[last] = swap;
    }
    desk_release(ff.cache[last]);
    return true;
}

// Step 2: releases every unpinned Unchanged or Saved card from the last desk
// slot down to slot 1. False when none could go.
static bool release_unchanged_desk_cards(FamilyFile& ff) {
    bool released = false;
    for (int slot = ff.desk_count - 1; slot >= 1; slot--) {
        DeskEntry* entry = ff.desk[slot];
        if (entry->pin_count == 0 && (entry->status == CARD_UNCHANGED || entry->status == CARD_SAVED)) {
            // The last entry, already passed over, moves into this slot.
            desk_release(entry);
            released = true;
        }
    }
    return released;
}

// Step 3: files every change through the installed filing function.
static void file_changes_for_memory(FamilyFile& ff) {
    tell(ff.asker(), "Saving changed cards, Removing some from desk");
    ff.filing_for_memory = true;
    (void)ff.filing_function(ff); // what it could not file stays on the desk; the policy goes on
    ff.filing_for_memory = false;
}

void* card_memory_alloc(FamilyFile& ff, const char* what, size_t count, size_t size) {
    assert(what);
    if (size != 0 && count > SIZE_MAX / size) {
        tell(ff.asker(), "%s Out of Memory ", what);
        return nullptr;
    }
    size_t n = count * size;
    void* block = mem_alloc(n);
    if (block) return block;

    while (release_cache_card(ff)) {
        block = mem_alloc(n);
        if (block) return block;
    }

    if (ff.desk_count > 0 && !ff.filing_for_memory) {
        tell(ff.asker(), "Need more memory, Removing unchanged cards from desk");
        if (release_unchanged_desk_cards(ff)) {
            block = mem_alloc(n);
            if (block) return block;
        }
        if (ff.filing_function != nullptr) {
            file_changes_for_memory(ff);
            block = mem_alloc(n); // filing may have given memory back
            if (block) return block;
            if (release_unchanged_desk_cards(ff)) {
                block = mem_alloc(n);
                if (block) return block;
            }
        }
    }
    tell(ff.asker(), "%s Out of Memory ", what);
    return nullptr;
}

void* card_memory_hook(void* family, const char* what, size_t count, size_t size) {
    return card_memory_alloc(*static_cast<FamilyFile*>(family), what, count, size);
}

void card_memory_free(void* block) {
    mem_free(block);
}

} // namespace kinfolio
