// The storage engine: the dictionary kept in the card file header, the paged file
// layer with its pool of page buffers and page zero, the engine's status codes and
// their messages, and the B-tree key file that indexes every name twice. Above
// platform/ and the guarded file calls (guarded/), and nothing else: it never
// talks to the user and never ends the program. Its errors go out through its
// status and the notice hook (platform/hooks.h); the caller decides the rest.
//
// Status codes: 0 ok, 2 not found or end of keys, 3 duplicate, 4 no current
// key; negative values are errors (see db_error). Every public call returns its
// own result as a Status carrying the code (and, for an error, the engine's
// text for it). All the engine's state lives in a KeyIndex, handed to every call as
// its first argument (as a pager is to every pager call): two can be open at
// once, each on its own files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/status.h"

namespace kinfolio {

struct KeyIndex; // the state of one open engine: defined after its parts, below

// ---------------------------------------------------------------------------
// Engine constants.

constexpr int PAGE_SIZE = 1024;                  // bytes per page of a new engine file
constexpr int MIN_PAGES = 5;                     // smallest pool (and the default)
constexpr int MAX_PAGES_AUTO = 30;               // largest pool sized from free memory
constexpr int MAX_PAGES_GROWN = 1024;            // largest a pool sized from memory grows to
constexpr int MAX_OPEN_FILES = 5;                // engine files holding a handle at once
constexpr int SLOT_SIZE = 42;                    // bytes of one B-tree entry in a new key file
constexpr int MAX_KEYS = 24;                     // entries per node of a new key file
constexpr int HALF_KEYS = MAX_KEYS / 2;          // where a full node splits
constexpr int KEY_LENGTH = 30;                   // key value length of this system's keys
constexpr int KEY_PATH_LENGTH = 7;               // levels a key cursor can follow
constexpr int DICTIONARY_SIZE = 90;              // bytes of this system's dictionary
constexpr int PAGE_ZERO_SIZE = 20;               // bytes of page zero that are used
constexpr int32_t NO_PAGE = -1;                  // "no page": leaf child, empty delete chain
constexpr int32_t LAST_PAGE_NUMBER = 0x00FFFFFE; // next_page may not reach this
constexpr int MAX_ENGINE_PAGE_SIZE = 8192;       // largest page size a dictionary may give
constexpr int MAX_DICT_FILES = 16;               // largest file_count a dictionary may give
constexpr int MAX_DICT_KEYS = 32;                // largest key_count a dictionary may give
constexpr int ENGINE_PATH_SIZE = 128;            // an engine file's full name in memory

// Status codes the engine raises.
constexpr int DB_OK = 0;
constexpr int DB_NOT_FOUND = 2; // not found, or the end of a key
constexpr int DB_DUPLICATE = 3;
constexpr int DB_NO_CURRENT = 4;
constexpr int DB_NOT_OPENED = -1;       // "database not opened"
constexpr int DB_INVALID_DATABASE = -4; // "invalid database"
constexpr int DB_INVALID_FIELD = -5;    // "invalid field name": key number out of range
constexpr int DB_INVALID_LOCK = -11;    // "invalid lock value": open mode "s"
constexpr int DB_NOT_A_KEY = -17;       // "field is not a valid key"
constexpr int DB_SETPAGES = -20;        // d_setpages refused
constexpr int DB_EXCLUSIVE = -32;       // "exclusive access required"
constexpr int DB_NO_SPACE = -900;       // "no more space on file": create, read or write failed
constexpr int DB_SYSTEM = -901;         // "system error": hold count wrong
constexpr int DB_PAGE_FAULT = -902;     // "page fault": page not in the pool
constexpr int DB_NO_FILE = -903;        // "no working file in dio"
constexpr int DB_NO_MEMORY = -904;      // "unable to allocate sufficient memory"
constexpr int DB_OPEN_ERROR = -905;     // "error opening file"
constexpr int DB_KEY_FILE = -909;       // "key file inconsistency"
constexpr int DB_NODE_FULL = -910;      // node full on insert; update stamps disagree
constexpr int DB_CANNOT_CREATE = -1000; // db_initialize could not create a file (no text, no notice)

// The directory buffer of the key files that dict_read names (the size of the
// configuration's directory fields).
constexpr int ENGINE_DIRECTORY_SIZE = 65;

// ---------------------------------------------------------------------------
// dict.cpp: the dictionary (schema) of the engine's files and keys.
//
// On disk (little-endian), at the offset the card file header gives:
//   0  int16  page_size
//   2  int16  file_count
//   4  int16  key_count
//   6  FileDef x file_count (56 bytes each)
//   .. KeyDef x key_count (14 bytes each)
// FileDef: 0 char[48] name (stored empty), 48 int16 handle (0 on disk),
//   50 char status ('c'), 51 char type ('k' key file, 'd' data file),
//   52 int16 slots_per_page, 54 int16 slot_size.
// KeyDef: 0 char key_type ('d' duplicates, 'u' unique, 'n' not a key),
//   1 char field_type ('c' letter case ignored, 'C' exact bytes), 2 int16 length,
//   4 int16 key_file, 6 int16 key_number, 8 int16 reserved, 10 int16 reserved,
//   12 int16 flags.

struct FileDef {
    char name[ENGINE_PATH_SIZE]; // full name in memory (directory included)
    int16_t handle;              // guarded handle while open
    char status;                 // 'c' closed, 'o' open
    char type;                   // 'k' key file, 'd' data file
    int16_t slots_per_page;      // B-tree entries per node
    int16_t slot_size;           // bytes per B-tree entry
};

struct KeyDef {
    char key_type;      // 'd' duplicates allowed, 'u' unique, 'n' not a key
    char field_type;    // 'c' text without regard to case, 'C' exact bytes
    int16_t length;     // key value length in bytes
    int16_t key_file;   // index of the FileDef holding this key
    int16_t key_number; // number written into every entry of this key
    int16_t reserved1;
    int16_t reserved2;
    int16_t flags;
};

// Looks for a key file dir + name + ext and leaves in `dir` (ENGINE_DIRECTORY_SIZE
// bytes) the directory where it is; returns an open guarded handle or -1.
using KeyFileLocator = std::function<int(char* dir, const char* name, const char* ext)>;

// Reads the dictionary at the handle's current position, checks it, sizes the
// pool from free memory and names the key file: key_stem + ".KEY" (the data
// file's stem) in key_directory (ENGINE_DIRECTORY_SIZE bytes). With a locator
// the key file is first looked for with it, which may change key_directory.
// Returns 0, -4 for a short read or a dictionary this engine cannot use, -904
// without memory.
Status dict_read(KeyIndex& ix, int handle, const char* key_stem, char* key_directory, KeyFileLocator locate);

// Writes the dictionary of a new pair (DICTIONARY_SIZE bytes) at the handle's
// current position. Returns 0, or -900 when the write came back short. Ends the
// program through the fatal-error hook when its tables cannot be had.
Status dict_write(int handle);

// Gives back the tables of the dictionary in memory (the engine must be closed).
void dict_release(KeyIndex& ix);

// The dictionary bytes of a new pair, for tests and tools (DICTIONARY_SIZE bytes).
void dict_new_image(uint8_t out[DICTIONARY_SIZE]);

// ---------------------------------------------------------------------------
// db.cpp: opening and closing the engine, its status and messages, its memory.

// Sets page_count (and page_grow_limit: a pool of exactly n) for the next open:
// only while the engine is closed and n >= 5 (n < 0 means 5). Returns 0 or -20,
// keeping the old count.
Status d_setpages(KeyIndex& ix, int n);

// Opens the engine on the files of the dictionary: mode "s" is refused with -11,
// anything else means exclusive. Loads page zero of every file and checks each
// key file's tree; *stamp receives the update stamp of file 0. A missing,
// short, damaged or disagreeing key file gives its status without a message and
// leaves the engine closed, so that the caller rebuilds the index.
Status db_open(KeyIndex& ix, const char* mode, uint32_t* stamp);
// db_open for a card file stamped `expected`: when the key files carry another
// stamp their trees are not checked (the caller rebuilds them in any case).
Status db_open_for(KeyIndex& ix, const char* mode, uint32_t expected, uint32_t* stamp);

// As db_open, but first recreates every engine file empty (a key file of page
// zero and an empty root). `stamp` is to be the card file's: every key file is
// born stamped to disagree with it, and counts as marked "being changed". A file that cannot be created gives DB_CANNOT_CREATE
// without a notice, the engine closed. An engine still open is closed first
// without writing anything.
// Every page zero gets `stamp` and is written back on db_close.
Status db_initialize(KeyIndex& ix, const char* mode, uint32_t stamp);
// db_initialize, but a file longer than its empty form is written over in place
// and keeps its length, its pages past the new tree unused until the tree
// grows into them (they are written before they are used): cutting a file
// short can wait on the file system's journal for milliseconds. For a rebuild
// that writes the whole tree at once (key_build).
Status db_initialize_in_place(KeyIndex& ix, const char* mode, uint32_t stamp);

// Makes the key files on disk agree with the card file stamped `stamp` and
// durable, without closing: every dirty page is written, each changed key file
// is synced, its page zero is written with `stamp` (which clears the "being
// changed" mark) and synced again. A file whose pages did not all reach the
// disk keeps its mark. 0, DB_SYSTEM while a page is held (in the middle of a
// tree change: nothing is written), or the first write or sync failure.
Status db_checkpoint(KeyIndex& ix, uint32_t stamp);

// Writes the stamp into every page zero, flushes the pool, closes the engine
// files and frees the pool and the key cursors. A file whose pages could not all
// be written, or whose tree was found damaged, keeps its old page zero so that
// the next open sees the stamps disagree and the index is rebuilt.
void db_close(KeyIndex& ix, uint32_t stamp);

// Passes the code on; a negative code goes out as the notice "Data
// base error - %s" unless db_errors_quiet is set. Returns the code.
int db_error(KeyIndex& ix, int code);

// The text of an engine error code ("" for codes without one).
const char* db_error_text(int code);

// The status of an engine code: the code, with db_error_text as the message of
// an error. Inline: every step of a walk through a key returns one.
inline Status engine_status(int code) {
    return code >= 0 ? Status(code) : Status(code, db_error_text(code));
}

// Every allocation of the engine (dictionary tables, pool, cursors) passes here:
// through the memory hook (platform/hooks.h), so that the engine draws on the
// same memory as the cards.
void* db_alloc(size_t bytes);
void db_free(void* block);

// ---------------------------------------------------------------------------
// page.cpp: the pool of page buffers, page zero and page allocation.
//
// PageZero on disk (first 20 bytes of every engine file, little-endian):
//   0 int32 delete_chain (first free page, -1 none), 4 int32 next_page (next page
//   never used), 8 int32 created (seconds since 1970), 12 int32 reserved,
//   16 int32 update_stamp.
//
// Crash safety. Before the first page of a key file changes after an opening or
// a checkpoint, its page zero is written with the "being changed" stamp, the
// bitwise complement of its update stamp, and synced (page_mark_changing). The
// complement never equals a card file stamp this pair will reach (stamps rise
// by one per close), so a key file left behind by a crash between two saves
// disagrees with its card file, and every version of the program rebuilds it.
// db_checkpoint and db_close write the true stamp back only once the pages are
// written and synced.

struct PageZero {
    int32_t delete_chain; // first free page, NO_PAGE = none
    int32_t next_page;    // next never-used page number
    int32_t created;      // seconds since 1970
    int32_t reserved;
    uint32_t update_stamp; // copy of the card file's update stamp
    bool modified;         // must be written back on close
    bool suspect;          // a write failed or damage was found: keep the old page zero
    bool marked;           // the page zero on disk holds the "being changed" stamp
    bool unsynced;         // pages were written since the file was last synced
};

struct PageSlot {
    int16_t referenced; // second-chance flag of the replacement clock
    int16_t dirty;      // changed since it was read
    int16_t hold_count; // 0 or 1: the caller keeps the buffer address
    int16_t checked;    // the tree code's node checks passed since it was read or changed
                        // (bit 1: as a node below the root, bit 2: as the root), 0 = none
    int16_t file;       // FileDef index, -1 = slot empty
    int32_t page;       // page number
    uint8_t* buffer;    // the page image (dict_page_size bytes)
};

// Allocates the pool and the per-file tables (engine opening). 0 or -904.
int page_pool_open(KeyIndex& ix);
// Slots of the pool that have a buffer now (page_count .. page_grow_limit).
int page_slot_count(KeyIndex& ix);
// Empties every slot of the file's pages without writing them (a file about
// to be written anew). Held pages must have been put back.
void page_drop_file(KeyIndex& ix, int file);
// Frees the pool and the per-file tables; writes nothing.
void page_pool_release(KeyIndex& ix);
// Writes every dirty slot and clears dirty flags and holds. 0 or the first error.
int page_flush(KeyIndex& ix);

// The file that page_get, page_put and page_alloc work on (-1 = none).
void page_select_file(KeyIndex& ix, int file);
int page_current_file(KeyIndex& ix);

// Returns the buffer of `page` of the current file, reading it when it is not in
// the pool (a page beyond the end of the file is read as zeros and written,
// which extends the file). With hold the buffer stays put until page_put.
// nullptr on failure, with the status in *status (which may be nullptr; no
// message is shown).
uint8_t* page_get(KeyIndex& ix, int32_t page, bool hold, int* status);

// Reads the pages of key file `file` that the pool lacks, many at a time, into
// the room the pool has or may grow by (none of its pages is given up), before
// a walk of the whole tree. Reports nothing: a page it could not read is read
// again by the walk.
void page_preload(KeyIndex& ix, int file);

// page_get(ix, page, false, status) for the tree code's look at a node, and where the slot
// keeps which node checks the page passed (cleared when it is read or changed),
// so that a node is checked once, not at every step of a walk.
const uint8_t* page_look(KeyIndex& ix, int32_t page, int16_t** checked, int* status);

// Asks the processor to bring a page of the current file into its cache when
// the pool holds it: a walk asks for the next leaf while it reads this one.
// Reads nothing from the disk, changes nothing, and ignores a page it lacks.
void page_prefetch(KeyIndex& ix, int32_t page);

// Marks a held page of the current file dirty and removes its hold. 0, -902
// when it is not in the pool, -901 when it was not held.
int page_put(KeyIndex& ix, int32_t page);

// Takes a page for a new node: the first page of the delete chain, else
// next_page. Returns the page number (>= 2) or a negative status.
int32_t page_alloc(KeyIndex& ix, int file);

// Puts a page of the current file on the delete chain. 0 or a negative status.
int page_free(KeyIndex& ix, int file, int32_t page);

// Opens an engine file for the pages that need it (0 or -905), and closes it.
int page_file_open(KeyIndex& ix, int file);
void page_file_close(KeyIndex& ix, int file);

// Reads page zero of a file from disk (file opened and closed again) and checks
// its numbers against the file's size. 0, -905, -900 or -909; no message.
int page_zero_load(KeyIndex& ix, int file);
// Writes page zero of a file (20 bytes at offset 0). 0 or -900.
int page_zero_write(KeyIndex& ix, int file);
// Writes page zero with the "being changed" stamp and syncs it, once after each
// opening or checkpoint of a key file (nothing for a data file or when the mark
// is already on disk). 0, or -900 when the mark could not be made durable (the
// file is then suspect and its change must not go ahead).
int page_mark_changing(KeyIndex& ix, int file);
// The "being changed" stamp of a key file whose true stamp is `stamp`.
uint32_t page_changing_stamp(uint32_t stamp);
// Writes the dirty pages of one file (0 or the first failure; a failed file is
// suspect) and syncs the file. Holds are kept.
int page_flush_file(KeyIndex& ix, int file);
// Syncs an engine file that has a handle: 0 or -900.
int page_file_sync(KeyIndex& ix, int file);

// Little-endian access to on-disk integers, byte by byte.
inline int16_t get_int16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

inline int32_t get_int32(const uint8_t* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

inline void put_int16(uint8_t* p, int16_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u & 0xFF);
    p[1] = static_cast<uint8_t>(u >> 8);
}

inline void put_int32(uint8_t* p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u & 0xFF);
    p[1] = static_cast<uint8_t>((u >> 8) & 0xFF);
    p[2] = static_cast<uint8_t>((u >> 16) & 0xFF);
    p[3] = static_cast<uint8_t>(u >> 24);
}

