// The enlargement from the command line: `kinfolio --enlarge NAME` turns the
// 1.1 family file NAME (up to 2040 cards) into a 1.2 file (up to 65535 cards),
// as answering Yes where a full file offers it does: backups of both files
// first, then the version word, then a sync. It needs no terminal.
//
// Exit codes: 0 the file is 1.2 (now, or already before), 2 it could not be
// enlarged (not found, not a family file, in use, a backup or the write failed).
#include <cstring>
#include <string>

#include "cards/cards.h"
#include "check/check.h"
#include "files/files.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace kinfolio {

const char ENLARGE_USAGE[] = "usage: kinfolio --enlarge NAME\n"
                             "\n"
                             "Enlarges the family file NAME from version 1.1, which holds up to 2040\n"
                             "cards, to version 1.2, which holds up to 65535. Both files are first copied\n"
                             "to NAME.CR~ and NAME.KE~; then only the file's version changes. Older\n"
                             "versions of the program do not open an enlarged file. NAME is taken as\n"
                             "kinfolio --check takes it. Exit code 0 when the file is version 1.2, 2 when\n"
                             "it could not be enlarged.\n";

static int enlarge_stopped(const std::string& text) {
    check_print_line("kinfolio: " + text);
    return CHECK_UNREADABLE;
}

int enlarge_command(int count, char** args) {
    if (count != 2 || args[1][0] == '-') {
        fs_write(2, ENLARGE_USAGE, std::strlen(ENLARGE_USAGE));
        return CHECK_UNREADABLE;
    }
    PairPaths paths;
    Status named = check_pair_paths(args[1], &paths);
    if (!named.is_ok()) return enlarge_stopped(named.message());
    if (!fs_exists(paths.card_path.c_str()))
        return enlarge_stopped("the card file " + paths.card_path + " does not exist");
    int handle = fs_open(paths.card_path.c_str(), FS_READ_WRITE);
    if (handle < 0)
        return enlarge_stopped("the card file " + paths.card_path + " cannot be opened (" +
                               fs_error_text(fs_last_error()) + ")");
    // The lock goes with the handle: closing it on every way out releases it.
    struct HandleCloser {
        int handle;
        ~HandleCloser() { fs_close(handle); }
    } closer{handle};
    if (fs_lock_exclusive(handle) != 0)
        return enlarge_stopped(
            fs_lock_conflict(fs_last_error())
                ? paths.stem + " is in use by another program: enlarge it when it is closed"
                : "the card file cannot be locked (" + std::string(fs_error_text(fs_last_error())) + ")");
    uint8_t header[CRD_FIXED_PART];
    if (fs_read_at(handle, header, sizeof header, 0) != long(sizeof header) ||
        std::memcmp(header + CRD_MAGIC_AT, "CRD", 3) != 0 ||
        card_limit_of_version(int16_t(card_le16(header + CRD_VERSION_AT)),
                              int16_t(card_le16(header + CRD_VERSION_AT + 2))) == 0)
        return enlarge_stopped("the card file is not a family file of this program");
    if (card_le16(header + CRD_VERSION_AT + 2) == FILE_VERSION_WIDE_MINOR) {
        check_print_line(paths.stem + ": version 1.2 already (up to 65535 cards)");
        return CHECK_SOUND;
    }
    Status enlarged = file_enlarge_pair(handle, paths.card_path, paths.key_path, false);
    if (!enlarged.is_ok()) return enlarge_stopped(enlarged.message());
    std::string backups = backup_path_of(paths.card_path);
    if (fs_exists(paths.key_path.c_str())) backups += " and " + backup_path_of(paths.key_path);
    check_print_line("backup: " + backups);
    check_print_line(paths.stem + ": enlarged to version 1.2 (up to 65535 cards); older versions of the "
                                  "program do not open it");
    return CHECK_SOUND;
}

} // namespace kinfolio
