// Checking that the name index tells no lies about the card file: every entry
// of every key names a live main card. A key file with agreeing stamps and a
// sound tree can still name cards that are gone (a card past the end of the
// file, card 0, a deleted card or an expansion record): those names would be
// silently unfindable, so the opening rebuilds such an index.

#include "files/files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cards/cards.h"
#include "storage/storage.h"

namespace kinfolio {

static constexpr int RECORDS_PER_READ = 64; // records read in one call

// True when the record was never written (a number given up before filing).
static bool never_written(const uint8_t* record) {
    for (int i = 0; i < CARD_RECORD_SIZE; i++)
        if (record[i] != 0) return false;
    return true;
}

// Marks live[n] for every live main card n of the open card file (1 ..
// highest_number); live has highest_number + 1 bytes. Ok, or DB_NO_SPACE when
// the records could not be read.
Status index_live_cards(FamilyFile& ff, uint8_t* live) {
    int last = ff.highest_number < ff.card_limit ? ff.highest_number : ff.card_limit;
    if (last < 0) last = 0;
    memset(live, 0, size_t(last) + 1);
    if (ff.card_file_handle < 0) return Status(DB_NO_SPACE, "card records unreadable");
    std::vector<uint8_t> buffer(size_t(RECORDS_PER_READ) * CARD_RECORD_SIZE);
    uint8_t* records = buffer.data();
    for (int first = 1; first <= last; first += RECORDS_PER_READ) {
        int count = last - first + 1 < RECORDS_PER_READ ? last - first + 1 : RECORDS_PER_READ;
        long at = ff.records_base + long(CARD_RECORD_SIZE) * first;
        long bytes = long(CARD_RECORD_SIZE) * count;
        if (guarded_read_at(ff.card_file_handle, records, size_t(bytes), at) != bytes)
            return Status(DB_NO_SPACE, "card records unreadable");
        for (int i = 0; i < count; i++) {
            const uint8_t* record = records + i * CARD_RECORD_SIZE;
            live[first + i] = !never_written(record) && (record[CARD_FLAGS_AT] & FLAG_NOT_MAIN) == 0;
        }
    }
    return Status();
}

// Checks every key file of the open engine against the open card file, the
// whole tree with its entries' cards, or (trees_checked) only the cards.
static Status check_entries(FamilyFile& ff, bool trees_checked) {
    if (ff.key_index.db_mode == 0) return Status(DB_NOT_OPENED);
    int last = ff.highest_number < ff.card_limit ? ff.highest_number : ff.card_limit;
    if (last < 0) last = 0;
    std::vector<uint8_t> live(size_t(last) + 1);
    Status read = index_live_cards(ff, live.data());
    if (!read.is_ok()) return read;
    for (int file = 0; file < ff.key_index.dict_file_count; file++) {
        if (ff.key_index.dict_files[file].type != 'k') continue;
        Status status = trees_checked ? check_key_entry_cards(ff.key_index, file, live.data(), last + 1)
                                      : check_key_addresses(ff.key_index, file, live.data(), last + 1);
        if (!status.is_ok()) return status;
    }
    return Status();
}

Status index_check_entries(FamilyFile& ff) {
    return check_entries(ff, false);
}

Status index_check_opened_entries(FamilyFile& ff) {
    return check_entries(ff, ff.key_index.db_check_trees);
}

} // namespace kinfolio