// ---------------------------------------------------------------------------
// key_file.cpp: the B-tree of a key file and the key cursors.
//
// Node (one page, little-endian):
//   0  int32  written: time of the last write (set by the page layer)
//   4  int16  count: entries, 0 .. slots_per_page
//   6  Entry x count, sorted ascending; the child field of the slot after the
//      last entry holds the last child
// Entry (slot_size bytes): 0 int32 child (left subtree, -1 in a leaf),
//   4 int16 key_number, 6 char[slot_size - 12] value (zero-filled after the
//   text; no NUL when it fills the field), slot_size - 6 int32 address (the card
//   number), slot_size - 2 two spare bytes (zero).
// Page 1 is always the root; a free page keeps the next free page at offset 6.

// The last entry a cursor reached.
struct KeyEntry {
    int16_t key_number;
    char value[KEY_LENGTH + 1]; // zero-terminated
    int32_t address;            // card number
};

struct KeyCursor {
    int32_t path_page[KEY_PATH_LENGTH];  // page at each level from the root
    int16_t path_index[KEY_PATH_LENGTH]; // entry (or child) index at each level
    int level;                           // the level the position is on
    int state;        // -1 none / at an end, 0 reset, 1 on an entry, 2 on an insertion point
    KeyEntry current; // the entry reached last
};

