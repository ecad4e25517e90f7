// Opening and closing the engine, its status and error messages, its memory.
//
// Invariants of the engine state:
//   1. ix.db_mode is 0 (closed) or 2 (open exclusive). While it is 0 there is no
//      pool, no page zero table and no key cursors.
//   2. While it is 2 the dictionary is loaded, every file has its PageZero and
//      every KeyDef that is a key has its cursor.
//   3. Every public call returns its result; nothing of it is kept.
//
//   state    call            next state
//   closed   db_open         open (or closed again on failure)
//   closed   db_initialize   open
//   open     db_close        closed

#include <cassert>
#include <cstring>

#include "file_guard/file_guard.h"
#include "platform/hooks.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace kinfolio {

namespace {

// Texts of codes -1 .. -32, indexed by -code - 1.
constexpr char LOW_ERROR_TEXTS[][49] = {
    "database not opened",                              // -1
    " ",                                                // -2
    "invalid record",                                   // -3
    "invalid database",                                 // -4
    "invalid field name",                               // -5
    "invalid db_address",                               // -6
    "no current record",                                // -7
    "",                                                 // -8
    "",                                                 // -9
    "key value required",                               // -10
    "invalid lock value",                               // -11
    "",                                                 // -12
    "",                                                 // -13
    "",                                                 // -14
    "UNUSED",                                           // -15
    "",                                                 // -16
    "field is not a valid key",                         // -17
    "",                                                 // -18
    "",                                                 // -19
    "error in d_setpages (database open or bad param)", // -20
    "",                                                 // -21
    "illegal attempt to delete system record",          // -22
    "illegal attempt to lock locked set/record",        // -23
    "attempt to free unlocked set/record",              // -24
    "transaction id not supplied",                      // -25
    "transaction already active",                       // -26
    "transaction not active",                           // -27
    "transaction cannot begin due to locked files",     // -28
    "cannot free locks within a transaction",           // -29
    "too many changed database pages",                  // -30
    "cannot update database outside a transaction",     // -31
    "exclusive access required",                        // -32
};

// Texts of codes -900 .. -910, indexed by -code - 900.
constexpr char HIGH_ERROR_TEXTS[][43] = {
    "no more space on file",                      // -900
    "system error",                               // -901
    "page fault",                                 // -902
    "no working file in dio",                     // -903
    "unable to allocate sufficient memory",       // -904
    "error opening file",                         // -905
    "unable to get access to database lock file", // -906
    "database lock file error",                   // -907
    "inconsistent database locks",                // -908
    "key file inconsistency",                     // -909
    "key file out of step or node full",          // -910
};

constexpr int LOW_ERROR_COUNT = sizeof LOW_ERROR_TEXTS / sizeof LOW_ERROR_TEXTS[0];
constexpr int HIGH_ERROR_COUNT = sizeof HIGH_ERROR_TEXTS / sizeof HIGH_ERROR_TEXTS[0];

// Frees everything db_open allocated and marks the engine closed; writes nothing.
void release_engine(KeyIndex& ix) {
    for (int i = 0; i < ix.dict_file_count; i++) page_file_close(ix, i);
    key_cursors_release(ix);
    page_pool_release(ix);
    ix.db_mode = 0;
    ix.engine_ready = false;
}

// Creates engine file `file` empty: page zero and, for a key file, an empty root.
// A key file is born with a stamp that disagrees with `stamp` (0, as every
// version writes it, or its complement when `stamp` is 0), so that a crash
// before it is filled and closed or checkpointed leaves it disagreeing with a
// card file stamped `stamp`. DB_CANNOT_CREATE when the file cannot be created.
int create_engine_file(KeyIndex& ix, int file, uint32_t stamp, bool keep_length) {
    FileDef* f = &ix.dict_files[file];
    // Written over in place and then cut to size, never cut to nothing first:
    // a file system may push a file emptied that way out to the disk at once.
    int handle = guarded_create_keep(f->name);
    if (handle < 0) return DB_CANNOT_CREATE;
    const int size = ix.dict_page_size;
    uint8_t* page = static_cast<uint8_t*>(db_alloc(size));
    if (page == nullptr) {
        guarded_close(handle);
        return DB_NO_MEMORY;
    }
    int32_t now = static_cast<int32_t>(clock_seconds());
    int status = DB_OK;
    memset(page, 0, size);
    if (f->type == 'k') {
        put_int32(page + 0, NO_PAGE); // delete chain
        put_int32(page + 4, 2);       // next page: 0 = header, 1 = root
        put_int32(page + 8, now);
        if (stamp == 0) put_int32(page + 16, static_cast<int32_t>(page_changing_stamp(stamp)));
        if (guarded_write(handle, page, size) != size) status = DB_NO_SPACE;
        memset(page, 0, size);
        put_int32(page + 0, now);     // written
        put_int16(page + 4, 0);       // no entries
        put_int32(page + 6, NO_PAGE); // a leaf
        if (status == DB_OK && guarded_write(handle, page, size) != size) status = DB_NO_SPACE;
    } else {
        put_int32(page + 0, 0);
        put_int32(page + 4, 1);
        put_int32(page + 8, now);
        if (guarded_write(handle, page, PAGE_ZERO_SIZE) != PAGE_ZERO_SIZE) status = DB_NO_SPACE;
    }
    long length = f->type == 'k' ? 2L * size : long(PAGE_ZERO_SIZE);
    FsStat st;
    bool longer = fs_handle_stat(handle, &st) && st.size > length;
    if (status == DB_OK && longer && !keep_length && guarded_truncate(handle, length) != 0)
        status = DB_NO_SPACE;
    db_free(page);
    guarded_close(handle);
    return status;
}

// The shared part of db_open and db_initialize once the files exist: the key
// cursors, the pool, page zero of every file. 0 or the first failure (engine
// closed again).
int open_engine(KeyIndex& ix, uint32_t* stamp, bool check_trees, const uint32_t* expected) {
    int status = key_cursors_open(ix);
    if (status == DB_OK) status = page_pool_open(ix);
    if (status != DB_OK) {
        release_engine(ix);
        return status;
    }
    page_select_file(ix, -1);
    for (int i = 0; i < ix.dict_file_count; i++) {
        status = page_zero_load(ix, i);
        if (status != DB_OK) {
            release_engine(ix);
            return status;
        }
    }
    if (stamp != nullptr) *stamp = ix.page_zero[0].update_stamp;
    for (int i = 1; i < ix.dict_file_count; i++) {
        if (ix.page_zero[i].update_stamp != ix.page_zero[0].update_stamp) {
            release_engine(ix);
            return DB_NODE_FULL;
        }
    }
    // Key files stamped apart from the card file are rebuilt whatever their
    // trees hold: checking them first would only cost time.
    if (expected != nullptr && ix.page_zero[0].update_stamp != *expected) check_trees = false;
    if (check_trees && ix.db_check_trees) {
        // A damaged tree is caught here, once, so that the index is rebuilt
        // before anything walks it.
        for (int i = 0; i < ix.dict_file_count; i++) {
            if (ix.dict_files[i].type != 'k') continue;
            status = check_key_tree(ix, i).code();
            if (status != DB_OK) {
                release_engine(ix);
                return status;
            }
        }
    }
    for (int i = 0; i < ix.dict_file_count; i++) ix.page_zero[i].modified = false;
    page_select_file(ix, -1);
    ix.engine_ready = true;
    return DB_OK;
}

// Reads the open mode: "s" (shared) is refused, anything else is exclusive.
bool mode_refused(const char* mode) {
    return mode != nullptr && mode[0] == 's' && mode[1] == '\0';
}

} // namespace

