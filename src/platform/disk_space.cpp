// The free space of a drive, as the program's drives name it: drive X is the
// directory KINFOLIO_DRIVE_X names, drive C the current directory.
#include "platform/hooks.h"
#include "platform/platform.h"

namespace kinfolio {

static uint32_t clamp_32(uint64_t n) {
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
}

// Free space of drive (0 = A ...): the directory named by KINFOLIO_DRIVE_X for
// drive X; drive C, the drive of every path without a prefix, is the current
// directory when that is not set. A drive that names nothing, or whose file
// system cannot be asked, ends the program as an invalid drive does.
void disk_space(int drive, DiskSpace* space) {
    if (drive < 0 || drive >= 26) fatal_error("dos error on get free space");
    char name[] = "KINFOLIO_DRIVE_X";
    name[sizeof name - 2] = static_cast<char>('A' + drive);
    const char* directory = platform_getenv(name);
    if (directory == nullptr || directory[0] == '\0') {
        if (drive != 2) fatal_error("dos error on get free space");
        directory = "";
    }
    uint64_t free_bytes = 0, total_bytes = 0;
    uint32_t cluster_bytes = 0;
    if (!fs_disk_space(directory, &free_bytes, &total_bytes, &cluster_bytes))
        fatal_error("dos error on get free space");
    if (free_bytes > total_bytes) total_bytes = free_bytes;
    // Held to 32 bits first, so that used + free = total still holds.
    space->free_bytes = clamp_32(free_bytes);
    space->total_bytes = clamp_32(total_bytes);
    space->used_bytes = space->total_bytes - space->free_bytes;
    space->cluster_bytes = cluster_bytes;
}

} // namespace kinfolio