// Creates the cursors for every key (state 0). 0 or -904.
int key_cursors_open(KeyIndex& ix);
void key_cursors_release(KeyIndex& ix);
// Resets every cursor of the keys in `file` (after the tree changed).
void key_cursors_reset(KeyIndex& ix, int file);

// Inserts (value, card) into the key. 0, or 3 when a unique key has the value;
// -910 when the node is full, -909 when no page is left or damage was met.
// Like key_delete, it puts every cursor of the key file back to state 0.
Status key_insert(KeyIndex& ix, int key, const char* value, int32_t card);
// Deletes an entry with this value (letter case aside) and this card. 0, or 2
// when there is none.
Status key_delete(KeyIndex& ix, int key, const char* value, int32_t card);
// Positions the key's cursor at the first entry equal to value (0, *card its card)
// or at the insertion point (2, *card the card of the entry that follows, 0 when
// none does). value nullptr only resets the cursor.
Status key_find(KeyIndex& ix, int key, const char* value, int32_t* card);
// The next / previous entry of the key: 0 with its value (KEY_LENGTH + 1 bytes)
// and card; 2 at the end. From state 0 or -1 the first / last entry.
Status key_next(KeyIndex& ix, int key, char* value, int32_t* card);
Status key_prev(KeyIndex& ix, int key, char* value, int32_t* card);

