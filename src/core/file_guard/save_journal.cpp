// The save journal (format and invariants in save_journal.h): the old bytes of
// every range of the card file and the key file written over since the last
// save, taken before the write, and put back by a rollback.
//
// The journal's own file is written with the machine's calls (not the guarded
// ones, which would ask the journal again); they count as write and sync
// calls for the crash trials and take the faults a test injects.
#include "file_guard/save_journal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "file_guard/file_guard.h"
#include "platform/hooks.h"
#include "platform/platform.h"

namespace kinfolio {

namespace {

constexpr uint8_t JOURNAL_MAGIC[4] = {'K', 'F', 'J', 0x1A};
constexpr int JOURNAL_VERSION = 1;

using WatchedFile = SaveJournal::WatchedFile;
using Journal = SaveJournal;

// The journals watching a pair now. One per process: the guarded calls find
// the journal of a handle among them, and the handles are the process's. The
// journals are linked through themselves, so that the list holds nothing to
// destroy at the exit, when a family file left open may still stop its watch.
struct WatchingJournals {
    SaveJournal* first = nullptr; // linked by SaveJournal::next_watching
};
WatchingJournals watching;

// The journal watching `handle` and the index of its file there, or nullptr.
SaveJournal* journal_of(int handle, int* index) {
    if (handle < 0) return nullptr;
    for (SaveJournal* journal = watching.first; journal != nullptr; journal = journal->next_watching)
        for (int i = 0; i < JOURNAL_FILES; i++)
            if (journal->files[i].handle == handle) {
                *index = i;
                return journal;
            }
    return nullptr;
}

void put_le16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}
void put_le32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; i++) at[i] = uint8_t(v >> (8 * i));
}
uint32_t le16(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8;
}
uint32_t le32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

long handle_size(int handle) {
    FsStat st;
    return handle >= 0 && fs_handle_stat(handle, &st) ? long(st.size) : 0;
}

// The size of watched file i now, open or not.
long watched_size(Journal& journal, int i) {
    if (journal.files[i].handle >= 0) return handle_size(journal.files[i].handle);
    FsStat st;
    const std::string& path = journal.file_paths[i];
    return !path.empty() && fs_stat(path.c_str(), &st) ? long(st.size) : 0;
}

// Writes all n bytes at `at` of the journal file; false when it came back short.
bool journal_write_at(Journal& journal, const void* bytes, size_t n, long at) {
    return fs_write_at(journal.handle, bytes, n, at) == long(n);
}

// Closes and removes a journal that never became one: nothing was written
// under it.
void drop_journal(Journal& journal) {
    fs_close(journal.handle);
    journal.handle = -1;
    fs_remove(journal.path.c_str());
}

// Makes the journal file with its header, not yet synced. False (nothing
// left behind) when it cannot be made.
bool open_journal(Journal& journal) {
    journal.journals++;
    journal.salt = journal_crc32(uint32_t(clock_seconds()) ^ (journal.journals * 0x9E3779B9u),
                                 journal.path.data(), journal.path.size());
    int handle = fs_create(journal.path.c_str());
    if (handle < 0) return false;
    journal.handle = handle;
    uint8_t header[JOURNAL_HEADER_SIZE] = {0};
    memcpy(header, JOURNAL_MAGIC, 4);
    put_le16(header + 4, JOURNAL_VERSION);
    put_le16(header + 6, JOURNAL_FILES);
    put_le32(header + 8, journal.salt);
    put_le32(header + 12, uint32_t(journal.files[JOURNAL_CARD_FILE].saved_size));
    put_le32(header + 16, uint32_t(journal.files[JOURNAL_KEY_FILE].saved_size));
    uint8_t first[JOURNAL_IDENTITY_SIZE];
    long got = fs_read_at(journal.files[JOURNAL_CARD_FILE].handle, first, sizeof first, 0);
    put_le32(header + 20, journal_crc32(0, first, size_t(got > 0 ? got : 0)));
    put_le32(header + 28, journal_crc32(0, header, 28));
    if (!journal_write_at(journal, header, sizeof header, 0)) {
        drop_journal(journal);
        return false;
    }
    journal.end = JOURNAL_HEADER_SIZE;
    return true;
}

