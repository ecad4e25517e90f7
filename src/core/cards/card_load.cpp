// Fetching a card from the card file: the main record, then its expansion
// records in chain order, each checked for what it claims to be.
//
// The file may be damaged. A chain that runs back on itself, runs longer than a
// card can be, or leads to a record that is not an expansion record ends the
// load with a message; nothing of a card whose reading failed part-way stays in
// memory. A card that loads but fails the layout check is kept for looking at
// only (card_mark_changed refuses it), after the user is told.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "cards/cards.h"
#include "platform/platform.h"
#include "platform/asker.h"

namespace kinfolio {

// True when record `number` lies, whole or in part, beyond the end of the card
// file (a highest number larger than the file).
static bool beyond_file_end(FamilyFile& ff, int number) {
    FsStat st;
    if (ff.card_file_handle < 0 || !fs_handle_stat(ff.card_file_handle, &st)) return false;
    return ff.records_base + int64_t(CARD_RECORD_SIZE) * (number + 1) > st.size;
}

int card_read(FamilyFile& ff, int number, DeskEntry* entry, bool main_expected) {
    assert(entry || !main_expected);
    if (number <= 0 || number > ff.highest_number || number > ff.card_limit) {
        tell(ff.asker(), "Card # %d does not exist", number);
        return -1;
    }
    uint8_t* record = main_expected ? entry->card.bytes : ff.card_record_buffer;
    if (!card_record_read(ff, number, record)) {
        // A failing disk was reported by the guarded call; a short file was not.
        if (beyond_file_end(ff, number))
            tell(ff.asker(), "Card # %d lies beyond the end of the file", number);
        return -1;
    }
    // A record never written (all zero, like the blank template) belongs to a
    // number given up before its card was filed: there is no card there.
    bool blank = true;
    for (int i = 0; i < CARD_RECORD_SIZE && blank; i++) blank = record[i] == 0;
    if (blank) {
        tell(ff.asker(), "Card # %d does not exist", number);
        return -1;
    }
    if (card_le16(record + CARD_NUMBER_AT) != number) {
        tell(ff.asker(), "Card number mismatch - repairing");
        card_put_le16(record + CARD_NUMBER_AT, uint16_t(number));
    }
    RecordKind kind = record_kind(record);
    if (kind != RECORD_MAIN) {
        if (main_expected) {
            tell(ff.asker(), "Card # %d is an expansion card", number);
            return 0;
        }
        if (kind == RECORD_DELETED) {
            tell(ff.asker(), "Card # %d is not an expansion card", number);
            return -1;
        }
        return 0;
    }
    if (!main_expected) tell(ff.asker(), "Card # %d is not an expansion card", number);
    return 1;
}

Status card_load(FamilyFile& ff, int number, DeskEntry** loaded) {
    *loaded = nullptr;
    // Every failure below was told: by the memory policy, the number pool, the
    // file layer or card_read, or here.
    DeskEntry* entry = card_entry_new(ff);
    if (!entry) return Status(FAILED_TOLD);
    if (number == 0) {
        int fresh = card_number_new(ff);
        if (fresh <= 0 || fresh > ff.card_limit) {
            card_entry_free(entry);
            return Status(FAILED_TOLD);
        }
        card_set_number(&entry->card, uint16_t(fresh));
        entry->status = CARD_NEW;
        *loaded = entry;
        return Status();
    }
    if (card_read(ff, number, entry, true) != 1) {
        card_entry_free(entry);
        return Status(FAILED_TOLD);
    }
    entry->status = CARD_UNCHANGED;

    // The chain: every number at most once (the main card's included), at most
    // EXPANSION_LIMIT records.
    std::vector<int> seen(1, number);
    int next = card_next_expansion(&entry->card);
    int count = 0;
    while (next != 0) {
        bool known = std::find(seen.begin(), seen.end(), next) != seen.end();
        if (known || count >= EXPANSION_LIMIT) {
            tell(ff.asker(),
                 known ? "Card # %d: expansion chain runs back to card # %d"
                       : "Card # %d: expansion chain too long at card # %d",
                 number, next);
            card_entry_free(entry);
            return Status(FAILED_TOLD);
        }
        seen.push_back(next);
        next = card_expand(next, entry);
        if (next < 0) {
            card_entry_free(entry);
            return Status(FAILED_TOLD);
        }
        count++;
    }

    Status layout = check_card_layout(&entry->card);
    if (!layout.is_ok()) {
        // The first fault alone.
        std::string first = layout.message().substr(0, layout.message().find(';'));
        tell(ff.asker(), "Card # %d is damaged: %s", number, first.c_str());
    }
    *loaded = entry;
    return Status();
}

} // namespace kinfolio