// ---------------------------------------------------------------------------
// key_index.cpp: the engine object.
//
// A KeyIndex holds everything one engine knows: the dictionary it read, its
// mode, the pool of page buffers with each file's page zero, the engine files'
// handles and the key cursors. It starts closed and empty; a test or a tool
// makes one where it needs it, and two can be open at once on different files.
// It cannot be copied (its tables and handles are its own). Dropping an open
// one gives back its memory and handles without writing anything, as a
// crash would: db_close is the way to keep what changed.

struct KeyIndex {
    // The dictionary (dict.cpp).
    int16_t dict_page_size = 0;  // bytes per page of every engine file; 0 = no dictionary
    int16_t dict_file_count = 0; // entries of dict_files
    int16_t dict_key_count = 0;  // entries of dict_keys
    FileDef* dict_files = nullptr;
    KeyDef* dict_keys = nullptr;

    // Opening and closing (db.cpp).
    int db_mode = 0;                 // 0 closed, 2 open exclusive
    int page_count = MIN_PAGES;      // buffers the pool starts with
    int page_grow_limit = MIN_PAGES; // buffers it may grow to while memory allows (page_count
                                     // after d_setpages, MAX_PAGES_GROWN when sized from memory)
    int page_grow_wanted = 0;        // a larger limit a large family file asks of a pool sized
                                     // from memory (0 = none); read by dict_read
    // When set (the default), db_open checks every key file's whole tree and
    // gives -909 for a damaged one, so that the index is rebuilt before
    // anything walks it. The fuzzer turns it off to run the tree code itself
    // on damaged files.
    bool db_check_trees = true;
    // While set, db_error passes errors on without a message: a caller that
    // makes many engine calls in a row (the index rebuild) reports their
    // failure once itself.
    bool db_errors_quiet = false;
    // Files are opened for reading alone, and nothing is ever written: not a
    // page, not a page zero, not a "being changed" mark. For looking at a pair
    // without touching it; a change is refused with DB_NO_SPACE before anything
    // in memory or on the disk changes.
    bool read_only = false;
    // With read_only: the files are opened through no guard either, so that
    // nothing (not even a disk marker) is made beside them. For the check's
    // look at a pair; a read-only family file's index is guarded as its card
    // file is.
    bool unguarded = false;
    bool engine_ready = false; // db_open or db_initialize finished: pool and page zeros whole

