// The calls that name a file by its path: the program's paths with their drive
// prefixes and "\" separators turned into the machine's, file status, removing
// and renaming.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files_internal.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// Paths.

// True when the path begins with a drive prefix "X:".
static bool has_drive_prefix(const char* path) {
    unsigned char c = static_cast<unsigned char>(path[0]);
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':';
}

int fs_path_drive(const char* path) {
    if (path == nullptr || !has_drive_prefix(path)) return DEFAULT_DRIVE;
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return letter - 'A';
}

// Appends text to out[*used ..], turning "\" into "/". False when it does not fit
// (with the terminating NUL) in n bytes.
static bool append_path(char* out, size_t n, size_t* used, const char* text) {
    for (; *text != '\0'; text++) {
        if (*used + 1 >= n) return false;
        out[(*used)++] = *text == '\\' ? '/' : *text;
    }
    out[*used] = '\0';
    return true;
}

bool fs_native_path(const char* path, char* out, size_t n) {
    if (out == nullptr || n == 0) return false;
    out[0] = '\0';
    if (path == nullptr) {
        fs_set_last_error(ENOENT);
        return false;
    }
    size_t used = 0;
    const char* rest = path;
    if (has_drive_prefix(path)) {
        char name[] = "KINFOLIO_DRIVE_X";
        name[sizeof name - 2] = static_cast<char>('A' + fs_path_drive(path));
        const char* directory = getenv(name);
        if (directory == nullptr || directory[0] == '\0') {
            fs_set_last_error(ENOENT);
            return false;
        }
        rest = path + 2;
        if (!append_path(out, n, &used, directory)) {
            fs_set_last_error(ENAMETOOLONG);
            return false;
        }
        // "A:NAME" and "A:\NAME" both name NAME in the drive's directory.
        bool ends_with_slash = out[used - 1] == '/';
        bool rest_has_slash = rest[0] == '/' || rest[0] == '\\';
        if (ends_with_slash && rest_has_slash)
            rest++;
        else if (!ends_with_slash && !rest_has_slash && rest[0] != '\0' && !append_path(out, n, &used, "/")) {
            fs_set_last_error(ENAMETOOLONG);
            return false;
        }
    }
    if (!append_path(out, n, &used, rest)) {
        out[0] = '\0';
        fs_set_last_error(ENAMETOOLONG);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Status, removing and renaming.

// Fills out from a stat record; the drive comes from the caller.
static void fill_stat(const struct stat& st, int drive, FsStat* out) {
    out->size = static_cast<int64_t>(st.st_size);
    out->mtime = static_cast<int64_t>(st.st_mtim.tv_sec);
    out->mtime_ns = static_cast<int64_t>(st.st_mtim.tv_nsec);
    out->device = static_cast<uint64_t>(st.st_dev);
    out->inode = static_cast<uint64_t>(st.st_ino);
    out->drive = drive;
}

bool fs_stat(const char* path, FsStat* out) {
    char native[PATH_MAX];
    if (!fs_native_path(path, native, sizeof native)) return false;
    struct stat st;
    if (stat(native, &st) != 0) {
        fs_set_last_error(errno);
        return false;
    }
    fill_stat(st, fs_path_drive(path), out);
    return true;
}

bool fs_handle_stat(int handle, FsStat* out) {
    struct stat st;
    if (fstat(handle, &st) != 0) {
        fs_set_last_error(errno);
        return false;
    }
    fill_stat(st, fs_handle_drive(handle), out);
    return true;
}

bool fs_exists(const char* path) {
    char native[PATH_MAX];
    if (!fs_native_path(path, native, sizeof native)) return false;
    struct stat st;
    return stat(native, &st) == 0;
}

bool fs_directory_writable(const char* directory) {
    char native[PATH_MAX];
    if (!fs_native_path(directory[0] == '\0' ? "." : directory, native, sizeof native)) return false;
    struct stat st;
    return stat(native, &st) == 0 && S_ISDIR(st.st_mode) && access(native, W_OK | X_OK) == 0;
}

bool fs_file_writable(const char* path) {
    char native[PATH_MAX];
    if (!fs_native_path(path, native, sizeof native)) return false;
    return access(native, W_OK) == 0;
}

int fs_remove(const char* path) {
    char native[PATH_MAX];
    if (!fs_native_path(path, native, sizeof native)) return -1;
    if (unlink(native) != 0) {
        fs_set_last_error(errno);
        return -1;
    }
    return 0;
}

// Renames a file; like the PC's rename it never replaces a file of the new name
// (EEXIST), so a rename can not silently destroy another file.
int fs_rename(const char* from, const char* to) {
    char native_from[PATH_MAX];
    char native_to[PATH_MAX];
    if (!fs_native_path(from, native_from, sizeof native_from) ||
        !fs_native_path(to, native_to, sizeof native_to))
        return -1;
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, native_from, AT_FDCWD, native_to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) {
        fs_set_last_error(errno);
        return -1;
    }
#endif
    struct stat st;
    if (lstat(native_to, &st) == 0) {
        fs_set_last_error(EEXIST);
        return -1;
    }
    if (rename(native_from, native_to) != 0) {
        fs_set_last_error(errno);
        return -1;
    }
    return 0;
}

} // namespace kinfolio
