// Memory for cards and working tables, with the release policy that makes room
// when the budget runs short.
//
// What is given up, in this order, trying again after each release:
//   1. the cache, from its last slot (a pinned last card changes places with the
//      first unpinned card from the front first; all pinned: next step);
//   2. unpinned Unchanged and Saved desk cards, from the last slot down to slot 1
//      (slot 0 stays), the last desk entry moving into each freed slot;
//   3. once: every change filed quietly, then step 2 again (the filed cards are
//      Saved now).
// New and Changed cards are never released before they are filed.
#include <cassert>
#include <cstdint>

#include "cards/cards.h"
#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace kinfolio {

// Set while the policy files changes: an allocation made by the filing itself
// must not start filing again.
static bool filing_for_memory = false;

// Step 1: releases one cache card. False when none can go.
static bool release_cache_card() {
    if (cache_count == 0) return false;
    int last = cache_count - 1;
    if (cache[last]->pin_count > 0) {
        int i = 0;
        while (i < last && cache[i]->pin_count > 0) i++;
        if (i == last) return false;
        DeskEntry* swap = cache[i];
        cache[i] = cache[last];
        cache[last] = swap;
    }
    desk_release(cache[last]);
    return true;
}

// Step 2 from desk slot *slot down to 1: releases the first unpinned Unchanged
// or Saved card and leaves *slot on the freed slot (the scan goes on there).
// False when the scan reached slot 1 without finding one.
static bool release_desk_card(int* slot) {
    if (*slot >= desk_count) *slot = desk_count - 1;
    for (; *slot >= 1; (*slot)--) {
        DeskEntry* entry = desk[*slot];
        if (entry->pin_count == 0 && (entry->status == CARD_UNCHANGED || entry->status == CARD_SAVED)) {
            desk_release(entry);
            return true;
        }
    }
    return false;
}

void* card_memory_alloc(const char* what, size_t count, size_t size) {
    assert(what);
    if (size != 0 && count > SIZE_MAX / size) {
        message_box("%s Out of Memory ", what);
        return nullptr;
    }
    size_t n = count * size;
    void* block = mem_alloc(n);
    if (block) return block;

    while (release_cache_card()) {
        block = mem_alloc(n);
        if (block) return block;
    }

    if (desk_count > 0) {
        message_box("Need more memory, Removing unchanged cards from desk");
        bool filed = filing_for_memory;
        int slot = desk_count - 1;
        for (;;) {
            while (release_desk_card(&slot)) {
                block = mem_alloc(n);
                if (block) return block;
            }
            if (filed) break;
            filed = true;
            message_box("Saving changed cards, Removing some from desk");
            bool was_quiet = quiet_filing;
            quiet_filing = true;
            filing_for_memory = true;
            file_cards();
            filing_for_memory = false;
            quiet_filing = was_quiet;
            block = mem_alloc(n); // filing may have given memory back
            if (block) return block;
            slot = desk_count - 1;
        }
    }
    message_box("%s Out of Memory ", what);
    return nullptr;
}

void card_memory_free(void* block) {
    mem_free(block);
}

} // namespace kinfolio
