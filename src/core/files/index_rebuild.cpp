// Rebuilding the name index from the cards: a new, empty key file, then both
// keys of every name of every main card. The keys are gathered first and the
// tree is built from all of them at once (key_build: each page written once);
// when there is no memory for that, or the disk takes the tree only in part,
// the names are inserted one by one instead, in card-number order, so that as
// much of the index as fits is there.

#include "files/files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cards/cards.h"
#include "platform/asker.h"
#include "storage/storage.h"

namespace kinfolio {

namespace {

constexpr int32_t FIRST_ENTRY_ROOM = 1024; // entries the gathering starts with room for

// The keys of every name of every main card, gathered for key_build.
struct GatheredKeys {
    KeyBuildEntry* entries; // nullptr when memory ran out
    int32_t count;
    int32_t room;
};

// Adds one entry; false when there is no memory for it (the gathering is then
// given up).
bool gather(FamilyFile& ff, GatheredKeys* g, int key, const char* value, int32_t card) {
    if (g->count == g->room) {
        int32_t room = g->room * 2;
        auto* grown = static_cast<KeyBuildEntry*>(mem_alloc(sizeof(KeyBuildEntry) * size_t(room)));
        if (grown == nullptr) return false;
        memcpy(grown, g->entries, sizeof(KeyBuildEntry) * size_t(g->count));
        mem_free(g->entries);
        g->entries = grown;
        g->room = room;
    }
    key_build_entry(ff.key_index, key, value, card, &g->entries[g->count++]);
    return true;
}

constexpr int RECORDS_PER_READ = 64; // card records read in one call

// Calls fn(name, number) for each name of a card in memory.
template <typename Fn>
void names_of_card(const CardRecord* card, int number, Fn fn) {
    int names = card_name_count(card);
    for (int i = 0; i < names; i++) {
        const char* name = card_name(card, i);
        if (name != nullptr) fn(name, number);
    }
}

// The names of card `number` as the cards layer has them: from the desk, the
// cache or the file, with whatever it tells the user of a damaged card.
template <typename Fn>
void names_through_cards(FamilyFile& ff, int number, Fn fn) {
    CardSummary summary;
    if (card_summary(ff, number, &summary) != 1) return; // deleted, expansion or unreadable
    DeskEntry* entry = card_get(ff, number);
    if (entry != nullptr) names_of_card(&entry->card, number, fn);
}

// True when the record is a sound main card without expansion records, whose
// card would be loaded without a word: its names can be taken straight from
// the record.
bool plain_card_record(FamilyFile& ff, uint8_t* record, int number) {
    if (card_le16(record + CARD_NUMBER_AT) != number) return false;
    if ((record[CARD_FLAGS_AT] & FLAG_NOT_MAIN) != 0) return false;
    if (card_le16(record + CARD_NEXT_EXPANSION_AT) != 0) return false;
    CardRecord card = {record, uint16_t(MAIN_AREA_SIZE), &ff};
    return check_card_layout(&card).is_ok();
}

// Calls fn(name, number) for every name of every main card, in card-number
// order. The records are read many at a time; a card in memory, a card with
// expansion records and anything unusual go through the cards layer.
template <typename Fn>
void for_each_name(FamilyFile& ff, Fn fn) {
    std::vector<uint8_t> buffer(size_t(RECORDS_PER_READ) * CARD_RECORD_SIZE);
    uint8_t* records = buffer.data();
    bool in_memory = ff.desk_count > 0 || ff.cache_count > 0;
    int last = ff.highest_number < ff.card_limit ? ff.highest_number : ff.card_limit;
    for (int first = 1; first <= last; first += RECORDS_PER_READ) {
        int count = last - first + 1 < RECORDS_PER_READ ? last - first + 1 : RECORDS_PER_READ;
        long at = ff.records_base + long(CARD_RECORD_SIZE) * first;
        long bytes = long(CARD_RECORD_SIZE) * count;
        bool read = !in_memory && guarded_read_at(ff.card_file_handle, records, size_t(bytes), at) == bytes;
        for (int i = 0; i < count; i++) {
            int number = first + i;
            uint8_t* record = records + size_t(i) * CARD_RECORD_SIZE;
            if (read && plain_card_record(ff, record, number)) {
                CardRecord card = {record, uint16_t(MAIN_AREA_SIZE), &ff};
                names_of_card(&card, number, fn);
            } else {
                names_through_cards(ff, number, fn);
            }
        }
    }
}

// Builds the tree from every key at once. DB_OK, DB_NO_MEMORY when the keys do
// not fit in memory, or the failure of the build (the key file is then to be
// made again).
int build_at_once(FamilyFile& ff) {
    // Room for both keys of one name of every card from the start: most cards
    // carry one name, and the gathering then seldom has to move what it holds.
    int32_t cards = ff.highest_number < ff.card_limit ? ff.highest_number : ff.card_limit;
    int32_t room = 2 * cards > FIRST_ENTRY_ROOM ? 2 * cards : FIRST_ENTRY_ROOM;
    GatheredKeys g = {nullptr, 0, room};
    g.entries = static_cast<KeyBuildEntry*>(mem_alloc(sizeof(KeyBuildEntry) * size_t(g.room)));
    bool whole = g.entries != nullptr;
    for_each_name(ff, [&](const char* name, int number) {
        if (!whole) return;
        char first[GIVEN_FIRST_MAX + 1];
        given_first(name, first);
        whole = gather(ff, &g, NAME_KEY, name, number) && gather(ff, &g, FIRST_NAME_KEY, first, number);
    });
    int status = DB_NO_MEMORY;
    if (whole)
        status =
            key_build(ff.key_index, ff.key_index.dict_keys[NAME_KEY].key_file, g.entries, g.count, nullptr)
                .code();
    mem_free(g.entries);
    return status;
}

} // namespace

// Recreates the key file stamped `stamp` and indexes every card.
void index_rebuild(FamilyFile& ff, uint32_t stamp) {
    int status = db_initialize_in_place(ff.key_index, "x", stamp).code();
    // A key file that cannot be created ends the program, the card file closed.
    if (status == DB_CANNOT_CREATE) data_file_abort(ff, "");
    if (status != 0) {
        char text[48];
        snprintf(text, sizeof text, "Can,t create new file (err=%d)", status);
        data_file_abort(ff, text);
    }
    if (file_is_empty_notice(ff)) return;

    ff.asker().work_begins("rebuilding index");
    ff.key_index.db_errors_quiet = true;
    status = build_at_once(ff);
    ff.key_index.db_errors_quiet = false;
    if (status == DB_OK) {
        ff.asker().work_done();
        return;
    }
    // One by one: every name is inserted even after a failure (only the inserts
    // that need a new page fail on a full disk), but the failure is told once:
    // a key file that cannot grow would otherwise stop the rebuild at every
    // other name.
    int first_error = status == DB_NO_MEMORY ? DB_OK : status;
    if (status != DB_NO_MEMORY) {
        status = db_initialize(ff.key_index, "x", stamp).code();
        if (status == DB_CANNOT_CREATE) data_file_abort(ff, "");
    }
    int failed = 0;
    for_each_name(ff, [&](const char* name, int number) {
        ff.key_index.db_errors_quiet = true;
        failed += insert_name_keys(ff.key_index, name, number, &first_error);
        ff.key_index.db_errors_quiet = false;
    });
    ff.asker().work_done();
    if (failed > 0) {
        if (first_error < 0) db_error(ff.key_index, first_error);
        tell(ff.asker(), " INDEX FULL");
    }
}

} // namespace kinfolio
