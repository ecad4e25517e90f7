// The desk and the card cache: the cards held in memory.
//
// Invariants:
//   1. desk[0..desk_count-1] and cache[0..cache_count-1] hold distinct entries;
//      no card number is in both sets or twice in one. 0 <= desk_count <=
//      DESK_LIMIT, 0 <= cache_count <= CACHE_LIMIT.
//   2. Cache cards are In File; desk cards are New, Unchanged, Changed or Saved.
//   3. Every card in memory is in one of the two sets, except a card being
//      created, which its creator holds until it is put on the desk.
//   4. Only New and Changed desk cards hold changes the file lacks; nothing
//      releases them before they are filed (desk_release excepted, which
//      deletion uses).
//
// Status moves:
//
//   from          event                        to          function
//   -             read for looking             In File     card_get
//   -             read for changing            Unchanged   desk_take
//   -             created                      New         card_load (0)
//   In File       taken for changing           Unchanged   desk_take
//   Unch., Saved  changed                      Changed     card_mark_changed
//   New, Changed  filed                        Saved       file_cards
//   any           put away, pressure, closed   released    desk_put_away, card_memory_alloc, desk_clear
#include <cassert>
#include <cstdio>
#include <cstring>

#include "cards/cards.h"
#include "platform/platform.h"
#include "platform/asker.h"

