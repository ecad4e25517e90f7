// The paged file layer: a pool of page buffers over the engine files, page zero
// of each file, engine file handles opened on demand, and page allocation.
//
// All integers on disk are little-endian and are read and written byte by byte.
//
// Invariants of the pool (while the engine is open):
//   1. A slot with file -1 is empty: not dirty, not held, not referenced.
//   2. No two slots hold the same (file, page).
//   3. ix.dirty_count is the number of slots with dirty set.
//   4. hold_count is 0 or 1; a held slot is never chosen as a victim, so a held
//      buffer address stays valid until page_put. The tree code holds at most
//      three pages at once and the pool has at least five slots.
//   7. The slot table has ix.page_grow_limit entries; slots 0 .. ix.pool_slots - 1 have
//      buffers. The pool starts with ix.page_count of them and takes another, up
//      to ix.page_grow_limit, instead of evicting while memory allows (see
//      pool_may_grow), so that a full file's index stays in memory when the
//      budget allows; an explicitly sized pool keeps its size.
//   8. ix.slot_hash finds every slot that holds a page, by (file, page), with
//      linear probing; it has no entry for an empty slot.
//   9. PageZero.unsynced is set whenever a page of the file is written and
//      cleared by page_file_sync: a stamp saying the file agrees is written
//      only after the pages before it are synced.
//   5. A page written to disk carries the time of the write in its first 4 bytes.
//   6. Pages 0 .. next_page - 1 of a key file lie inside the file (checked when
//      page zero is loaded, kept by page_get extending the file), and page_get
//      gives only pages 1 .. next_page - 1 of a key file: a page number from a
//      damaged node never grows the file.

#include <cassert>
#include <cstring>
#include <vector>

#include "file_guard/file_guard.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace kinfolio {

