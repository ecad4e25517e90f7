// Free space on the disk that holds the card file, for the Alt+D hot key and the
// filing of cards when a disk runs full.

#include "files/files.h"

#include <climits>
#include <cstdio>

namespace kinfolio {

// The directory of the open card file, or "" (the current directory) when no
// card file is open. The card file always lies in the pair's data directory: opening
// it elsewhere makes that directory the pair's.
static const char* open_card_file_directory(FamilyFile& ff) {
    return ff.card_file_handle >= 0 ? ff.data_directory : "";
}

// Free bytes on the drive of the open card file, else of the current directory.
// Ok, or NOT_DONE when the file system cannot be asked.
Status disk_free_space(FamilyFile& ff, long* free_bytes) {
    uint64_t free_now = 0;
    uint64_t total = 0;
    uint32_t cluster = 0;
    if (!fs_disk_space(open_card_file_directory(ff), &free_now, &total, &cluster))
        return Status(NOT_DONE, "the free space of the disk cannot be found out");
    *free_bytes = free_now > (uint64_t)LONG_MAX ? LONG_MAX : (long)free_now;
    return Status();
}

} // namespace kinfolio