// Syncs a journal just made, with whatever entries it holds, and names it
// durably in the directory. On failure nothing is left that a rollback could
// take for a journal: the file is removed again.
bool settle_new_journal(Journal& journal) {
    if (fs_sync(journal.handle) != 0 || fs_sync_directory(journal.path.c_str()) != 0) {
        drop_journal(journal);
        return false;
    }
    return true;
}

// Makes the journal file with its header, synced and named durably in the
// directory, for a write that has no old bytes to keep.
bool begin_journal(Journal& journal) {
    return open_journal(journal) && settle_new_journal(journal);
}

// The parts of [first, end) whose old bytes are not in the journal yet.
std::vector<std::pair<long, long>> missing_ranges(const WatchedFile& file, long first, long end) {
    std::vector<std::pair<long, long>> missing;
    long at = first;
    auto next = file.journaled.upper_bound(at);
    if (next != file.journaled.begin()) {
        auto before = std::prev(next);
        if (before->second > at) at = before->second;
    }
    for (; at < end && next != file.journaled.end() && next->first < end; ++next) {
        if (next->first > at) missing.push_back({at, next->first});
        if (next->second > at) at = next->second;
    }
    if (at < end) missing.push_back({at, end});
    return missing;
}

// Notes [first, end) as journaled, merging it with its neighbours.
void note_journaled(WatchedFile* file, long first, long end) {
    auto it = file->journaled.lower_bound(first);
    if (it != file->journaled.begin() && std::prev(it)->second >= first) {
        --it;
        first = it->first;
    }
    while (it != file->journaled.end() && it->first <= end) {
        if (it->second > end) end = it->second;
        it = file->journaled.erase(it);
    }
    file->journaled[first] = end;
}

// Appends the old bytes of [first, end) of watched file `index` as entries;
// the journal's end moves on only over entries written whole.
bool append_old_bytes(Journal& journal, int index, long first, long end) {
    WatchedFile* file = &journal.files[index];
    std::vector<uint8_t> entry;
    for (long at = first; at < end;) {
        long length = std::min(end - at, long(JOURNAL_RANGE_LIMIT));
        entry.assign(size_t(JOURNAL_ENTRY_HEAD_SIZE + length), 0);
        long got = fs_read_at(file->handle, entry.data() + JOURNAL_ENTRY_HEAD_SIZE, size_t(length), at);
        if (got < 0) return false;
        if (got == 0) return true; // the file ends here: nothing below to keep
        length = got;
        entry.resize(size_t(JOURNAL_ENTRY_HEAD_SIZE + length));
        put_le32(entry.data(), uint32_t(index));
        put_le32(entry.data() + 4, uint32_t(at));
        put_le32(entry.data() + 8, uint32_t(length));
        uint8_t salt[4];
        put_le32(salt, journal.salt);
        uint32_t crc = journal_crc32(0, salt, 4);
        crc = journal_crc32(crc, entry.data(), 12);
        crc = journal_crc32(crc, entry.data() + JOURNAL_ENTRY_HEAD_SIZE, size_t(length));
        put_le32(entry.data() + 12, crc);
        if (!journal_write_at(journal, entry.data(), entry.size(), journal.end)) return false;
        journal.end += long(entry.size());
        at += length;
    }
    return true;
}

