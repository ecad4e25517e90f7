// Opening the card file for the check and reading its header: the fixed part
// (offsets, "CRD", version), the event table, the card count and the engine
// dictionary, each judged by the rules the program applies when it opens the
// pair (layout in files/files.h).
//
// What the program would repair by itself when it opens the pair (a card count
// that does not fit the file) is still a problem here: the user should know the
// file is damaged even though the program copes with it.
#include <cstdio>
#include <cstring>

#include "check/check.h"
#include "files/files.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace kinfolio {

// Records that begin with their own number: the program wrote them.
static bool record_written_as(int handle, long base, int number) {
    uint8_t word[2];
    long at = base + long(CARD_RECORD_SIZE) * number;
    return fs_seek(handle, at, 0) == at && fs_read(handle, word, 2) == 2 && card_le16(word) == number;
}

// Judges the stored card count against the records the file holds, as the
// program does when it opens the pair, and sets check->count.
static void check_card_count(const FamilyFile& ff, PairCheck* check, long file_size) {
    long base = long(check->count_offset) + 2;
    long whole = file_size < base ? 0 : (file_size - base) / CARD_RECORD_SIZE;
    int present = whole > 0 ? int(whole - 1) : 0;
    if (present > ff.card_limit) present = ff.card_limit;
    int stored = check->stored_count;
    check->count = stored;
    if (stored >= 0 && stored < present) {
        int last = stored;
        for (int number = stored + 1; number <= present; number++)
            if (record_written_as(check->handle, base, number)) last = number;
        if (last != stored)
            check_problem(&check->report, "header: card count %d, but the file holds cards up to %d", stored,
                          last);
        check->count = last;
    } else if (stored < 0 || stored > ff.card_limit) {
        check_problem(&check->report, "header: card count %d is damaged (%d records in the file)", stored,
                      present);
        check->count = present;
    } else if (stored > present) {
        check_problem(&check->report, "header: the card file is short: cards %d to %d are missing",
                      present + 1, stored);
        check->count = present;
    }
    check->count_damaged = check->count != stored;
}

int check_read_dictionary(FamilyFile& ff, PairCheck* check, const std::string& key_dir) {
    char dir[ENGINE_DIRECTORY_SIZE];
    if (key_dir.size() >= sizeof dir) return DB_INVALID_DATABASE;
    snprintf(dir, sizeof dir, "%s", key_dir.c_str());
    long at = long(check->dictionary_offset);
    if (fs_seek(check->handle, at, 0) != at) return DB_INVALID_DATABASE;
    return dict_read(ff.key_index, check->handle, check->paths.stem.c_str(), dir, nullptr).code();
}

// Reads the dictionary at its offset and checks that it ends before the count.
static void check_dictionary(FamilyFile& ff, PairCheck* check) {
    int status = check_read_dictionary(ff, check, check->paths.index_dir);
    if (status != DB_OK) {
        if (status == DB_NO_MEMORY) {
            check->report.stopped = "not enough memory to read the index dictionary";
            return;
        }
        check_problem(&check->report, "header: the index dictionary cannot be read (%s)",
                      db_error_text(status));
        return;
    }
    long end = fs_seek(check->handle, 0, 1);
    if (end < 0 || end > long(check->count_offset)) {
        check_problem(&check->report, "header: the index dictionary runs into the card count at %lu",
                      (unsigned long)check->count_offset);
        return;
    }
    check->dictionary_read = true;
}

bool check_open_card_file(FamilyFile& ff, PairCheck* check, bool writing) {
    CheckReport* report = &check->report;
    const char* path = check->paths.card_path.c_str();
    if (!fs_exists(path)) {
        report->stopped = "the card file " + check->paths.card_path + " does not exist";
        return false;
    }
    check->handle = fs_open(path, writing ? FS_READ_WRITE : FS_READ_ONLY);
    if (check->handle < 0) {
        report->stopped = "the card file " + check->paths.card_path + " cannot be opened (" +
                          fs_error_text(fs_last_error()) + ")";
        return false;
    }
    // A program that has the pair open may be writing it: the check would
    // read a pair in the middle of a change, and a repair would overwrite it.
    if ((writing ? fs_lock_exclusive(check->handle) : fs_lock_shared(check->handle)) != 0) {
        report->stopped =
            fs_lock_conflict(fs_last_error())
                ? check->paths.stem + " is in use by another program: check it when it is closed"
                : "the card file cannot be locked (" + std::string(fs_error_text(fs_last_error())) + ")";
        return false;
    }
    FsStat st;
    uint8_t header[CRD_HEADER_SIZE];
    if (!fs_handle_stat(check->handle, &st) || fs_seek(check->handle, 0, 0) != 0 ||
        fs_read(check->handle, header, CRD_HEADER_SIZE) != CRD_HEADER_SIZE) {
        report->stopped = "the card file is shorter than its header";
        return false;
    }
    int version_minor = int16_t(card_le16(header + CRD_VERSION_AT + 2));
    if (memcmp(header + CRD_MAGIC_AT, "CRD", 3) != 0 ||
        card_limit_of_version(int16_t(card_le16(header + CRD_VERSION_AT)), version_minor) == 0) {
        report->stopped = "the card file is not a family file of this program";
        return false;
    }
    set_file_version(ff, version_minor);
    check->count_offset = card_le32(header);
    check->dictionary_offset = card_le32(header + 4);
    if (check->dictionary_offset < uint32_t(CRD_HEADER_SIZE) ||
        check->count_offset < check->dictionary_offset || check->count_offset > uint32_t(0x7FFFFFF0)) {
        report->stopped = "the header's offsets are damaged: the cards cannot be found";
        return false;
    }
    uint8_t word[2];
    long count_at = long(check->count_offset);
    if (fs_seek(check->handle, count_at, 0) != count_at || fs_read(check->handle, word, 2) != 2) {
        report->stopped = "the card file ends before its card count";
        return false;
    }
    check->stored_count =
        ff.file_version_minor == FILE_VERSION_MINOR ? int(int16_t(card_le16(word))) : int(card_le16(word));

    event_table_decode(header + CRD_EVENT_TABLE_AT, &ff.event_table);
    Status table = check_event_table(&ff.event_table);
    if (!table.is_ok())
        check_problem(report, "header: event table damaged (%s): the program does not open the file",
                      table.message().c_str());
    compute_event_layout(ff);

    check_card_count(ff, check, long(st.size));
    ff.card_file_handle = check->handle;
    ff.records_base = long(check->count_offset) + 2;
    ff.highest_number = check->count;
    ff.update_stamp = card_le32(header + CRD_UPDATE_STAMP_AT);
    ff.free_chain_sound_head = 0;
    check_dictionary(ff, check);
    return true;
}

void check_close_card_file(FamilyFile& ff, PairCheck* check) {
    if (check->handle >= 0) {
        if (check->writing) fs_sync(check->handle);
        fs_close(check->handle);
    }
    check->handle = -1;
    ff.card_file_handle = -1;
    ff.highest_number = 0;
    ff.records_base = 0;
    set_file_version(ff, FILE_VERSION_MINOR);
}

} // namespace kinfolio