    // The pool (page.cpp).
    PageZero* page_zero = nullptr;  // one per engine file while open
    PageSlot* page_slots = nullptr; // slot_capacity slots while open
    int dirty_count = 0;            // slots with dirty set
    int clock_hand = 0;             // slot where the next victim search starts
    int current_file = -1;          // FileDef index of page-level calls, -1 = none
    int open_file_count = 0;        // engine files holding a handle
    bool* file_used = nullptr;      // per file: used since the rotation last passed it
    int rotation_cursor = 0;        // where the search for a handle to give up starts
    int pool_slots = 0;             // slots with a buffer
    int slot_capacity = 0;          // entries of the slot table (page_grow_limit at opening)
    int32_t* slot_hash = nullptr;   // slot index by (file, page), -1 = free entry
    uint32_t hash_mask = 0;         // entries of slot_hash - 1 (a power of two)
    int32_t last_found = -1;        // the slot find_slot found last (a walk asks for one page many times)

    // The cursors (key_file.cpp).
    KeyCursor* key_cursors = nullptr; // one per KeyDef while the engine is open

    KeyIndex() = default;
    ~KeyIndex();
    KeyIndex(const KeyIndex&) = delete;
    KeyIndex& operator=(const KeyIndex&) = delete;
};

// Gives back everything the engine holds (pool, cursors, handles, dictionary)
// without writing anything, and leaves it closed and empty, its settings kept.
void key_index_release(KeyIndex& ix);