// Takes the old bytes of the ranges [first, end) of watched file `index` into
// the journal (only what lies below its saved size and is not there yet) and
// syncs it once. A journal begun here is synced once, with its first entries.
bool keep_old_ranges(Journal& journal, int index, std::vector<std::pair<long, long>> ranges) {
    WatchedFile* file = &journal.files[index];
    // Whole chunks around each range: a save then syncs the journal once for
    // each chunk it touches, not once for each record or page it writes.
    // Bytes past the end of the last save held nothing: they need a journal
    // to exist (its sizes cut them off again), no entry.
    std::vector<std::pair<long, long>> chunks;
    for (auto range : ranges) {
        if (range.first >= file->saved_size) continue;
        range.first -= range.first % JOURNAL_CHUNK;
        range.second += (JOURNAL_CHUNK - range.second % JOURNAL_CHUNK) % JOURNAL_CHUNK;
        if (range.second > file->saved_size) range.second = file->saved_size;
        chunks.push_back(range);
    }
    std::sort(chunks.begin(), chunks.end());
    std::vector<std::pair<long, long>> missing;
    long covered = 0; // missing ranges end at or before this
    for (const auto& chunk : chunks) {
        long first = std::max(chunk.first, covered);
        if (first >= chunk.second) continue;
        for (const auto& range : missing_ranges(*file, first, chunk.second)) missing.push_back(range);
        covered = chunk.second;
    }
    if (missing.empty()) return journal.handle >= 0 || begin_journal(journal);
    bool fresh = journal.handle < 0;
    if (fresh && !open_journal(journal)) return false;
    long kept_end = journal.end;
    for (const auto& range : missing) {
        if (!append_old_bytes(journal, index, range.first, range.second)) {
            if (fresh) drop_journal(journal);
            journal.end = kept_end; // a torn entry is written over by the next
            return false;
        }
    }
    if (fresh ? !settle_new_journal(journal) : fs_sync(journal.handle) != 0) {
        journal.end = kept_end;
        return false;
    }
    for (const auto& range : missing) note_journaled(file, range.first, range.second);
    return true;
}

bool keep_old_bytes(Journal& journal, int index, long first, long end) {
    return keep_old_ranges(journal, index, {{first, end}});
}

// The sizes now become those of the last save, and nothing is journaled.
void restart_from_now(Journal& journal) {
    for (int i = 0; i < JOURNAL_FILES; i++) {
        journal.files[i].saved_size = watched_size(journal, i);
        journal.files[i].journaled.clear();
    }
    journal.failed = false;
    journal.key_failed = false;
}

// One entry read back from a journal file.
struct OldBytes {
    int file;
    long offset;
    std::vector<uint8_t> bytes;
};

// Reads a journal file: false when its header does not match (a torn
// journal); the entries up to the first that is not whole; *identity the
// CRC of the card file's first bytes at the last save.
bool read_journal(const std::string& path, long* sizes, std::vector<OldBytes>* entries, uint32_t* identity) {
    int handle = fs_open(path.c_str(), FS_READ_ONLY);
    if (handle < 0) return false;
    uint8_t header[JOURNAL_HEADER_SIZE];
    bool sound = fs_read_at(handle, header, sizeof header, 0) == long(sizeof header) &&
                 memcmp(header, JOURNAL_MAGIC, 4) == 0 && le16(header + 4) == uint32_t(JOURNAL_VERSION) &&
                 le16(header + 6) == uint32_t(JOURNAL_FILES) &&
                 le32(header + 28) == journal_crc32(0, header, 28);
    if (!sound) {
        fs_close(handle);
        return false;
    }
    uint8_t salt[4];
    memcpy(salt, header + 8, 4);
    sizes[JOURNAL_CARD_FILE] = long(le32(header + 12));
    sizes[JOURNAL_KEY_FILE] = long(le32(header + 16));
    *identity = le32(header + 20);
    long at = JOURNAL_HEADER_SIZE;
    for (;;) {
        uint8_t head[JOURNAL_ENTRY_HEAD_SIZE];
        if (fs_read_at(handle, head, sizeof head, at) != long(sizeof head)) break;
        uint32_t file = le32(head), offset = le32(head + 4), length = le32(head + 8);
        if (file >= uint32_t(JOURNAL_FILES) || length == 0 || length > JOURNAL_RANGE_LIMIT ||
            offset > 0x7FFFFFFFu - length || long(offset + length) > sizes[file])
            break;
        OldBytes entry{int(file), long(offset), std::vector<uint8_t>(length)};
        if (fs_read_at(handle, entry.bytes.data(), length, at + JOURNAL_ENTRY_HEAD_SIZE) != long(length))
            break;
        uint32_t crc = journal_crc32(0, salt, 4);
        crc = journal_crc32(crc, head, 12);
        crc = journal_crc32(crc, entry.bytes.data(), length);
        if (crc != le32(head + 12)) break;
        entries->push_back(std::move(entry));
        at += JOURNAL_ENTRY_HEAD_SIZE + long(length);
    }
    fs_close(handle);
    return true;
}

