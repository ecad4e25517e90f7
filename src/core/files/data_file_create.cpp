// Creating a new, empty data file pair: the card file with its header, the
// engine dictionary, the card count and the blank template record 0, then an
// empty key file.
//
// A new card file is 1115 bytes: 518 of header, 90 of dictionary (so
// count_offset 608), the count word, and record 0 (505 zero bytes). Its
// update_stamp is 0; the new key file is born stamped to disagree with it, so
// that until the first save or the close the next opening rebuilds the index.

#include "files/files.h"

#include <cstdio>
#include <cstring>

#include "cards/cards.h"
#include "platform/asker.h"
#include "storage/storage.h"

namespace kinfolio {

// Writes n bytes at the handle's position; true when all were written.
static bool write_all(int handle, const void* bytes, long n) {
    return guarded_write(handle, bytes, size_t(n)) == n;
}

// Writes a 32-bit offset into the header at `at` and comes back to `back`.
static bool patch_offset(int handle, long at, uint32_t value, long back) {
    uint8_t word[4];
    card_put_le32(word, value);
    if (guarded_seek(handle, at, 0) != at || !write_all(handle, word, 4)) return false;
    return guarded_seek(handle, back, 0) == back;
}

// The 518 header bytes of a new card file, with the event table now in memory.
static void build_header(FamilyFile& ff, uint8_t* header) {
    memset(header, 0, CRD_HEADER_SIZE);
    memcpy(header + CRD_MAGIC_AT, "CRD", 3);
    card_put_le16(header + CRD_VERSION_AT, FILE_VERSION_MAJOR);
    card_put_le16(header + CRD_VERSION_AT + 2, uint16_t(ff.file_version_minor));
    card_put_le32(header + CRD_UPDATE_STAMP_AT, 0);
    card_put_le16(header + CRD_RECORD_SIZE_AT, CARD_RECORD_SIZE);
    card_put_le16(header + CRD_FREE_CHAIN_AT, 0);
    event_table_encode(&ff.event_table, header + CRD_EVENT_TABLE_AT);
}

// Writes everything of the card file after it has been opened. Returns the
// count offset, or 0 when a write came back short.
static long write_new_card_file(FamilyFile& ff, int handle) {
    uint8_t header[CRD_HEADER_SIZE];
    build_header(ff, header);
    compute_event_layout(ff);
    if (!write_all(handle, header, CRD_HEADER_SIZE)) return 0;

    const long dictionary_offset = CRD_HEADER_SIZE;
    if (!patch_offset(handle, 4, uint32_t(dictionary_offset), dictionary_offset)) return 0;
    if (dict_write(handle) != 0) return 0;

    long count_offset = guarded_seek(handle, 0, 1);
    if (count_offset < dictionary_offset) return 0;
    if (!patch_offset(handle, 0, uint32_t(count_offset), count_offset)) return 0;
    uint8_t tail[2 + CARD_RECORD_SIZE];
    memset(tail, 0, sizeof tail); // highest_number 0, then the template record
    if (!write_all(handle, tail, sizeof tail)) return 0;
    return count_offset;
}

// Creates the pair `name` in the data and index directories, of version 1,
// version_minor.
Status data_file_create(FamilyFile& ff, const char* name, int version_minor) {
    if (name != ff.data_file_name) snprintf(ff.data_file_name, sizeof ff.data_file_name, "%s", name);
    char path[sizeof ff.card_file_path];
    snprintf(path, sizeof path, "%s%s.CRD", ff.data_directory, ff.data_file_name);
    ff.update_stamp = 0;
    ff.highest_number = 0;
    ff.free_chain_sound_head = 0;
    set_file_version(ff, version_minor);

    int handle = guarded_create(path, FILE_READ_WRITE);
    if (handle < 0) return Status(FAILED_TOLD);
    guarded_close(handle);
    handle = guarded_open(path);
    if (handle < 0) return Status(FAILED_TOLD);
    if (fs_lock_exclusive(handle) != 0) {
        guarded_close(handle);
        return told(ff.asker(), "%s is in use by another program - not opened", ff.data_file_name);
    }

    long count_offset = write_new_card_file(ff, handle);
    if (count_offset != 0 && guarded_sync(handle) != 0) count_offset = 0;
    if (count_offset == 0) {
        // A card file cut short would show in the picker and never open.
        guarded_close(handle);
        fs_remove(path);
        return Status(FAILED_TOLD);
    }
    ff.card_file_handle = handle;
    snprintf(ff.card_file_path, sizeof ff.card_file_path, "%s", path);
    ff.records_base = count_offset + 2;

    if (guarded_seek(handle, CRD_HEADER_SIZE, 0) != CRD_HEADER_SIZE ||
        dict_read(ff.key_index, handle, ff.data_file_name, ff.index_directory, nullptr) != 0)
        data_file_abort(ff, "Initializing Index File - Premature End of file");
    index_rebuild(ff, ff.update_stamp);
    return pair_journal_watch(ff, true);
}

} // namespace kinfolio