namespace {

// The first hash entry to probe for (file, page).
uint32_t hash_of(KeyIndex& ix, int file, int32_t page) {
    uint32_t h = static_cast<uint32_t>(page) * 2654435761u ^ static_cast<uint32_t>(file) * 40503u;
    return (h ^ (h >> 15)) & ix.hash_mask;
}

// The slot holding (file, page), or -1. The slot found last is asked first:
// the tree code looks at one node several times in a row. (No two slots hold
// one page, so a slot that holds it is the one.)
int find_slot(KeyIndex& ix, int file, int32_t page) {
    int32_t last = ix.last_found;
    if (last >= 0 && last < ix.pool_slots && ix.page_slots[last].file == file && ix.page_slots[last].page == page)
        return last;
    // A key file read whole into an empty pool (page_preload at the opening)
    // lies in slot page - 1: that slot is asked before the hash, which saves
    // a walk of a large pool a look at a second table for each new node.
    int32_t guess = page - 1;
    if (guess >= 0 && guess < ix.pool_slots && ix.page_slots[guess].file == file && ix.page_slots[guess].page == page) {
        ix.last_found = guess;
        return guess;
    }
    for (uint32_t h = hash_of(ix, file, page);; h = (h + 1) & ix.hash_mask) {
        int32_t i = ix.slot_hash[h];
        if (i < 0) return -1;
        if (ix.page_slots[i].file == file && ix.page_slots[i].page == page) {
            ix.last_found = i;
            return i;
        }
    }
}

// Enters a slot that now holds a page into the hash.
void hash_add(KeyIndex& ix, int index) {
    const PageSlot* slot = &ix.page_slots[index];
    uint32_t h = hash_of(ix, slot->file, slot->page);
    while (ix.slot_hash[h] >= 0) h = (h + 1) & ix.hash_mask;
    ix.slot_hash[h] = index;
}

// Takes a slot out of the hash before it is emptied or reused, moving back the
// entries probed past it so that every lookup still finds its slot.
void hash_remove(KeyIndex& ix, int index) {
    const PageSlot* slot = &ix.page_slots[index];
    uint32_t h = hash_of(ix, slot->file, slot->page);
    while (ix.slot_hash[h] != index) {
        if (ix.slot_hash[h] < 0) return; // not entered
        h = (h + 1) & ix.hash_mask;
    }
    ix.slot_hash[h] = -1;
    for (uint32_t next = (h + 1) & ix.hash_mask; ix.slot_hash[next] >= 0; next = (next + 1) & ix.hash_mask) {
        const PageSlot* moved = &ix.page_slots[ix.slot_hash[next]];
        uint32_t home = hash_of(ix, moved->file, moved->page);
        // The entry may move back to h unless its home lies cyclically in (h, next].
        bool stays = h <= next ? (home > h && home <= next) : (home > h || home <= next);
        if (stays) continue;
        ix.slot_hash[h] = ix.slot_hash[next];
        ix.slot_hash[next] = -1;
        h = next;
    }
}

// Memory a growing pool always leaves to the cards and windows.
constexpr size_t POOL_GROW_RESERVE = 256 * 1024;

// True when the pool may take one more buffer instead of evicting: while it
// would take at most a third of the memory left, and leave POOL_GROW_RESERVE
// besides (a small budget keeps the pool it was sized with; the pool never
// gives a buffer back before the engine closes).
bool pool_may_grow(KeyIndex& ix) {
    if (ix.pool_slots >= ix.slot_capacity) return false;
    size_t size = static_cast<size_t>(ix.dict_page_size);
    size_t left = mem_available();
    return left >= POOL_GROW_RESERVE + size && size * 2 * static_cast<size_t>(ix.pool_slots + 1) <= left;
}

// Gives up one handle when MAX_OPEN_FILES are open: the first open file, from
// the rotation cursor on, that has not been used since the cursor last passed.
void close_one_file(KeyIndex& ix) {
    for (int steps = 0; steps < 2 * ix.dict_file_count + 1; steps++) {
        int i = ix.rotation_cursor;
        ix.rotation_cursor = (ix.rotation_cursor + 1) % ix.dict_file_count;
        if (ix.file_used[i] || ix.dict_files[i].status != 'o') {
            ix.file_used[i] = false;
            continue;
        }
        page_file_close(ix, i);
        return;
    }
}

// Writes a slot's page to disk with the time stamp in its first 4 bytes.
int write_slot(KeyIndex& ix, PageSlot* slot) {
    int status = page_file_open(ix, slot->file);
    if (status != DB_OK) return status;
    const int size = ix.dict_page_size;
    int handle = ix.dict_files[slot->file].handle;
    long position = static_cast<long>(slot->page) * size;
    if (ix.read_only) return DB_NO_SPACE;
    put_int32(slot->buffer, static_cast<int32_t>(clock_seconds()));
    ix.page_zero[slot->file].unsynced = true;
    if (guarded_write_at(handle, slot->buffer, size, position) != size) return DB_NO_SPACE;
    return DB_OK;
}

// Reads a slot's page; a page beyond the end of the file comes back as zeros
// and is written at once, so that the file grows by whole pages.
int read_slot(KeyIndex& ix, PageSlot* slot) {
    int status = page_file_open(ix, slot->file);
    if (status != DB_OK) return status;
    const int size = ix.dict_page_size;
    int handle = ix.dict_files[slot->file].handle;
    long position = static_cast<long>(slot->page) * size;
    long got = guarded_read_at(handle, slot->buffer, size, position);
    if (got < 0) got = 0;
    if (got < size) {
        memset(slot->buffer + got, 0, size - got);
        if (ix.read_only) return DB_OK; // the zeros stay in memory
        ix.page_zero[slot->file].unsynced = true;
        if (guarded_write_at(handle, slot->buffer, size, position) != size) return DB_NO_SPACE;
    }
    return DB_OK;
}

// Empties a slot, dropping its contents.
void empty_slot(KeyIndex& ix, PageSlot* slot) {
    if (slot->file >= 0) hash_remove(ix, static_cast<int>(slot - ix.page_slots));
    if (slot->dirty) ix.dirty_count--;
    slot->referenced = 0;
    slot->dirty = 0;
    slot->hold_count = 0;
    slot->checked = 0;
    slot->file = -1;
    slot->page = 0;
}

// Chooses the slot for a page not in the pool: the clock with a second chance,
// never a held slot. A dirty victim is written first. Returns the slot index,
// or a negative status when every slot is held or the write failed.
int take_victim(KeyIndex& ix) {
    if (pool_may_grow(ix)) {
        PageSlot* slot = &ix.page_slots[ix.pool_slots];
        slot->buffer = static_cast<uint8_t*>(db_alloc(static_cast<size_t>(ix.dict_page_size)));
        if (slot->buffer != nullptr) return ix.pool_slots++;
    }
    for (int steps = 0; steps < 3 * ix.pool_slots; steps++) {
        PageSlot* slot = &ix.page_slots[ix.clock_hand];
        int index = ix.clock_hand;
        ix.clock_hand = (ix.clock_hand + 1) % ix.pool_slots;
        if (slot->referenced) {
            if (slot->hold_count == 0) slot->referenced = 0;
            continue;
        }
        if (slot->hold_count > 0) continue;
        if (slot->dirty) {
            int status = write_slot(ix, slot);
            if (status != DB_OK) {
                // The page is lost to this session; its file gets rebuilt at the
                // next opening because its stamp is not written.
                ix.page_zero[slot->file].suspect = true;
                empty_slot(ix, slot);
                return status;
            }
            slot->dirty = 0;
            ix.dirty_count--;
        }
        if (slot->file >= 0) hash_remove(ix, index);
        slot->file = -1;
        return index;
    }
    return DB_SYSTEM;
}

} // namespace

