// The backup pair kept before the first merge of a session: every change is
// filed and made durable first, then the card file and the key file are
// copied beside themselves as NAME.CR~ and NAME.KE~.
#include "kinship/kinship.h"

#include "files/files.h"
#include "platform/platform.h"

#include <cstring>

namespace kinfolio {

namespace {

// A backup copy of a whole file, on the disk before the pair changes.
bool copy_file(const std::string& from, const std::string& to) {
    return file_copy(from.c_str(), to.c_str(), true);
}

// NAME.CRD as NAME.CR~ (the last letter of the extension becomes "~").
std::string backup_name(const std::string& path) {
    return path.empty() ? path : path.substr(0, path.size() - 1) + "~";
}

} // namespace

Status keep_backup_pair(FamilyFile& ff) {
    if (!ff.pair_is_open) return Status(BACKUP_FAILED, "No family file is open");
    if (desk_has_changes(ff) && !file_cards_quietly(ff).is_ok())
        return Status(BACKUP_FAILED, "The changes could not be filed: no backup was made");
    if (!data_file_sync(ff).is_ok())
        return Status(BACKUP_FAILED,
                      "The family file could not be made safe on the disk: no backup was made");
    std::string card_path = ff.card_file_path;
    if (!copy_file(card_path, backup_name(card_path)))
        return Status(BACKUP_FAILED, "The backup " + backup_name(card_path) + " cannot be written");
    std::string key_path = std::string(ff.index_directory) + ff.data_file_name + ".KEY";
    if (fs_exists(key_path.c_str()) && !copy_file(key_path, backup_name(key_path)))
        return Status(BACKUP_FAILED, "The backup " + backup_name(key_path) + " cannot be written");
    return Status();
}

} // namespace kinfolio