namespace kinfolio {

const char CARD_STATUS_NAMES[CARD_STATUS_COUNT][10] = {
    "IN FILE", "New", "Unchanged", "Changed", "Saved", "In File",
};

bool desk_tables_alloc(FamilyFile& ff) {
    if (!ff.desk) ff.desk = static_cast<DeskEntry**>(mem_alloc(DESK_LIMIT * sizeof(DeskEntry*)));
    if (!ff.cache) ff.cache = static_cast<DeskEntry**>(mem_alloc(CACHE_LIMIT * sizeof(DeskEntry*)));
    return ff.desk && ff.cache;
}

void desk_tables_release(FamilyFile& ff) {
    if (ff.desk && ff.cache) desk_clear(ff);
    mem_free(ff.desk);
    mem_free(ff.cache);
    ff.desk = nullptr;
    ff.cache = nullptr;
}

int desk_index_of(FamilyFile& ff, int number) {
    for (int i = 0; i < ff.desk_count; i++)
        if (card_number(&ff.desk[i]->card) == number) return i;
    return -1;
}

DeskEntry* desk_find(FamilyFile& ff, int number) {
    int i = desk_index_of(ff, number);
    return i < 0 ? nullptr : ff.desk[i];
}

DeskEntry* cache_find(FamilyFile& ff, int number) {
    int i = cache_index_of(ff, number);
    return i < 0 ? nullptr : ff.cache[i];
}

// Puts the entry in the next desk slot (there is room).
static void desk_append(FamilyFile& ff, DeskEntry* entry) {
    assert(ff.desk && ff.desk_count < DESK_LIMIT);
    ff.desk[ff.desk_count++] = entry;
}

DeskEntry* desk_take(FamilyFile& ff, int number) {
    if (number == 0) return nullptr;
    DeskEntry* entry = desk_find(ff, number);
    if (entry) return entry;
    if (ff.desk_count >= DESK_LIMIT) {
        tell(ff.asker(), "DESK FULL - %d Cards on Desk. Please put some away.", ff.desk_count);
        return nullptr;
    }
    int slot = cache_index_of(ff, number);
    if (slot >= 0) {
        entry = cache_take_out(ff, slot);
        entry->status = CARD_UNCHANGED;
        desk_append(ff, entry);
        return entry;
    }
    if (!card_load(ff, number, &entry).is_ok()) return nullptr;
    // Loading may have released desk cards (memory pressure), never added any.
    entry->status = CARD_UNCHANGED;
    desk_append(ff, entry);
    return entry;
}

// True when the entry is in desk slot 0..desk_count-1 / the cache.
static bool on_desk(FamilyFile& ff, const DeskEntry* entry) {
    for (int i = 0; i < ff.desk_count; i++)
        if (ff.desk[i] == entry) return true;
    return false;
}
static bool in_cache(FamilyFile& ff, const DeskEntry* entry) {
    for (int i = 0; i < ff.cache_count; i++)
        if (ff.cache[i] == entry) return true;
    return false;
}

void card_mark_changed(DeskEntry* entry) {
    assert(entry);
    FamilyFile& ff = *entry->card.file;
    int number = card_number(&entry->card);
    if (!check_card_layout(&entry->card).is_ok()) {
        // A damaged card is never filed over what the file holds.
        tell(ff.asker(), "Card # %d is damaged and cannot be changed", number);
        return;
    }
    if (!on_desk(ff, entry)) {
        if (!in_cache(ff, entry)) return;           // held by its creator: still New
        if (desk_take(ff, number) != entry) return; // desk full: told, left as it was
    }
    if (entry->status != CARD_NEW) entry->status = CARD_CHANGED;
}

void card_pin(DeskEntry* entry) {
    assert(entry && entry->pin_count < 255);
    entry->pin_count++;
}

void card_unpin(DeskEntry* entry) {
    assert(entry);
    if (entry->pin_count > 0) entry->pin_count--;
}

// Frees desk slot i and moves the last desk entry into it.
static void desk_free_slot(FamilyFile& ff, int i) {
    DeskEntry* entry = ff.desk[i];
    ff.desk[i] = ff.desk[ff.desk_count - 1];
    ff.desk_count--;
    if (entry == ff.current_card) ff.current_card = nullptr;
    card_entry_free(entry);
}

void desk_release(DeskEntry* entry) {
    assert(entry);
    FamilyFile& ff = *entry->card.file;
    for (int i = 0; i < ff.desk_count; i++) {
        if (ff.desk[i] == entry) {
            desk_free_slot(ff, i);
            return;
        }
    }
    for (int i = 0; i < ff.cache_count; i++) {
        if (ff.cache[i] == entry) {
            cache_take_out(ff, i);
            break;
        }
    }
    if (entry == ff.current_card) ff.current_card = nullptr;
    card_entry_free(entry);
}

void desk_clear(FamilyFile& ff) {
    for (int i = 0; i < ff.desk_count; i++) card_entry_free(ff.desk[i]);
    for (int i = 0; i < ff.cache_count; i++) card_entry_free(ff.cache[i]);
    ff.desk_count = 0;
    ff.cache_count = 0;
    ff.current_card = nullptr;
}

Status check_desk(FamilyFile& ff) {
    if (ff.desk_count < 0 || ff.desk_count > DESK_LIMIT || ff.cache_count < 0 || ff.cache_count > CACHE_LIMIT)
        return check_fault("counts %d and %d out of range", ff.desk_count, ff.cache_count);
    int total = ff.desk_count + ff.cache_count;
    for (int k = 0; k < total; k++) {
        bool is_desk = k < ff.desk_count;
        const DeskEntry* entry = is_desk ? ff.desk[k] : ff.cache[k - ff.desk_count];
        const char* set = is_desk ? "desk" : "cache";
        int slot = is_desk ? k : k - ff.desk_count;
        if (!entry || !entry->card.bytes) return check_fault("%s slot %d is empty", set, slot);
        int status = entry->status;
        bool status_ok = is_desk ? (status >= CARD_NEW && status <= CARD_SAVED) : status == CARD_IN_FILE;
        if (!status_ok) return check_fault("%s slot %d has status %d", set, slot, status);
        int expansions = card_entry_expansion_count(entry);
        if (expansions > EXPANSION_LIMIT ||
            entry->card.capacity != MAIN_AREA_SIZE + EXPANSION_AREA_SIZE * expansions)
            return check_fault("%s slot %d has capacity %d with %d expansions", set, slot,
                               entry->card.capacity, expansions);
        for (int j = 0; j < k; j++) {
            const DeskEntry* other = j < ff.desk_count ? ff.desk[j] : ff.cache[j - ff.desk_count];
            if (other == entry || card_number(&other->card) == card_number(&entry->card))
                return check_fault("card %u is held twice", card_number(&entry->card));
        }
    }
    return Status();
}

} // namespace kinfolio
