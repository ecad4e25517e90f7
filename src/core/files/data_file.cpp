// Choosing, opening and closing the data file pair.
//
// The card file header (little-endian, layout in files/files.h) is read in two
// steps: the fixed part (the two offsets, "CRD" and the version) first, so that
// a file of another kind is refused before anything else of it is read, then
// the rest of the 518 bytes. The key file is opened by the engine; when it is
// missing, damaged or stamped differently from the card file, the index is
// rebuilt from the cards.
//
// Invariants while a pair is open:
//   1. card_file_handle is the guarded handle of card_file_path.
//   2. records_base = count_offset + 2 >= the end of the dictionary, so that no
//      record ever lies over the header or the dictionary.
//   3. 0 <= highest_number <= card_limit, and every number up to it was a whole
//      record of the file when it was opened (or was handed out since).

#include "files/files.h"

#include <cstdio>
#include <cstring>

#include "cards/cards.h"
#include "file_guard/save_journal.h"
#include "platform/asker.h"
#include "platform/hooks.h"
#include "storage/storage.h"

namespace kinfolio {

static_assert(sizeof FamilyFile::index_directory == ENGINE_DIRECTORY_SIZE,
              "the engine names key files in it");

// Closes the card file after a failed opening and puts back the event table
// that was in force before.
static Status open_failed(FamilyFile& ff, const EventTable* kept_table, const char* message) {
    if (ff.card_file_handle >= 0) guarded_close(ff.card_file_handle);
    ff.card_file_handle = -1;
    ff.card_file_path[0] = '\0';
    ff.event_table = *kept_table;
    compute_event_layout(ff);
    set_file_version(ff, FILE_VERSION_MINOR);
    if (message == nullptr) return Status(FAILED_TOLD);
    return told(ff.asker(), "%s", message);
}

// The highest card number the file can hold whole records for: the records
// from records_base to the end of the file, less the template record 0.
static int highest_present(FamilyFile& ff, int handle) {
    FsStat st;
    if (!fs_handle_stat(handle, &st) || st.size < ff.records_base) return 0;
    long whole = long((st.size - ff.records_base) / CARD_RECORD_SIZE);
    return whole > 0 ? int(whole - 1) : 0;
}

// The highest number above highest_number, up to `present`, whose record is one
// the program wrote (it carries its own number), or highest_number when none.
// Filing writes the count before the records, so such records are there only
// when the count word was damaged; new cards would be written over them.
static int last_written_record(FamilyFile& ff, int present) {
    uint8_t record[CARD_RECORD_SIZE];
    int last = ff.highest_number;
    for (int number = ff.highest_number + 1; number <= present; number++) {
        if (card_record_read(ff, number, record) != nullptr && card_le16(record + CARD_NUMBER_AT) == number)
            last = number;
    }
    return last;
}

// Keeps highest_number inside the file and the card limit, and above every
// record the file holds. Returns true when it had to be changed (the user is
// told).
static bool clamp_highest_number(FamilyFile& ff, int handle) {
    int present = highest_present(ff, handle);
    if (present > ff.card_limit) present = ff.card_limit;
    if (ff.highest_number >= 0 && ff.highest_number < present) {
        int last = last_written_record(ff, present);
        if (last == ff.highest_number) return false;
        tell(ff.asker(), "Card count %d in file is damaged, %d cards found", ff.highest_number, last);
        ff.highest_number = last;
        return true;
    }
    if (ff.highest_number >= 0 && ff.highest_number <= present) return false;
    if (ff.highest_number < 0 || ff.highest_number > ff.card_limit)
        tell(ff.asker(), "Card count %d in file is damaged, %d cards found", ff.highest_number, present);
    else
        tell(ff.asker(), "Card file is short - cards %d to %d are missing", present + 1, ff.highest_number);
    ff.highest_number = present;
    return true;
}

// Opens the index of a read-only pair. An index that would have to be rebuilt
// cannot be written, and the pair is not opened.
static Status read_only_index_open(FamilyFile& ff, const EventTable* kept_table, bool must_rebuild) {
    uint32_t stamp = 0;
    int status = must_rebuild ? DB_KEY_FILE : db_open_for(ff.key_index, "x", ff.update_stamp, &stamp).code();
    bool sound = status == 0 && stamp == ff.update_stamp && index_check_opened_entries(ff) != DB_KEY_FILE;
    if (!sound) {
        if (status == 0) db_close(ff.key_index, stamp);
        ff.key_index.read_only = false;
        ff.pair_read_only = false;
        char text[224];
        snprintf(text, sizeof text, "Index of %s must be rebuilt but %s is read-only - not opened",
                 ff.data_file_name, ff.data_file_name);
        return open_failed(ff, kept_table, text);
    }
    tell(ff.asker(), "%s is read-only - changes cannot be saved", ff.data_file_name);
    return Status();
}

// True when a key file of the dictionary just read, where it was found,
// cannot be written: it was opened for reading alone.
static bool key_file_read_only(const FamilyFile& ff) {
    for (int file = 0; file < ff.key_index.dict_file_count; file++)
        if (ff.key_index.dict_files[file].type == 'k' && file_is_read_only(ff.key_index.dict_files[file].name))
            return true;
    return false;
}

// Opens an existing pair.
Status data_file_open(FamilyFile& ff, const char* name) {
    if (name != ff.data_file_name) snprintf(ff.data_file_name, sizeof ff.data_file_name, "%s", name);
    EventTable kept_table = ff.event_table;
    ff.free_chain_sound_head = 0;
    ff.pair_read_only = false;

    int handle = locate_file(ff, ff.data_directory, ff.data_file_name, ".CRD");
    if (handle < 0) return open_failed(ff, &kept_table, "File Error Initializing");
    ff.card_file_handle = handle;
    snprintf(ff.card_file_path, sizeof ff.card_file_path, "%s%s.CRD", ff.data_directory, ff.data_file_name);
    // A card file that cannot be written was opened for reading alone, and
    // with it the whole pair (read_only_pair.cpp).
    ff.pair_read_only = file_is_read_only(ff.card_file_path);
    // One program writes a family file at a time: the lock goes with the card
    // file handle, and with the program however it ends.
    // A pair opened for reading alone shares its lock with other readers.
    if ((ff.pair_read_only ? fs_lock_shared(handle) : fs_lock_exclusive(handle)) != 0) {
        char text[96];
        if (fs_lock_conflict(fs_last_error()))
            snprintf(text, sizeof text, "%s is in use by another program - not opened", ff.data_file_name);
        else
            snprintf(text, sizeof text, "%s cannot be locked - not opened", ff.data_file_name);
        return open_failed(ff, &kept_table, text);
    }
    // A save that did not complete is undone before the file is read; a
    // read-only pair cannot have it undone.
    if (ff.pair_read_only && fs_exists(journal_path_for(ff.card_file_path).c_str())) {
        char text[224];
        snprintf(text, sizeof text, "%s has an unfinished save to put back but is read-only - not opened",
                 ff.data_file_name);
        return open_failed(ff, &kept_table, text);
    }
    if (!ff.pair_read_only && !pair_journal_recover(ff).is_ok()) return open_failed(ff, &kept_table, nullptr);

    uint8_t header[CRD_HEADER_SIZE];
    if (guarded_read(handle, header, CRD_FIXED_PART) != CRD_FIXED_PART)
        return open_failed(ff, &kept_table, "File Error Initializing");
    int version_minor = int16_t(card_le16(header + CRD_VERSION_AT + 2));
    if (memcmp(header + CRD_MAGIC_AT, "CRD", 3) != 0 ||
        card_limit_of_version(int16_t(card_le16(header + CRD_VERSION_AT)), version_minor) == 0)
        return open_failed(ff, &kept_table, "FILES NOT COMPATIBLE - PRESS ANY KEY");
    set_file_version(ff, version_minor);
    const long rest = CRD_HEADER_SIZE - CRD_FIXED_PART;
    if (guarded_read(handle, header + CRD_FIXED_PART, rest) != rest)
        return open_failed(ff, &kept_table, "File Error Initializing");

    uint32_t count_offset = card_le32(header);
    uint32_t dictionary_offset = card_le32(header + 4);
    // Offsets that would put the records over the header or the dictionary
    // belong to a damaged file: writing a card there would destroy them.
    if (dictionary_offset < uint32_t(CRD_HEADER_SIZE) || count_offset < dictionary_offset ||
        count_offset > uint32_t(0x7FFFFFF0))
        return open_failed(ff, &kept_table, "File Error Initializing");
    ff.update_stamp = card_le32(header + CRD_UPDATE_STAMP_AT);
    event_table_decode(header + CRD_EVENT_TABLE_AT, &ff.event_table);
    // A damaged event table would place every card's data where its writer did
    // not: editing cards under it would garble them, so the file is not opened.
    if (!check_event_table(&ff.event_table).is_ok())
        return open_failed(ff, &kept_table, "Event table of the file is damaged - file not opened");
    compute_event_layout(ff);

    ff.records_base = long(count_offset) + 2;
    int count = 0;
    if (!card_file_read_word(ff, long(count_offset), &count).is_ok())
        return open_failed(ff, &kept_table, "File Error Initializing");
    ff.highest_number = count;
    bool must_rebuild = clamp_highest_number(ff, handle);
    // The index of a file larger than 1.1 files can be may keep as much more
    // of itself in memory (the pool still grows only while memory allows).
    ff.key_index.page_grow_wanted =
        ff.highest_number > CARD_LIMIT ? MAX_PAGES_GROWN * ((ff.highest_number + CARD_LIMIT - 1) / CARD_LIMIT) : 0;

    if (guarded_seek(handle, long(dictionary_offset), 0) != long(dictionary_offset) ||
        dict_read(ff.key_index, handle, ff.data_file_name, ff.index_directory,
                  [&ff](char* dir, const char* stem, const char* ext) {
                      return locate_file(ff, dir, stem, ext);
                  }) != 0)
        data_file_abort(ff, "Init Index File - Premature End of file");
    // The dictionary is read as far as it goes: a card count inside it would
    // have the count and the records written over it.
    long dictionary_end = guarded_seek(handle, 0, 1);
    if (dictionary_end < 0 || long(count_offset) < dictionary_end)
        return open_failed(ff, &kept_table, "File Error Initializing");

    // The key file may be the read-only one: it was opened by dict_read.
    if (!ff.pair_read_only) ff.pair_read_only = key_file_read_only(ff);
    ff.key_index.read_only = ff.pair_read_only;
    if (ff.pair_read_only) return read_only_index_open(ff, &kept_table, must_rebuild);

    uint32_t stamp = 0;
    int status = db_open_for(ff.key_index, "x", ff.update_stamp, &stamp).code();
    if (status == 0 && stamp == ff.update_stamp && !must_rebuild) {
        // Stamps that agree and a sound tree can still name cards that are
        // not there: such an index is rebuilt, and the user told.
        if (index_check_opened_entries(ff) != DB_KEY_FILE) return pair_journal_watch(ff, false);
        db_close(ff.key_index, stamp);
        index_rebuild(ff, ff.update_stamp);
        tell(ff.asker(), "Index of %s named cards not in the file - rebuilt", ff.data_file_name);
        return pair_journal_watch(ff, false);
    }
    if (status == 0) db_close(ff.key_index, stamp);
    index_rebuild(ff, ff.update_stamp);
    return pair_journal_watch(ff, false);
}

void data_file_abort(FamilyFile& ff, const char* message) {
    if (!ff.pair_is_open && ff.card_file_handle >= 0 && !guarded_disk_failed()) {
        guarded_close(ff.card_file_handle);
        ff.card_file_handle = -1;
        ff.card_file_path[0] = '\0';
    }
    fatal_error(message);
}

// Files the changed cards, writes the card count and the stamp into the header
// and closes the card file.
void data_file_close(FamilyFile& ff) {
    if (ff.card_file_handle < 0) return;
    if (ff.pair_read_only) {
        // Nothing was changed and nothing is written.
        guarded_close(ff.card_file_handle);
        ff.card_file_handle = -1;
        ff.card_file_path[0] = '\0';
        ff.pair_read_only = false;
        ff.key_index.read_only = false;
        set_file_version(ff, FILE_VERSION_MINOR);
        return;
    }
    bool pending = false;
    for (int i = 0; i < ff.desk_count; i++) {
        if (ff.desk[i]->status == CARD_NEW || ff.desk[i]->status == CARD_CHANGED) pending = true;
    }
    bool filed = !pending || file_cards(ff).is_ok();

    // When the filing failed, the card file keeps the card count of its last
    // filing (which covers every record written) and its old stamp: the key
    // file already holds the names of cards that never reached the card file,
    // so the next opening must find the two apart and rebuild the index from
    // the cards that are really there.
    if (filed) {
        // The closing goes on whatever these writes answer: a failing disk was
        // told of by the file layer, and the next opening checks the count.
        (void)card_file_write_word(ff, ff.records_base - 2, ff.highest_number);
        uint8_t stamp[4];
        card_put_le32(stamp, ff.update_stamp);
        if (guarded_seek(ff.card_file_handle, CRD_UPDATE_STAMP_AT, 0) == CRD_UPDATE_STAMP_AT)
            guarded_write(ff.card_file_handle, stamp, 4);
        guarded_sync(ff.card_file_handle);
    } else {
        // The pair on disk is no completed save: closing it puts it back as it
        // was at its last save (file_guard/save_journal.h).
        journal_mark_unsaved(ff.journal);
    }
    guarded_close(ff.card_file_handle);
    ff.card_file_handle = -1;
    ff.card_file_path[0] = '\0';
    set_file_version(ff, FILE_VERSION_MINOR);
}

} // namespace kinfolio