// Allocates page zero table, used flags, the slot table, the hash and one
// buffer for each of the first ix.page_count slots.
int page_pool_open(KeyIndex& ix) {
    assert(ix.dict_files != nullptr);
    // Room to grow only when memory is plentiful: a small budget keeps the
    // tables of its fixed pool small too.
    ix.slot_capacity = ix.page_count;
    size_t grown_tables = (sizeof(PageSlot) + 2 * sizeof(int32_t)) * static_cast<size_t>(ix.page_grow_limit);
    if (ix.page_grow_limit > ix.page_count && mem_available() >= POOL_GROW_RESERVE + grown_tables)
        ix.slot_capacity = ix.page_grow_limit;
    uint32_t hash_size = 1;
    while (hash_size < 2u * static_cast<uint32_t>(ix.slot_capacity)) hash_size <<= 1;
    ix.hash_mask = hash_size - 1;
    ix.pool_slots = 0;
    ix.page_zero = static_cast<PageZero*>(db_alloc(sizeof(PageZero) * ix.dict_file_count));
    ix.file_used = static_cast<bool*>(db_alloc(sizeof(bool) * ix.dict_file_count));
    ix.page_slots = static_cast<PageSlot*>(db_alloc(sizeof(PageSlot) * ix.slot_capacity));
    ix.slot_hash = static_cast<int32_t*>(db_alloc(sizeof(int32_t) * hash_size));
    if (ix.page_zero == nullptr || ix.file_used == nullptr || ix.page_slots == nullptr ||
        ix.slot_hash == nullptr) {
        page_pool_release(ix);
        return DB_NO_MEMORY;
    }
    memset(ix.page_zero, 0, sizeof(PageZero) * ix.dict_file_count);
    memset(ix.file_used, 0, sizeof(bool) * ix.dict_file_count);
    for (uint32_t h = 0; h < hash_size; h++) ix.slot_hash[h] = -1;
    for (int i = 0; i < ix.slot_capacity; i++) ix.page_slots[i] = PageSlot{0, 0, 0, 0, -1, 0, nullptr};
    for (int i = 0; i < ix.page_count; i++) {
        ix.page_slots[i].buffer = static_cast<uint8_t*>(db_alloc(ix.dict_page_size));
        if (ix.page_slots[i].buffer == nullptr) {
            page_pool_release(ix);
            return DB_NO_MEMORY;
        }
        ix.pool_slots++;
    }
    ix.dirty_count = 0;
    ix.clock_hand = 0;
    ix.current_file = -1;
    ix.rotation_cursor = 0;
    ix.last_found = -1;
    return DB_OK;
}

