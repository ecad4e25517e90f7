// Rebuilding the name index from the cards: a new, empty key file, then both
// keys of every name of every main card. The keys are gathered first and the
// tree is built from all of them at once (key_build: each page written once);
// when there is no memory for that, or the disk takes the tree only in part,
// the names are inserted one by one instead, in card-number order, so that as
// much of the index as fits is there.

#include "files/files.h"

#include <cstdio>
#include <cstring>

#include "cards/cards.h"
#include "screen/screen.h"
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
bool gather(GatheredKeys* g, int key, const char* value, int32_t card) {
    if (g->count == g->room) {
        int32_t room = g->room * 2;
        auto* grown = static_cast<KeyBuildEntry*>(mem_alloc(sizeof(KeyBuildEntry) * size_t(room)));
        if (grown == nullptr) return false;
        memcpy(grown, g->entries, sizeof(KeyBuildEntry) * size_t(g->count));
        mem_free(g->entries);
        g->entries = grown;
        g->room = room;
    }
    key_build_entry(key, value, card, &g->entries[g->count++]);
    return true;
}

// Calls fn(name, number) for every name of every main card, in card-number order.
template <typename Fn>
void for_each_name(Fn fn) {
    for (int number = 0; number <= highest_number; number++) {
        CardSummary summary;
        if (card_summary(number, &summary) != 1) continue; // deleted, expansion or unreadable
        DeskEntry* entry = card_get(number);
        if (entry == nullptr) continue;
        int names = card_name_count(&entry->card);
        for (int i = 0; i < names; i++) {
            const char* name = card_name(&entry->card, i);
            if (name != nullptr) fn(name, number);
        }
    }
}

// Builds the tree from every key at once. DB_OK, DB_NO_MEMORY when the keys do
// not fit in memory, or the failure of the build (the key file is then to be
// made again).
int build_at_once() {
    GatheredKeys g = {nullptr, 0, FIRST_ENTRY_ROOM};
    g.entries = static_cast<KeyBuildEntry*>(mem_alloc(sizeof(KeyBuildEntry) * size_t(g.room)));
    bool whole = g.entries != nullptr;
    for_each_name([&](const char* name, int number) {
        if (!whole) return;
        char first[GIVEN_FIRST_MAX + 1];
        given_first(name, first);
        whole = gather(&g, NAME_KEY, name, number) && gather(&g, FIRST_NAME_KEY, first, number);
    });
    int status = DB_NO_MEMORY;
    if (whole) status = key_build(dict_keys[NAME_KEY].key_file, g.entries, g.count, nullptr);
    mem_free(g.entries);
    return status;
}

} // namespace

// Recreates the key file stamped `stamp` and indexes every card.
void index_rebuild(uint32_t stamp) {
    int status = db_initialize("x", stamp);
    // A key file that cannot be created ends the program, the card file closed.
    if (status == DB_CANNOT_CREATE) data_file_abort("");
    if (status != 0) {
        char text[48];
        snprintf(text, sizeof text, "Can,t create new file (err=%d)", db_status);
        data_file_abort(text);
    }
    if (file_is_empty_notice()) return;

    wait_box(2, "rebuilding index");
    db_errors_quiet = true;
    status = build_at_once();
    db_errors_quiet = false;
    if (status == DB_OK) {
        wait_box(0);
        return;
    }
    // One by one: every name is inserted even after a failure (only the inserts
    // that need a new page fail on a full disk), but the failure is told once:
    // a key file that cannot grow would otherwise stop the rebuild at every
    // other name.
    int first_error = status == DB_NO_MEMORY ? DB_OK : status;
    if (status != DB_NO_MEMORY) {
        status = db_initialize("x", stamp);
        if (status == DB_CANNOT_CREATE) data_file_abort("");
    }
    int failed = 0;
    for_each_name([&](const char* name, int number) {
        db_errors_quiet = true;
        failed += insert_name_keys(name, number, &first_error);
        db_errors_quiet = false;
    });
    wait_box(0);
    if (failed > 0) {
        if (first_error < 0) db_error(first_error);
        message_box(" INDEX FULL");
    }
}

} // namespace kinfolio
