// Making room in the variable area of a card held in memory: inserting zero
// bytes at an offset (a new link, a longer name, more comment text) or taking
// bytes out, adding expansion records when the card is full.
//
// The blocks move as one: every byte from the offset up to the end of the
// comments moves, and the bytes after the comments stay zero. The capacity never
// shrinks: expansion records once made stay with the card while it is in memory.
#include <cassert>
#include <cstring>

#include "cards/cards.h"

namespace kinfolio {

// Inserts or removes. One expansion is enough for a link (35 bytes at most), but
// the comments written back by the text editor can grow by more than an
// expansion's 498 bytes, so expansions are added until the insertion fits. When
// a later one cannot be had the insertion fails with the contents unchanged;
// the records already added stay (zero bytes at the end of the area).
Status card_area_resize(DeskEntry* entry, int at, int delta) {
    assert(entry && entry->card.bytes);
    if (delta == 0) return Status();
    CardRecord* card = &entry->card;
    int used = card_area_used(card);
    if (at < 0) return Status(NOT_DONE, "no such offset in the card");
    uint8_t* area;
    if (delta > 0) {
        if (at > used) return Status(NOT_DONE, "no such offset in the card");
        while (used + delta + 1 > card->capacity) {
            // The number pool or the memory policy told the user why.
            if (!card_entry_grow(entry)) return Status(FAILED_TOLD);
            used = card_area_used(card);
        }
        area = card->bytes + CARD_HEAD_SIZE;
        memmove(area + at + delta, area + at, size_t(used - at));
        memset(area + at, 0, size_t(delta));
        return Status();
    }
    int cut = -delta;
    if (at + cut > used) return Status(NOT_DONE, "the bytes to take out are not in the card");
    // Bytes beyond the buffer (an event block not yet grown into) count as zero.
    int end = used < card->capacity ? used : card->capacity;
    area = card->bytes + CARD_HEAD_SIZE;
    if (at + cut < end) memmove(area + at, area + at + cut, size_t(end - at - cut));
    int new_end = end - cut > at ? end - cut : at;
    if (new_end < card->capacity) memset(area + new_end, 0, size_t(card->capacity - new_end));
    return Status();
}

} // namespace kinfolio