// Frees the pool and the per-file tables.
void page_pool_release(KeyIndex& ix) {
    if (ix.page_slots != nullptr) {
        for (int i = 0; i < ix.pool_slots; i++) db_free(ix.page_slots[i].buffer);
    }
    db_free(ix.page_slots);
    db_free(ix.slot_hash);
    db_free(ix.page_zero);
    db_free(ix.file_used);
    ix.page_slots = nullptr;
    ix.slot_hash = nullptr;
    ix.page_zero = nullptr;
    ix.file_used = nullptr;
    ix.pool_slots = 0;
    ix.dirty_count = 0;
    ix.current_file = -1;
    ix.last_found = -1;
}

int page_slot_count(KeyIndex& ix) {
    return ix.pool_slots;
}

void page_drop_file(KeyIndex& ix, int file) {
    for (int i = 0; i < ix.pool_slots; i++) {
        if (ix.page_slots[i].file == file) empty_slot(ix, &ix.page_slots[i]);
    }
}

// Writes every dirty slot; holds are dropped.
int page_flush(KeyIndex& ix) {
    int result = DB_OK;
    for (int i = 0; i < ix.pool_slots; i++) {
        PageSlot* slot = &ix.page_slots[i];
        if (slot->file >= 0 && slot->dirty) {
            int status = write_slot(ix, slot);
            if (status != DB_OK) {
                ix.page_zero[slot->file].suspect = true;
                if (result == DB_OK) result = status;
            }
        }
        slot->dirty = 0;
        slot->hold_count = 0;
    }
    ix.dirty_count = 0;
    return result;
}

void page_select_file(KeyIndex& ix, int file) {
    ix.current_file = file;
}

int page_current_file(KeyIndex& ix) {
    return ix.current_file;
}

// Opens an engine file for reading and writing, giving up another's handle when
// MAX_OPEN_FILES are open.
int page_file_open(KeyIndex& ix, int file) {
    FileDef* f = &ix.dict_files[file];
    if (ix.file_used != nullptr) ix.file_used[file] = true;
    if (f->status == 'o') return DB_OK;
    if (ix.open_file_count >= MAX_OPEN_FILES && ix.file_used != nullptr) close_one_file(ix);
    // An unguarded read-only engine opens the file as it is, through no guard:
    // nothing (not even a disk marker) is made beside it.
    int handle = !ix.read_only ? guarded_open(f->name)
                 : ix.unguarded ? fs_open(f->name, FS_READ_ONLY)
                                : guarded_open_read_only(f->name);
    if (handle < 0) return DB_OPEN_ERROR;
    f->handle = static_cast<int16_t>(handle);
    f->status = 'o';
    ix.open_file_count++;
    return DB_OK;
}

void page_file_close(KeyIndex& ix, int file) {
    FileDef* f = &ix.dict_files[file];
    if (f->status != 'o') return;
    if (ix.read_only && ix.unguarded)
        fs_close(f->handle);
    else
        guarded_close(f->handle);
    f->handle = 0;
    f->status = 'c';
    ix.open_file_count--;
}

// Loads page zero of a file and checks it against the file's size.
int page_zero_load(KeyIndex& ix, int file) {
    int status = page_file_open(ix, file);
    if (status != DB_OK) return status;
    int handle = ix.dict_files[file].handle;
    uint8_t bytes[PAGE_ZERO_SIZE];
    long size = guarded_seek(handle, 0, 2);
    if (guarded_read_at(handle, bytes, PAGE_ZERO_SIZE, 0) != PAGE_ZERO_SIZE) {
        page_file_close(ix, file);
        return DB_NO_SPACE;
    }
    page_file_close(ix, file);
    PageZero* z = &ix.page_zero[file];
    z->delete_chain = get_int32(bytes + 0);
    z->next_page = get_int32(bytes + 4);
    z->created = get_int32(bytes + 8);
    z->reserved = get_int32(bytes + 12);
    z->update_stamp = static_cast<uint32_t>(get_int32(bytes + 16));
    z->modified = false;
    z->suspect = false;
    z->marked = false;
    z->unsynced = false;
    if (ix.dict_files[file].type != 'k') return DB_OK;
    // Every page below next_page must be in the file, and the delete chain must
    // start on one of them: anything else is a damaged or truncated key file.
    long pages = size < 0 ? 0 : size / ix.dict_page_size;
    if (pages < 2 || z->next_page < 2 || z->next_page > pages || z->next_page > LAST_PAGE_NUMBER)
        return DB_KEY_FILE;
    if (z->delete_chain != NO_PAGE && (z->delete_chain < 2 || z->delete_chain >= z->next_page))
        return DB_KEY_FILE;
    return DB_OK;
}

