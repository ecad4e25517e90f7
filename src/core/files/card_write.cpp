// Writing one card to the card file: the main record (the first 505 bytes of the
// card's buffer) to record `number`, then each expansion record, in chain
// order, as its 7-byte head and the next 498 bytes of the buffer.

#include "files/files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cards/cards.h"
#include "platform/asker.h"

namespace kinfolio {

// Writes one 505-byte record image at its place.
static bool write_record(FamilyFile& ff, int number, const uint8_t* record) {
    long at = ff.records_base + long(CARD_RECORD_SIZE) * number;
    if (guarded_seek(ff.card_file_handle, at, 0) != at) return false;
    return guarded_write(ff.card_file_handle, record, CARD_RECORD_SIZE) == CARD_RECORD_SIZE;
}

// True when the card's record numbers can be written without touching any
// record but its own: every number in 1..card_limit, none twice, and one
// expansion node for every 498 bytes of capacity beyond the main record.
static bool record_numbers_sound(const FamilyFile& ff, const DeskEntry* entry) {
    int main = card_number(&entry->card);
    if (main < 1 || main > ff.card_limit) return false;
    int nodes = card_entry_expansion_count(entry);
    if (entry->card.capacity != MAIN_AREA_SIZE + EXPANSION_AREA_SIZE * nodes) return false;
    // A card has at most EXPANSION_LIMIT records: a list of them is small.
    std::vector<int> seen(1, main);
    for (const ExpansionNode* node = entry->expansions; node != nullptr; node = node->next) {
        int number = expansion_number(node);
        if (number < 1 || number > ff.card_limit || std::find(seen.begin(), seen.end(), number) != seen.end())
            return false;
        seen.push_back(number);
    }
    return true;
}

// A card that is not being freed must be sound: a damaged card in memory is
// never written over the good records on disk.
bool card_write_allowed(const FamilyFile& ff, const DeskEntry* entry) {
    if (entry == nullptr || entry->card.bytes == nullptr || !record_numbers_sound(ff, entry)) return false;
    bool freeing = (card_flags(&entry->card) & FLAG_DELETED) != 0;
    return freeing || check_card_layout(&entry->card).is_ok();
}

// Writes the card's main and expansion records.
Status card_write(FamilyFile& ff, DeskEntry* entry) {
    if (entry == nullptr || entry->card.bytes == nullptr || ff.card_file_handle < 0)
        return Status(FAILED_TOLD);
    if (!card_write_allowed(ff, entry))
        return told(ff.asker(), "Card # %d is damaged - not saved", card_number(&entry->card));

    // The expansion records go out before the main record that leads to them:
    // a crash between the two then leaves at most an expansion record nobody
    // reaches, never a main record whose chain runs into records the file
    // does not hold yet.
    const uint8_t* data = entry->card.bytes + CARD_RECORD_SIZE;
    uint8_t record[CARD_RECORD_SIZE];
    for (const ExpansionNode* node = entry->expansions; node != nullptr; node = node->next) {
        memcpy(record, node->head, EXPANSION_HEAD_SIZE);
        memcpy(record + EXPANSION_HEAD_SIZE, data, EXPANSION_AREA_SIZE);
        if (!write_record(ff, expansion_number(node), record)) return Status(FAILED_TOLD);
        data += EXPANSION_AREA_SIZE;
    }
    return write_record(ff, card_number(&entry->card), entry->card.bytes) ? Status() : Status(FAILED_TOLD);
}

} // namespace kinfolio
