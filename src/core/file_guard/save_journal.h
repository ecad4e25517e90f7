// The save journal: before the program writes over any byte a family file's
// card file or key file held at its last save, the old bytes go into a journal
// file beside the card file (NAME.CRJ), made durable first. A save that
// completes deletes the journal; a save that does not (a crash, a power cut, a
// full disk, a failed write) leaves it, and rolling it back puts both files
// back exactly as they were at the last save.
//
// The guarded write calls (guarded_files.cpp) ask the journal before every
// write to a watched handle. The journal knows nothing of cards or keys: it
// sees two files, their sizes at the last save, and byte ranges.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace kinfolio {

// ---------------------------------------------------------------------------
// save_journal.cpp
//
// The journal file, little-endian, opening with a header:
//   offset  width  meaning
//   0       4      "KFJ" and 0x1A
//   4       2      version (1)
//   6       2      number of files (2: 0 = the card file, 1 = the key file)
//   8       4      salt: differs for every journal, so that bytes of an older
//                  one are never taken for entries of this one
//   12      4      size of the card file at the last save
//   16      4      size of the key file at the last save (0: none)
//   20      4      CRC-32 of the card file's first JOURNAL_IDENTITY_SIZE bytes
//                  (or all, when shorter) at the last save: a journal is
//                  rolled back only into the card file it was made for
//   24      4      zero
//   28      4      CRC-32 of bytes 0..27
// then entries, one for each range of old bytes, in the order taken:
//   0       4      file (0 or 1)
//   4       4      offset of the range in that file
//   8       4      length of the range (1 .. JOURNAL_RANGE_LIMIT)
//   12      4      CRC-32 of the salt, bytes 0..11 of the entry and the old bytes
//   16      length the old bytes
// The entries run up to the first that is cut short or whose CRC does not
// match: that one and everything after it never reached the disk whole, so
// the range it names was never written over (each entry is synced before the
// write it guards). A journal whose header does not match is ignored: nothing
// was written before its header was synced. So is one made for another card
// file (its identity does not match the file with the old bytes put back).
//
// Invariants while the pair is watched:
//   1. No byte below a file's size at the last save is written before its old
//      value is in a synced journal entry.
//   2. No byte is written at all before the journal's header is synced and
//      its name is durable in the directory (the sizes it holds decide what
//      a rollback cuts off).
//   3. The journal is deleted only when both files on disk are a completed
//      save (journal_commit).

constexpr char JOURNAL_EXTENSION[] = ".CRJ";
constexpr int JOURNAL_HEADER_SIZE = 32;
constexpr int JOURNAL_ENTRY_HEAD_SIZE = 16;
constexpr uint32_t JOURNAL_RANGE_LIMIT = 1u << 20; // old bytes in one entry, at most
constexpr long JOURNAL_CHUNK = 64 * 1024;          // old bytes are kept in whole chunks of this size
constexpr int JOURNAL_FILES = 2;
constexpr int JOURNAL_IDENTITY_SIZE = 512;
constexpr int JOURNAL_CARD_FILE = 0;
constexpr int JOURNAL_KEY_FILE = 1;

// The journal's name for a card file's path: NAME.CRD -> NAME.CRJ beside it.
std::string journal_path_for(const std::string& card_path);

// The save journal of one pair: each open family file has its own, so that
// two pairs open in one process are each saved all or nothing. While it
// watches, the guarded calls find it by the handles of its two files.
// Dropping one stops its watch (as journal_stop).
struct SaveJournal {
    // One watched file: its handle and what its last save held.
    struct WatchedFile {
        int handle = -1;                // the guarded handle, -1 when closed or none
        long saved_size = 0;            // its size at the last save
        std::map<long, long> journaled; // ranges [first, end) whose old bytes are in the journal
    };

    SaveJournal() = default;
    ~SaveJournal();
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    bool watching = false;
    std::string path;                      // NAME.CRJ
    WatchedFile files[JOURNAL_FILES];      // the card file and the key file
    std::string file_paths[JOURNAL_FILES]; // the watched files by path ("" = none)
    int handle = -1;                       // the journal file while it exists, else -1
    long end = 0;                          // where its next entry goes
    uint32_t salt = 0;                     // this journal's salt
    bool failed = false;                   // a write failed (or a save was given up) since the last commit
    bool key_failed = false;               // a write to the key file failed: no save counts until the close
    uint32_t journals = 0;                 // journals begun for this pair (for the salt)
    bool settled_saved = false;            // the last settle closed the pair as a completed save
    SaveJournal* next_watching = nullptr;  // the next journal watching a pair (save_journal.cpp)
};