// Writes the 20 bytes of page zero with the stamp given.
static int write_page_zero(KeyIndex& ix, int file, uint32_t stamp) {
    if (ix.read_only) return DB_NO_SPACE;
    int status = page_file_open(ix, file);
    if (status != DB_OK) return status;
    const PageZero* z = &ix.page_zero[file];
    uint8_t bytes[PAGE_ZERO_SIZE];
    put_int32(bytes + 0, z->delete_chain);
    put_int32(bytes + 4, z->next_page);
    put_int32(bytes + 8, z->created);
    put_int32(bytes + 12, z->reserved);
    put_int32(bytes + 16, static_cast<int32_t>(stamp));
    int handle = ix.dict_files[file].handle;
    if (guarded_write_at(handle, bytes, PAGE_ZERO_SIZE, 0) != PAGE_ZERO_SIZE) return DB_NO_SPACE;
    return DB_OK;
}

int page_zero_write(KeyIndex& ix, int file) {
    return write_page_zero(ix, file, ix.page_zero[file].update_stamp);
}

uint32_t page_changing_stamp(uint32_t stamp) {
    return ~stamp;
}

// Marks the key file on disk as being changed before its first change.
int page_mark_changing(KeyIndex& ix, int file) {
    PageZero* z = &ix.page_zero[file];
    if (ix.dict_files[file].type != 'k' || z->marked) return DB_OK;
    int status = write_page_zero(ix, file, page_changing_stamp(z->update_stamp));
    if (status == DB_OK) status = page_file_sync(ix, file);
    if (status != DB_OK) {
        z->suspect = true;
        return status;
    }
    z->marked = true;
    return DB_OK;
}

int page_file_sync(KeyIndex& ix, int file) {
    if (ix.read_only) return DB_OK; // nothing was written
    int status = page_file_open(ix, file);
    if (status != DB_OK) return status;
    if (guarded_sync(ix.dict_files[file].handle) != 0) return DB_NO_SPACE;
    ix.page_zero[file].unsynced = false;
    return DB_OK;
}

// Writes the dirty slots of one file, then syncs it when anything was written.
int page_flush_file(KeyIndex& ix, int file) {
    int result = DB_OK;
    bool wrote = false;
    // What the pages write over is made safe for all of them at once.
    std::vector<long> positions;
    for (int i = 0; i < ix.pool_slots; i++) {
        const PageSlot* slot = &ix.page_slots[i];
        if (slot->file == file && slot->dirty) positions.push_back(long(slot->page) * ix.dict_page_size);
    }
    if (positions.size() > 1) {
        result = page_file_open(ix, file);
        if (result == DB_OK && !guarded_before_writes(ix.dict_files[file].handle, positions.data(), positions.size(),
                                                      size_t(ix.dict_page_size)))
            result = DB_NO_SPACE;
        if (result != DB_OK) {
            ix.page_zero[file].suspect = true;
            return result;
        }
    }
    for (int i = 0; i < ix.pool_slots; i++) {
        PageSlot* slot = &ix.page_slots[i];
        if (slot->file != file || !slot->dirty) continue;
        int status = write_slot(ix, slot);
        if (status != DB_OK) {
            ix.page_zero[file].suspect = true;
            if (result == DB_OK) result = status;
        }
        slot->dirty = 0;
        ix.dirty_count--;
        wrote = true;
    }
    if ((wrote || ix.page_zero[file].unsynced) && result == DB_OK) result = page_file_sync(ix, file);
    if (result != DB_OK) ix.page_zero[file].suspect = true;
    return result;
}