// True when the card file at `path`, with the journal's old bytes put back,
// begins as the card file the journal was made for: a journal beside a pair
// that was replaced since (a copy put back, another pair of that name) must
// not be rolled into it.
bool belongs_to(const std::string& path, long saved_size, const std::vector<OldBytes>& entries,
                uint32_t identity) {
    uint8_t first[JOURNAL_IDENTITY_SIZE] = {0};
    long length = std::min(saved_size, long(sizeof first));
    int handle = fs_open(path.c_str(), FS_READ_ONLY);
    if (handle < 0) return false;
    long got = fs_read_at(handle, first, size_t(length), 0);
    fs_close(handle);
    if (got < 0) return false;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->file != JOURNAL_CARD_FILE || it->offset >= length) continue;
        long n = std::min(long(it->bytes.size()), length - it->offset);
        memcpy(first + it->offset, it->bytes.data(), size_t(n));
    }
    return journal_crc32(0, first, size_t(length)) == identity;
}

// Puts the old bytes back into the files (open handles, -1 for one that is
// not there), the latest entry first so that the oldest bytes of a range win,
// cuts each file to its saved size and syncs it. False with *why on failure.
bool put_back(const int* handles, const long* sizes, const std::vector<OldBytes>& entries, std::string* why) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        int handle = handles[it->file];
        if (handle < 0) continue;
        if (fs_write_at(handle, it->bytes.data(), it->bytes.size(), it->offset) != long(it->bytes.size())) {
            *why = std::string("the old contents cannot be written back (") + fs_error_text(fs_last_error()) +
                   ")";
            return false;
        }
    }
    for (int i = 0; i < JOURNAL_FILES; i++) {
        if (handles[i] < 0) continue;
        if (handle_size(handles[i]) > sizes[i] && fs_truncate(handles[i], sizes[i]) != 0) {
            *why = std::string("a file cannot be cut back to its saved size (") +
                   fs_error_text(fs_last_error()) + ")";
            return false;
        }
        if (fs_sync(handles[i]) != 0) {
            *why =
                std::string("the rolled back file cannot be synced (") + fs_error_text(fs_last_error()) + ")";
            return false;
        }
    }
    return true;
}

// Removes a journal whose work is done and makes that durable; when it cannot
// be removed its header is spoiled instead, so that it is never rolled back.
bool remove_journal(const std::string& path) {
    if (fs_remove(path.c_str()) != 0 && fs_exists(path.c_str())) {
        int handle = fs_open(path.c_str(), FS_READ_WRITE);
        if (handle < 0) return false;
        uint8_t zero[JOURNAL_HEADER_SIZE] = {0};
        bool spoiled = fs_write_at(handle, zero, sizeof zero, 0) == long(sizeof zero) && fs_sync(handle) == 0;
        fs_close(handle);
        return spoiled;
    }
    return fs_sync_directory(path.c_str()) == 0;
}

} // namespace

std::string journal_path_for(const std::string& card_path) {
    std::string path = card_path;
    size_t slash = path.find_last_of("/\\:");
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    return path + JOURNAL_EXTENSION;
}

SaveJournal::~SaveJournal() {
    journal_stop(*this);
}

void journal_watch(SaveJournal& journal, const std::string& journal_path, const std::string& card_path,
                   int card_handle, const std::string& key_path, int key_handle) {
    journal_stop(journal);
    journal.watching = true;
    journal.path = journal_path;
    journal.files[JOURNAL_CARD_FILE].handle = card_handle;
    journal.files[JOURNAL_KEY_FILE].handle = key_handle;
    journal.file_paths[JOURNAL_CARD_FILE] = card_path;
    journal.file_paths[JOURNAL_KEY_FILE] = key_path;
    restart_from_now(journal);
    journal.next_watching = watching.first;
    watching.first = &journal;
}

void journal_opened(const char* path, int handle) {
    if (path == nullptr || handle < 0) return;
    for (SaveJournal* journal = watching.first; journal != nullptr; journal = journal->next_watching)
        for (int i = 0; i < JOURNAL_FILES; i++)
            if (journal->files[i].handle < 0 && !journal->file_paths[i].empty() &&
                journal->file_paths[i] == path)
                journal->files[i].handle = handle;
}