void* db_alloc(size_t bytes) {
    // The engine's pool and tables draw on the same memory as the cards, so a
    // short budget releases unchanged cards (or files changed ones) to make
    // room, through the memory hook. That filing writes only the card file: it
    // never comes back into the engine.
    return memory_request("Index", 1, bytes);
}

void db_free(void* block) {
    mem_free(block);
}

const char* db_error_text(int code) {
    if (code <= -1 && code > -1 - LOW_ERROR_COUNT) return LOW_ERROR_TEXTS[-code - 1];
    if (code <= -900 && code > -900 - HIGH_ERROR_COUNT) return HIGH_ERROR_TEXTS[-code - 900];
    return "";
}

// Passes the code on; a negative one goes out as the notice "Data base error - %s".
int db_error(KeyIndex& ix, int code) {
    if (code < 0 && !ix.db_errors_quiet) notice("Data base error - %s", db_error_text(code));
    return code;
}

// Sets the pool size for the next open.
static int d_setpages_code(KeyIndex& ix, int n) {
    if (n < 0) n = MIN_PAGES;
    if (ix.db_mode != 0 || n < MIN_PAGES) return db_error(ix, DB_SETPAGES);
    ix.page_count = n;
    ix.page_grow_limit = n;
    return db_error(ix, DB_OK);
}

