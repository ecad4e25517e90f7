// Free space on the disk that holds the card file, for the Alt+D hot key and the
// filing of cards when a disk runs full.

#include "files/files.h"

#include <climits>
#include <cstdio>

// The directory of the open card file, or "" when no card file is open. This is
// the one place that knows where the card file lies for the free-space figure;
// until the data file pair keeps its open card file here, the current directory
// is asked about.
static const char* open_card_file_directory() {
    return "";
}

// Free bytes on the drive of the open card file, else of the current directory.
// Returns 1, or 0 when the file system cannot be asked.
int disk_free_space(long* free_bytes) {
    uint64_t free_now = 0;
    uint64_t total = 0;
    uint32_t cluster = 0;
    if (!fs_disk_space(open_card_file_directory(), &free_now, &total, &cluster)) {
        return 0;
    }
    *free_bytes = free_now > (uint64_t)LONG_MAX ? LONG_MAX : (long)free_now;
    return 1;
}