void journal_stop(SaveJournal& journal) {
    if (journal.handle >= 0) fs_close(journal.handle);
    journal.handle = -1;
    journal.watching = false;
    for (WatchedFile& file : journal.files) {
        file.handle = -1;
        file.journaled.clear();
    }
    journal.failed = false;
    journal.key_failed = false;
    for (SaveJournal** link = &watching.first; *link != nullptr; link = &(*link)->next_watching)
        if (*link == &journal) {
            *link = journal.next_watching;
            break;
        }
    journal.next_watching = nullptr;
}

void journal_forget() {
    while (watching.first != nullptr) {
        SaveJournal& journal = *watching.first;
        bool begun = journal.handle >= 0;
        std::string path = journal.path;
        journal_stop(journal);
        if (begun) fs_remove(path.c_str());
    }
}

bool journal_watching(const SaveJournal& journal) {
    return journal.watching;
}

namespace {

// Notes a failed write to watched file `index`.
void note_failure(Journal& journal, int index) {
    journal.failed = true;
    if (index == JOURNAL_KEY_FILE) journal.key_failed = true;
}

// A write refused because the journal could not guard it: the user is told
// once until the next commit; the caller sees a write that came back short.
bool refuse_write(Journal& journal, int index) {
    if (!journal.failed)
        notice("Save journal %s cannot be written - %s - changes are not saved", journal.path.c_str(),
               fs_error_text(fs_last_error()));
    note_failure(journal, index);
    return false;
}

} // namespace

bool journal_before_write(int handle, long position, size_t n) {
    int index = -1;
    SaveJournal* journal = journal_of(handle, &index);
    if (journal == nullptr) return true;
    if (position < 0) position = fs_seek(handle, 0, 1);
    if (position < 0) return false;
    if (keep_old_bytes(*journal, index, position, position + long(n))) return true;
    return refuse_write(*journal, index);
}

bool journal_before_writes(int handle, const long* positions, size_t count, size_t size) {
    int index = -1;
    SaveJournal* journal = journal_of(handle, &index);
    if (journal == nullptr || count == 0) return true;
    std::vector<std::pair<long, long>> ranges;
    for (size_t i = 0; i < count; i++) ranges.push_back({positions[i], positions[i] + long(size)});
    if (keep_old_ranges(*journal, index, ranges)) return true;
    return refuse_write(*journal, index);
}

bool journal_before_truncate(int handle, long size) {
    int index = -1;
    SaveJournal* journal = journal_of(handle, &index);
    if (journal == nullptr) return true;
    if (keep_old_bytes(*journal, index, size, journal->files[index].saved_size)) return true;
    return refuse_write(*journal, index);
}

void journal_write_failed(int handle) {
    int index = -1;
    SaveJournal* journal = journal_of(handle, &index);
    if (journal != nullptr) note_failure(*journal, index);
}

void journal_mark_unsaved(SaveJournal& journal) {
    if (journal.watching) journal.failed = true;
}

bool journal_has_failed_write(const SaveJournal& journal) {
    return journal.watching && journal.key_failed;
}

bool journal_commit(SaveJournal& journal) {
    if (!journal.watching) return true;
    // After a refused or failed write to the key file, what it holds may
    // differ from the index the program holds in ways a later save does not
    // mend: no save counts until the pair is closed (and rolled back). A
    // card that failed is written whole again by the next filing.
    if (journal.key_failed) return false;
    if (journal.handle >= 0) {
        fs_close(journal.handle);
        journal.handle = -1;
        if (!remove_journal(journal.path)) return false;
    }
    restart_from_now(journal);
    return true;
}