Status d_setpages(KeyIndex& ix, int n) {
    return engine_status(d_setpages_code(ix, n));
}

// Opens the engine on the existing files of the dictionary.
static int db_open_code(KeyIndex& ix, const char* mode, uint32_t* stamp) {
    if (mode_refused(mode)) return db_error(ix, DB_INVALID_LOCK);
    if (ix.db_mode != 0) return db_error(ix, DB_EXCLUSIVE);
    if (ix.dict_files == nullptr) return db_error(ix, DB_NOT_OPENED);
    ix.db_mode = 2;
    // Failures here are the caller's cue to rebuild the index, which it does
    // with its own notice: they are stored without a message.
    return open_engine(ix, stamp, true, nullptr);
}

Status db_open(KeyIndex& ix, const char* mode, uint32_t* stamp) {
    return engine_status(db_open_code(ix, mode, stamp));
}

// db_open for a card file stamped `expected`.
static int db_open_for_code(KeyIndex& ix, const char* mode, uint32_t expected, uint32_t* stamp) {
    if (mode_refused(mode)) return db_error(ix, DB_INVALID_LOCK);
    if (ix.db_mode != 0) return db_error(ix, DB_EXCLUSIVE);
    if (ix.dict_files == nullptr) return db_error(ix, DB_NOT_OPENED);
    ix.db_mode = 2;
    return open_engine(ix, stamp, true, &expected);
}

Status db_open_for(KeyIndex& ix, const char* mode, uint32_t expected, uint32_t* stamp) {
    return engine_status(db_open_for_code(ix, mode, expected, stamp));
}

namespace {

// db_initialize and db_initialize_in_place.
int initialize_engine(KeyIndex& ix, const char* mode, uint32_t stamp, bool keep_length) {
    if (mode_refused(mode)) return db_error(ix, DB_INVALID_LOCK);
    if (ix.read_only) return db_error(ix, DB_NO_SPACE);
    if (ix.dict_files == nullptr) return db_error(ix, DB_NOT_OPENED);
    // The files are made anew, so whatever the open engine still holds of them
    // is dropped unwritten.
    if (ix.db_mode != 0) release_engine(ix);
    ix.db_mode = 2;
    for (int i = 0; i < ix.dict_file_count; i++) {
        int status = create_engine_file(ix, i, stamp, keep_length);
        if (status == DB_CANNOT_CREATE) {
            // The caller ends the program on this one, with the engine closed:
            // no notice first.
            ix.db_mode = 0;
            return status;
        }
        if (status != DB_OK) {
            ix.db_mode = 0;
            return db_error(ix, status);
        }
    }
    int status = open_engine(ix, nullptr, false, nullptr);
    if (status != DB_OK) return db_error(ix, status);
    for (int i = 0; i < ix.dict_file_count; i++) {
        ix.page_zero[i].update_stamp = stamp;
        ix.page_zero[i].modified = true;
        // The stamp on disk disagrees with `stamp`, the card file's: as good
        // as the mark.
        ix.page_zero[i].marked = true;
    }
    return db_error(ix, DB_OK);
}

} // namespace

