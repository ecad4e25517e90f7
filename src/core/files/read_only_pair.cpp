// A family file that cannot be written: its folder is read-only (a CD, a
// read-only mount, a shared folder) or one of its two files is. Such a pair is
// opened for reading alone. Nothing is written to it, not even the disk
// markers beside it, and every change is refused with the reason.

#include "files/files.h"

#include <cstdio>
#include <cstring>

#include "platform/asker.h"

namespace kinfolio {

// The directory part of a path: up to its last "/", "\" or drive ":".
static void directory_of(const char* path, char* out, size_t n) {
    size_t len = 0;
    for (size_t i = 0; path[i] != '\0'; i++) {
        if (path[i] == '/' || path[i] == '\\' || path[i] == ':') len = i + 1;
    }
    snprintf(out, n, "%.*s", int(len), path);
}

bool file_is_read_only(const char* path) {
    if (!fs_exists(path)) return false;
    char directory[160];
    directory_of(path, directory, sizeof directory);
    return !fs_directory_writable(directory) || !fs_file_writable(path);
}

bool refuse_read_only_change(const FamilyFile& ff) {
    if (!ff.pair_read_only) return false;
    tell(ff.asker(), "%s is read-only - changes cannot be saved", ff.data_file_name);
    return true;
}

} // namespace kinfolio