// ---------------------------------------------------------------------------
// key_build.cpp: a key file's whole tree built at once from all its entries.

// One entry to build: made by key_build_entry, sorted by key_build.
struct KeyBuildEntry {
    uint8_t order[2 + KEY_LENGTH]; // key number (sign bit flipped, high byte first), then the
                                   // value as the key compares it, zero-filled
    uint32_t card;                 // the card number (compared unsigned after the value)
    int16_t key;                   // KeyDef index
    char value[KEY_LENGTH];        // the value as stored: the key's length, zero-filled
};

// Fills *out with the entry (value, card) of key `key`, as key_insert would
// store it.
void key_build_entry(KeyIndex& ix, int key, const char* value, int32_t card, KeyBuildEntry* out);

// Replaces the tree of key file `file` by one holding the entries (keys of that
// file; sorted here, in place). Every page is written once, straight to the
// file (the pool's pages of the file are dropped); page zero follows at the
// checkpoint or close. A unique key keeps the first entry of a value and counts
// the others in *refused (may be nullptr). The file must be marked "being
// changed" or stamped to disagree (db_initialize leaves it so). 0, or -901
// while a page of the file is held, -904, -909 (too many levels), -900.
Status key_build(KeyIndex& ix, int file, KeyBuildEntry* entries, int32_t count, int32_t* refused);

// ---------------------------------------------------------------------------
// node.cpp: the fields of a node page, checks on nodes read from the disk, and
// the order of entries. Used by the tree code and its checker.

// The geometry of one key file, from its FileDef.
struct KeyTree {
    int file;      // FileDef index
    int slot_size; // bytes per entry
    int max_keys;  // slots_per_page: a node that reaches it splits
    int half_keys; // max_keys / 2: the split point and the rebalance limit
};

// What a search looks for.
struct KeySought {
    int key_number;
    char value[KEY_LENGTH + 1]; // copied with the key's length limit, zero-filled
    int length;                 // the key's value length
    char field_type;            // 'c' or 'C'
    bool with_card;             // the card takes part in the comparison
    int32_t card;
    bool least; // sought is below every entry of key_number
};