// The buffer of a page of the current file, read into the pool when needed.
uint8_t* page_get(KeyIndex& ix, int32_t page, bool hold, int* status) {
    int ignored = DB_OK;
    if (status == nullptr) status = &ignored;
    if (ix.current_file < 0 || ix.db_mode == 0) {
        *status = DB_NO_FILE;
        return nullptr;
    }
    if (page < 0 || page > LAST_PAGE_NUMBER) {
        *status = DB_PAGE_FAULT;
        return nullptr;
    }
    // A key file's pages are 1 .. next_page - 1 (page zero is kept apart): any
    // other number came from a damaged page, and reading it would grow the file.
    if (ix.dict_files[ix.current_file].type == 'k' &&
        (page < 1 || page >= ix.page_zero[ix.current_file].next_page)) {
        *status = DB_KEY_FILE;
        return nullptr;
    }
    int index = find_slot(ix, ix.current_file, page);
    if (index < 0) {
        index = take_victim(ix);
        if (index < 0) {
            *status = index;
            return nullptr;
        }
        PageSlot* slot = &ix.page_slots[index];
        slot->file = static_cast<int16_t>(ix.current_file);
        slot->page = page;
        slot->referenced = 1;
        slot->checked = 0;
        hash_add(ix, index);
        int read = read_slot(ix, slot);
        if (read != DB_OK) {
            empty_slot(ix, slot);
            *status = read;
            return nullptr;
        }
    }
    PageSlot* slot = &ix.page_slots[index];
    if (hold) {
        if (slot->hold_count > 0) {
            *status = DB_SYSTEM;
            return nullptr;
        }
        slot->hold_count = 1;
    }
    return slot->buffer;
}

// Pages read at once by page_preload.
constexpr int PRELOAD_PAGES = 64;

// Reads the pages 1 .. next_page - 1 of a key file that are not in the pool,
// PRELOAD_PAGES in one read, into slots that are empty or that the pool may
// grow by: a walk of the whole tree then finds its pages in memory instead of
// reading them one by one. No page the pool holds is given up for it; it stops
// at the first read that fails or comes back short (the walk then reads those
// pages itself and meets the failure there).
void page_preload(KeyIndex& ix, int file) {
    if (ix.db_mode == 0 || file < 0 || file >= ix.dict_file_count || ix.dict_files[file].type != 'k') return;
    const int size = ix.dict_page_size;
    const int32_t next_page = ix.page_zero[file].next_page;
    uint8_t* chunk = nullptr;
    int free_slot = 0; // the empty slots below it are taken
    bool full = false;
    for (int32_t first = 1; first < next_page && !full; first += PRELOAD_PAGES) {
        int count = next_page - first < PRELOAD_PAGES ? int(next_page - first) : PRELOAD_PAGES;
        bool missing = false;
        for (int i = 0; i < count && !missing; i++) missing = find_slot(ix, file, first + i) < 0;
        if (!missing) continue;
        // Memory is taken only where it is free: a short budget leaves the
        // pages to be read one by one, and nothing is given up or told for it.
        if (chunk == nullptr) chunk = static_cast<uint8_t*>(mem_alloc(size_t(PRELOAD_PAGES) * size_t(size)));
        if (chunk == nullptr || page_file_open(ix, file) != DB_OK) break;
        long bytes = long(count) * size;
        if (guarded_read_at(ix.dict_files[file].handle, chunk, size_t(bytes), long(first) * size) != bytes) break;
        for (int i = 0; i < count && !full; i++) {
            if (find_slot(ix, file, first + i) >= 0) continue;
            while (free_slot < ix.pool_slots && ix.page_slots[free_slot].file >= 0) free_slot++;
            if (free_slot == ix.pool_slots) {
                uint8_t* buffer =
                    pool_may_grow(ix) ? static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(size))) : nullptr;
                full = buffer == nullptr;
                if (full) break;
                ix.page_slots[ix.pool_slots++].buffer = buffer;
            }
            PageSlot* slot = &ix.page_slots[free_slot];
            slot->file = static_cast<int16_t>(file);
            slot->page = first + i;
            slot->referenced = 1;
            slot->checked = 0;
            memcpy(slot->buffer, chunk + size_t(i) * size_t(size), size_t(size));
            hash_add(ix, free_slot);
        }
    }
    mem_free(chunk);
}