JournalReport journal_roll_back(const std::string& journal_path, const std::string& card_path,
                                const std::string& key_path, bool apply, bool lock) {
    JournalReport report;
    if (!fs_exists(journal_path.c_str())) return report;
    long sizes[JOURNAL_FILES] = {0, 0};
    std::vector<OldBytes> entries;
    uint32_t identity = 0;
    if (!read_journal(journal_path, sizes, &entries, &identity) ||
        !belongs_to(card_path, sizes[JOURNAL_CARD_FILE], entries, identity)) {
        report.outcome = JOURNAL_IGNORED;
        if (apply && !remove_journal(journal_path)) {
            report.outcome = JOURNAL_FAILED;
            report.why =
                std::string("the torn journal cannot be removed (") + fs_error_text(fs_last_error()) + ")";
        }
        return report;
    }
    report.ranges = int(entries.size());
    report.card_size = sizes[JOURNAL_CARD_FILE];
    report.key_size = sizes[JOURNAL_KEY_FILE];
    report.outcome = JOURNAL_ROLLED_BACK;
    if (!apply) return report;

    int handles[JOURNAL_FILES] = {-1, -1};
    const std::string* paths[JOURNAL_FILES] = {&card_path, &key_path};
    for (int i = 0; i < JOURNAL_FILES; i++) {
        if (!fs_exists(paths[i]->c_str())) continue;
        handles[i] = fs_open(paths[i]->c_str(), FS_READ_WRITE);
        if (handles[i] < 0) {
            report.outcome = JOURNAL_FAILED;
            report.why = *paths[i] + " cannot be opened for writing (" + fs_error_text(fs_last_error()) + ")";
        }
    }
    // Another program that holds the pair now has rolled the journal back
    // itself when it opened the pair.
    if (lock && handles[JOURNAL_CARD_FILE] >= 0 && fs_lock_exclusive(handles[JOURNAL_CARD_FILE]) != 0) {
        report.outcome = JOURNAL_FAILED;
        report.why = card_path + " is in use by another program";
    }
    if (report.outcome != JOURNAL_FAILED && !put_back(handles, sizes, entries, &report.why))
        report.outcome = JOURNAL_FAILED;
    for (int handle : handles)
        if (handle >= 0) fs_close(handle);
    if (report.outcome == JOURNAL_FAILED) return report;
    if (!remove_journal(journal_path)) {
        report.outcome = JOURNAL_FAILED;
        report.why = std::string("the journal cannot be removed (") + fs_error_text(fs_last_error()) + ")";
    }
    return report;
}

SaveJournal* journal_closing(int handle) {
    int index = -1;
    SaveJournal* journal = journal_of(handle, &index);
    if (journal == nullptr) return nullptr;
    // What the file holds must be on the disk before a commit counts it saved.
    if (!journal->failed && fs_sync(handle) != 0) journal->failed = true;
    journal->files[index].handle = -1;
    // The key file may be closed and opened again while the pair is open;
    // the card file is open for as long as the pair is, and closed last.
    return index == JOURNAL_CARD_FILE ? journal : nullptr;
}

void journal_settle(SaveJournal& journal) {
    journal.settled_saved = false;
    if (!journal.watching) return;
    std::string path = journal.path;
    bool failed = journal.failed;
    bool begun = journal.handle >= 0;
    std::string card_path = journal.file_paths[JOURNAL_CARD_FILE];
    std::string key_path = journal.file_paths[JOURNAL_KEY_FILE];
    journal_stop(journal);
    if (!begun) {
        journal.settled_saved = !failed;
        return;
    }
    if (!failed) {
        journal.settled_saved = remove_journal(path);
        if (!journal.settled_saved) notice("The save journal %s cannot be removed", path.c_str());
        return;
    }
    JournalReport report = journal_roll_back(path, card_path, key_path, true, true);
    if (report.outcome == JOURNAL_FAILED)
        notice("Changes not saved - the family file goes back to its last save when next opened (%s)",
               report.why.c_str());
    else
        notice("Changes could not be saved - the family file is as it was at its last save");
}

bool journal_settled_saved(const SaveJournal& journal) {
    return journal.settled_saved;
}

// The table of the CRC-32 (reflected, polynomial 0xEDB88320), made by the compiler.
struct Crc32Table {
    uint32_t entries[256];
    constexpr Crc32Table() : entries() {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
    }
};
constexpr Crc32Table CRC32_TABLE;

uint32_t journal_crc32(uint32_t crc, const void* bytes, size_t n) {
    const uint32_t* table = CRC32_TABLE.entries;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    crc = ~crc;
    for (size_t i = 0; i < n; i++) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace kinfolio
