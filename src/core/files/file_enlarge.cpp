// Enlarging a family file from version 1.1 (2040 records) to 1.2 (65535
// records). The two versions share every byte but the version word, so the
// enlargement is: a backup copy of both files (NAME.CR~ beside the card file,
// NAME.KE~ beside the key file), then the minor version word at offset 13
// rewritten as 2, then a sync. Nothing else of the file changes; a program that
// reads 1.1 alone refuses the enlarged file as not compatible.
//
// In a session the enlargement is offered where a 1.1 file is full (a new
// card, or an expansion record a growing card needs); the answer defaults to
// No, which leaves the file exactly as it was.
#include "files/files.h"

#include <cstdio>
#include <cstring>

#include "cards/cards.h"
#include "platform/asker.h"
#include "storage/storage.h"

namespace kinfolio {

std::string backup_path_of(const std::string& path) {
    if (path.empty()) return path;
    return path.substr(0, path.size() - 1) + "~";
}

Status file_enlarge_pair(int handle, const std::string& card_path, const std::string& key_path,
                         bool guarded) {
    std::string card_backup = backup_path_of(card_path);
    if (!file_copy(card_path.c_str(), card_backup.c_str(), true))
        return Status(NOT_DONE, "the backup " + card_backup + " cannot be written: nothing was changed");
    if (!key_path.empty() && fs_exists(key_path.c_str())) {
        std::string key_backup = backup_path_of(key_path);
        if (!file_copy(key_path.c_str(), key_backup.c_str(), true))
            return Status(NOT_DONE, "the backup " + key_backup + " cannot be written: nothing was changed");
    }
    uint8_t word[2];
    card_put_le16(word, uint16_t(FILE_VERSION_WIDE_MINOR));
    const long at = CRD_VERSION_AT + 2;
    long put = guarded ? guarded_write_at(handle, word, 2, at) : fs_write_at(handle, word, 2, at);
    int synced = put == 2 ? (guarded ? guarded_sync(handle) : fs_sync(handle)) : -1;
    if (put != 2 || synced != 0)
        return Status(NOT_DONE, std::string("the card file cannot be written (") +
                                    fs_error_text(fs_last_error()) +
                                    "): the backups hold the file as it was");
    return Status();
}

// The key file of the open pair, as the engine names it; "" when none.
static std::string open_key_file_path(const FamilyFile& ff) {
    for (int file = 0; file < ff.key_index.dict_file_count; file++)
        if (ff.key_index.dict_files != nullptr && ff.key_index.dict_files[file].type == 'k')
            return ff.key_index.dict_files[file].name;
    return "";
}

Status file_enlarge_open(FamilyFile& ff) {
    if (ff.card_file_handle < 0 || ff.file_version_minor != FILE_VERSION_MINOR) return Status(FAILED_TOLD);
    Status enlarged = file_enlarge_pair(ff.card_file_handle, ff.card_file_path, open_key_file_path(ff), true);
    if (!enlarged.is_ok()) return told(ff.asker(), "File not enlarged - %s", enlarged.message().c_str());
    set_file_version(ff, FILE_VERSION_WIDE_MINOR);
    return Status();
}

bool file_enlarge_offer(FamilyFile& ff) {
    if (!file_may_enlarge(ff) ||
        !ff.asker().enlarge_full_file(ff.card_limit, CARD_LIMIT_WIDE, ff.data_file_name))
        return false;
    return file_enlarge_open(ff).is_ok();
}

} // namespace kinfolio