// Recreates every engine file empty and opens the engine on them.
Status db_initialize(KeyIndex& ix, const char* mode, uint32_t stamp) {
    return engine_status(initialize_engine(ix, mode, stamp, false));
}

// db_initialize over the files in place, keeping their length.
Status db_initialize_in_place(KeyIndex& ix, const char* mode, uint32_t stamp) {
    return engine_status(initialize_engine(ix, mode, stamp, true));
}

// True while a tree change holds a page of the pool.
static bool page_held(KeyIndex& ix) {
    for (int i = 0; i < page_slot_count(ix); i++)
        if (ix.page_slots[i].hold_count > 0) return true;
    return false;
}

// Flushes one file's pages, then writes its page zero with the stamp in memory
// and syncs it, unless the file is suspect. 0 or the first failure.
static int settle_file(KeyIndex& ix, int file) {
    PageZero* z = &ix.page_zero[file];
    if (ix.read_only) return DB_OK; // nothing changed, and nothing is written
    int status = page_flush_file(ix, file);
    if (status != DB_OK || z->suspect) return status;
    status = page_zero_write(ix, file);
    if (status == DB_OK) status = page_file_sync(ix, file);
    if (status != DB_OK) {
        z->suspect = true;
        return status;
    }
    z->marked = false;
    z->modified = false;
    return DB_OK;
}

// Writes, syncs and stamps every key file changed since the last checkpoint.
static int db_checkpoint_code(KeyIndex& ix, uint32_t stamp) {
    if (ix.db_mode == 0 || !ix.engine_ready) return DB_OK;
    if (page_held(ix)) return DB_SYSTEM;
    int result = DB_OK;
    for (int i = 0; i < ix.dict_file_count; i++) {
        PageZero* z = &ix.page_zero[i];
        bool dirty = false;
        for (int k = 0; k < page_slot_count(ix) && !dirty; k++)
            dirty = ix.page_slots[k].file == i && ix.page_slots[k].dirty;
        if (!dirty && !z->marked && !z->modified && z->update_stamp == stamp) continue;
        z->update_stamp = stamp;
        int status = settle_file(ix, i);
        if (result == DB_OK) result = status;
    }
    return result;
}

Status db_checkpoint(KeyIndex& ix, uint32_t stamp) {
    return engine_status(db_checkpoint_code(ix, stamp));
}

// Stamps, flushes and closes the engine.
void db_close(KeyIndex& ix, uint32_t stamp) {
    // An engine opened for reading alone has nothing to settle.
    if (ix.db_mode != 0 && ix.read_only) {
        release_engine(ix);
        return;
    }
    if (ix.db_mode != 0) {
        for (int i = 0; i < ix.dict_file_count; i++) {
            ix.page_zero[i].update_stamp = stamp;
            ix.page_zero[i].modified = true;
        }
        int status = DB_OK;
        for (int i = 0; i < ix.dict_file_count; i++) {
            // A file whose pages did not all reach the disk keeps its old page
            // zero (or its "being changed" mark): its stamp then disagrees and
            // the next open rebuilds it.
            int s = settle_file(ix, i);
            if (status == DB_OK) status = s;
            ix.page_zero[i].modified = false;
        }
        // Holds are dropped with the pool.
        page_flush(ix);
        release_engine(ix);
        if (status != DB_OK) db_error(ix, status);
    }
}

} // namespace kinfolio