void node_tree_of_key(KeyIndex& ix, int key, KeyTree* tree);
const KeyDef* node_key_def(KeyIndex& ix, int file, int key_number);
// The fields of a node (the layout is drawn in node.cpp), read where every
// step of the tree code reads them.
inline int node_count(const uint8_t* node) {
    return get_int16(node + 4);
}
void node_set_count(uint8_t* node, int count);
inline uint8_t* node_slot(const KeyTree* tree, uint8_t* node, int i) {
    return node + 6 + i * tree->slot_size;
}
inline const uint8_t* node_slot(const KeyTree* tree, const uint8_t* node, int i) {
    return node + 6 + i * tree->slot_size;
}
inline int32_t node_child(const KeyTree* tree, const uint8_t* node, int i) {
    return get_int32(node_slot(tree, node, i));
}
void node_set_child(const KeyTree* tree, uint8_t* node, int i, int32_t page);
inline int node_key_number(const KeyTree* tree, const uint8_t* node, int i) {
    return get_int16(node_slot(tree, node, i) + 4);
}
inline const char* node_value(const KeyTree* tree, const uint8_t* node, int i) { // not terminated
    return reinterpret_cast<const char*>(node_slot(tree, node, i) + 6);
}
inline int32_t node_address(const KeyTree* tree, const uint8_t* node, int i) {
    return get_int32(node_slot(tree, node, i) + tree->slot_size - 6);
}
void node_get_entry(const KeyTree* tree, const uint8_t* node, int i, KeyEntry* entry);
void node_put_entry(const KeyTree* tree, uint8_t* node, int i, const KeyEntry* entry, int length);
void node_tidy(KeyIndex& ix, const KeyTree* tree, uint8_t* node);
int node_check(KeyIndex& ix, const KeyTree* tree, const uint8_t* node, int32_t page, bool is_root,
               bool* leaf);
// Compares two key values of a key (field type 'c' ignores letter case), over at
// most `length` bytes, stopping at the first NUL; < 0, 0 or > 0.
int key_compare_values(const char* a, const char* b, int length, char field_type);
int node_compare_addresses(int32_t a, int32_t b);
int node_compare(const KeyTree* tree, const KeySought* sought, const uint8_t* node, int i);

// ---------------------------------------------------------------------------
// key_check.cpp: the debug checker and dump of a key file.

// Checks the whole tree of key file `file`: entry counts, children, equal leaf
// depth, order of all entries, every page from 1 to next_page - 1 reached once
// (by the tree or the delete chain). Returns ok, or DB_KEY_FILE (-909) with the
// first fault as its message, or the engine's status when a page cannot be
// read. Shows no message; the engine must be open.
Status check_key_tree(KeyIndex& ix, int file);

// check_key_tree, and every entry names a card n with 0 < n < live_count and
// live[n] != 0: an index that names a card the card file does not hold as a
// main card (deleted, an expansion record, past the end, 0) gives DB_KEY_FILE
// with the entry in the message. live may be nullptr: then no entry is looked at.
Status check_key_addresses(KeyIndex& ix, int file, const uint8_t* live, int32_t live_count);

// Only the cards of check_key_addresses, for a tree that check_key_tree has
// passed (the opening's check): every entry names a card marked in live. The
// walk still stops with -909 where a damaged tree would lead it astray.
Status check_key_entry_cards(KeyIndex& ix, int file, const uint8_t* live, int32_t live_count);

// Appends a readable picture of the tree (one node per line, indented by level)
// and the delete chain to *out.
void dump_key_tree(KeyIndex& ix, int file, std::string* out);

// ---------------------------------------------------------------------------
// name_keys.cpp: the two index keys of a card's name.

constexpr int NAME_KEY = 0;       // the name as stored: surname, comma, given names
constexpr int FIRST_NAME_KEY = 1; // given names, one blank, surname
constexpr int GIVEN_FIRST_MAX = 29;

// Key 1 of a name: the text after the first comma, one blank, then as much of
// the surname as keeps the whole at most 29 characters. buffer: 30 bytes.
void given_first(const char* name, char* buffer);

// Inserts both keys of the name for the card. Returns how many inserts failed
// (0 to 2); the caller shows " INDEX FULL" for each.
int add_name_keys(KeyIndex& ix, const char* name, int32_t card);
// Inserts both keys of the name without a word; returns how many failed and
// keeps the first failure's status in *first_error (when it is still 0).
int insert_name_keys(KeyIndex& ix, const char* name, int32_t card, int* first_error);
// Deletes both keys of the name for the card.
void remove_name_keys(KeyIndex& ix, const char* name, int32_t card);

} // namespace kinfolio