// page_get for looking at a node, with the slot's record of node checks.
const uint8_t* page_look(KeyIndex& ix, int32_t page, int16_t** checked, int* status) {
    // A page in the pool is found with one lookup (the numbers page_get
    // refuses are never in the pool).
    if (ix.current_file >= 0 && ix.db_mode != 0 && page >= 1 && page <= LAST_PAGE_NUMBER &&
        (ix.dict_files[ix.current_file].type != 'k' || page < ix.page_zero[ix.current_file].next_page)) {
        int found = find_slot(ix, ix.current_file, page);
        if (found >= 0) {
            *checked = &ix.page_slots[found].checked;
            return ix.page_slots[found].buffer;
        }
    }
    uint8_t* buffer = page_get(ix, page, false, status);
    if (buffer == nullptr) return nullptr;
    // page_get has just put (or found) the page in the slot whose buffer it is.
    int index = find_slot(ix, ix.current_file, page);
    *checked = &ix.page_slots[index].checked;
    return buffer;
}

void page_prefetch(KeyIndex& ix, int32_t page) {
    if (ix.current_file < 0 || ix.db_mode == 0 || page < 1 || page > LAST_PAGE_NUMBER) return;
    int32_t last = ix.last_found; // a look ahead is not a look: the slot asked first stays
    int found = find_slot(ix, ix.current_file, page);
    ix.last_found = last;
    if (found < 0) return;
    const uint8_t* buffer = ix.page_slots[found].buffer;
    for (int at = 0; at < ix.dict_page_size; at += 64) __builtin_prefetch(buffer + at);
}

// Marks a held page dirty and lets it go.
int page_put(KeyIndex& ix, int32_t page) {
    if (ix.current_file < 0 || ix.db_mode == 0) return DB_NO_FILE;
    int index = find_slot(ix, ix.current_file, page);
    if (index < 0) return DB_PAGE_FAULT;
    PageSlot* slot = &ix.page_slots[index];
    if (slot->hold_count == 0) return DB_SYSTEM;
    slot->checked = 0; // changed: looked at afresh
    if (!slot->dirty) {
        int status = page_mark_changing(ix, ix.current_file);
        if (status != DB_OK) {
            slot->hold_count--;
            return status;
        }
        slot->dirty = 1;
        ix.dirty_count++;
    }
    slot->hold_count--;
    return DB_OK;
}

// A page for a new node: from the delete chain, else the next unused one.
int32_t page_alloc(KeyIndex& ix, int file) {
    if (file != ix.current_file || ix.db_mode == 0) return DB_NO_FILE;
    PageZero* z = &ix.page_zero[file];
    int marked = page_mark_changing(ix, file);
    if (marked != DB_OK) return marked;
    int32_t page;
    if (z->delete_chain == NO_PAGE) {
        if (z->next_page >= LAST_PAGE_NUMBER) return DB_KEY_FILE;
        page = z->next_page++;
    } else {
        page = z->delete_chain;
        int status = DB_OK;
        const uint8_t* buffer = page_get(ix, page, false, &status);
        if (buffer == nullptr) return status;
        int32_t next = get_int32(buffer + 6);
        if (next != NO_PAGE && (next < 2 || next >= z->next_page || next == page)) {
            z->suspect = true;
            return DB_KEY_FILE;
        }
        z->delete_chain = next;
    }
    z->modified = true;
    return page;
}

// Puts a page on the delete chain.
int page_free(KeyIndex& ix, int file, int32_t page) {
    if (file != ix.current_file || ix.db_mode == 0) return DB_NO_FILE;
    PageZero* z = &ix.page_zero[file];
    int marked = page_mark_changing(ix, file);
    if (marked != DB_OK) return marked;
    int status = DB_OK;
    uint8_t* buffer = page_get(ix, page, true, &status);
    if (buffer == nullptr) return status;
    memset(buffer + 4, 0, ix.dict_page_size - 4);
    put_int32(buffer + 6, z->delete_chain);
    z->delete_chain = page;
    z->modified = true;
    return page_put(ix, page);
}

} // namespace kinfolio