// Starts watching the open pair with `journal`: the card file and the key
// file by path, and by handle while open (-1: not open now; a key path "" for
// none), as they stand now, which counts as their last save. The journal file
// is made only at the first write. A journal still there from an earlier run
// must have been rolled back first (journal_roll_back). The card file must
// stay open until the pair is closed; the key file may close and open again.
void journal_watch(SaveJournal& journal, const std::string& journal_path, const std::string& card_path,
                   int card_handle, const std::string& key_path, int key_handle);
// Called by the guarded opens: a watched file opened again is watched under
// its new handle.
void journal_opened(const char* path, int handle);
// Stops watching without touching the journal file (it stays for the next
// opening when a save was not completed).
void journal_stop(SaveJournal& journal);
// Stops every watch and deletes the journal files: the pairs are forgotten as
// they are (tests, between cases, with guarded_files_reset).
void journal_forget();
// True while the journal watches a pair.
bool journal_watching(const SaveJournal& journal);

// Called by the guarded writes before n bytes go to `handle` at `position`
// (-1: the handle's file position). False when the old bytes could not be
// made durable: the write must then not be made (it fails as a full disk).
bool journal_before_write(int handle, long position, size_t n);
// The same for `count` writes of `size` bytes each, at `positions`, to come:
// the old bytes of all of them are kept with one sync of the journal.
bool journal_before_writes(int handle, const long* positions, size_t count, size_t size);
// Called before a watched file is cut to `size`; false as for a write.
bool journal_before_truncate(int handle, long size);
// Called after a write to a watched handle moved fewer bytes than asked.
void journal_write_failed(int handle);
// A save of the watched pair was given up (the cards could not all be
// filed): the pair on disk is no completed save until the next commit.
void journal_mark_unsaved(SaveJournal& journal);
// True when a write to the key file failed (or was refused) since the last
// commit: no later save counts until the pair is closed, and so rolled back.
bool journal_has_failed_write(const SaveJournal& journal);

// Both files on disk are a completed save (synced): the journal file is
// deleted and the directory synced, and the sizes now are those of the last
// save. False when the journal could not be removed (it stays, still right),
// and after a write to the key file failed since the last commit: once one
// has, no later save counts until the pair is closed (and so rolled back).
bool journal_commit(SaveJournal& journal);

// What journal_roll_back found and did.
enum JournalOutcome {
    JOURNAL_NONE,        // no journal file
    JOURNAL_IGNORED,     // a journal whose header is torn: removed (nothing was written under it)
    JOURNAL_ROLLED_BACK, // the old bytes are back, the files cut to their saved sizes, the journal gone
    JOURNAL_FAILED,      // the rollback could not be made (the journal stays, for a later try)
};
struct JournalReport {
    JournalOutcome outcome = JOURNAL_NONE;
    int ranges = 0;     // entries found whole
    long card_size = 0; // the sizes of the last save
    long key_size = 0;
    std::string why; // for JOURNAL_FAILED: the reason
};

// Looks at the journal of a pair that is not watched: with apply, rolls it
// back into the card file and the key file at these paths (the key path may
// name no file); without, only reports what a rollback would do (nothing
// changes). With lock the card file is locked for the rollback (and a pair in
// use by another program is left alone); without, the caller holds the lock.
JournalReport journal_roll_back(const std::string& journal_path, const std::string& card_path,
                                const std::string& key_path, bool apply, bool lock);

// Called by guarded_close before a handle closes: a watched file is synced
// and its handle forgotten. For the card file, whose close ends the pair, the
// journal that watched it: journal_settle must follow once it is closed;
// otherwise nullptr.
SaveJournal* journal_closing(int handle);
// Both files of the watched pair are closed: a completed save deletes the
// journal; otherwise the pair is rolled back to its last save and the user
// told. Watching ends either way.
void journal_settle(SaveJournal& journal);
// True when the last journal_settle closed the pair as a completed save
// (false: it was rolled back, or could not be).
bool journal_settled_saved(const SaveJournal& journal);

// The CRC-32 (as zlib's) of n bytes, continuing from crc (0 to begin).
uint32_t journal_crc32(uint32_t crc, const void* bytes, size_t n);

} // namespace kinfolio
