// Finding a data file that is not where it was expected: the configured
// directories first, then the user is asked for another path or another disk.

#include "files/files.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "platform/asker.h"

namespace kinfolio {

constexpr int FULL_NAME_SIZE = 128; // a directory, a stem and an extension

// Opens directory + name + ext, leaving the full name tried in `full`.
static int try_open(const char* directory, const char* name, const char* ext, char* full) {
    snprintf(full, FULL_NAME_SIZE, "%s%s%s", directory, name, ext);
    // A file that cannot be written is opened for reading alone, and with it
    // the whole pair (read_only_pair.cpp: the opening of the pair sees that
    // by the file's name).
    if (file_is_read_only(full)) return guarded_open_read_only(full);
    return guarded_open(full);
}

// Opens dir + name + ext, else in the current directory or the pair's data or
// index directory, else where the user says. `dir` becomes the directory the file was found in.
int locate_file(const FamilyFile& ff, char* dir, const char* name, const char* ext) {
    assert(dir != nullptr && name != nullptr && ext != nullptr);
    char full[FULL_NAME_SIZE];
    int handle = try_open(dir, name, ext, full);
    if (handle >= 0) { return handle; }

    // The fallbacks are copied first: `dir` may be the data directory itself.
    const char* fallbacks[3] = {"", ff.data_directory, ff.index_directory};
    for (const char* fallback : fallbacks) {
        char candidate[DIRECTORY_SIZE];
        snprintf(candidate, sizeof candidate, "%s", fallback);
        handle = try_open(candidate, name, ext, full);
        if (handle >= 0) {
            memcpy(dir, candidate, sizeof candidate);
            return handle;
        }
    }

    for (;;) {
        FindAgain choice = ff.asker().find_again(full, dir, DIRECTORY_SIZE, name, ext);
        if (choice == FIND_GIVE_UP) break;
        // A directory the user typed gets its separator.
        if (choice == FIND_TYPED_PATH) normalize_directory(dir, DIRECTORY_SIZE);
        handle = try_open(dir, name, ext, full);
        if (handle >= 0) { return handle; }
    }
    return -1;
}

} // namespace kinfolio
