// Directories: the search for files by extension, free disk space, and the
// current directory, and the program's temporary directories.
//
// Only one search runs at a time, as on the PC: fs_search_begin lists the whole
// directory at once, sorted by name, and fs_search_next hands the names out.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/files_internal.h"

namespace kinfolio {

// The search in progress. One per process: only one search runs at a time.
struct DirectorySearch {
    std::vector<std::string> names; // the names found, in name order
    size_t next = 0;                // the next one to hand out
};
static DirectorySearch search;

// The native directory for the program's directory ("" = the current one).
static bool native_directory(const char* directory, char* out, size_t n) {
    if (directory == nullptr || directory[0] == '\0') {
        if (n < 2) return false;
        std::strcpy(out, ".");
        return true;
    }
    return fs_native_path(directory, out, n);
}

// True when name ends with extension, letter case ignored, and has something
// before it.
static bool has_extension(const char* name, const char* extension) {
    size_t name_length = std::strlen(name);
    size_t ext_length = std::strlen(extension);
    if (ext_length == 0) return true;
    if (name_length <= ext_length) return false;
    return strcasecmp(name + name_length - ext_length, extension) == 0;
}

bool fs_search_begin(const char* directory, const char* extension) {
    search.names.clear();
    search.next = 0;
    char native[PATH_MAX];
    if (!native_directory(directory, native, sizeof native)) return false;
    DIR* dir = opendir(native);
    if (dir == nullptr) {
        fs_set_last_error(errno);
        return false;
    }
    if (extension == nullptr) extension = "";
    int dir_fd = dirfd(dir);
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        // Names beginning with "." are this system's hidden files; the PC's
        // search for ordinary files does not list hidden ones either.
        if (name[0] == '.' || !has_extension(name, extension)) continue;
        struct stat st;
        if (fstatat(dir_fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        search.names.push_back(name);
    }
    closedir(dir);
    std::sort(search.names.begin(), search.names.end());
    return true;
}

bool fs_search_next(char* name, size_t n) {
    while (search.next < search.names.size()) {
        const std::string& found = search.names[search.next++];
        // A name that does not fit is passed over rather than cut, which
        // would name another file.
        if (found.size() < n) {
            std::memcpy(name, found.c_str(), found.size() + 1);
            return true;
        }
    }
    return false;
}

bool fs_disk_space(const char* directory, uint64_t* free_bytes, uint64_t* total_bytes,
                   uint32_t* cluster_bytes) {
    char native[PATH_MAX];
    if (!native_directory(directory, native, sizeof native)) return false;
    struct statvfs vfs;
    if (statvfs(native, &vfs) != 0) {
        fs_set_last_error(errno);
        return false;
    }
    uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    uint64_t free_now = static_cast<uint64_t>(vfs.f_bavail) * unit;
    int64_t fixed_free = fs_free_space_override();
    if (fixed_free >= 0) free_now = static_cast<uint64_t>(fixed_free);
    if (free_bytes != nullptr) *free_bytes = free_now;
    if (total_bytes != nullptr) *total_bytes = static_cast<uint64_t>(vfs.f_blocks) * unit;
    if (cluster_bytes != nullptr)
        *cluster_bytes = unit > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(unit);
    return true;
}

bool fs_current_dir(char* out, size_t n) {
    if (out == nullptr || n == 0) return false;
    if (getcwd(out, n) == nullptr) {
        fs_set_last_error(errno);
        out[0] = '\0';
        return false;
    }
    return true;
}

bool fs_change_dir(const char* path) {
    char native[PATH_MAX];
    if (!fs_native_path(path, native, sizeof native)) return false;
    if (chdir(native) != 0) {
        fs_set_last_error(errno);
        return false;
    }
    return true;
}

bool fs_make_temp_dir(char* out, size_t n) {
    if (out == nullptr || n == 0) return false;
    const char* base = getenv("TMPDIR");
    if (base == nullptr || base[0] == '\0') base = "/tmp";
    int length = snprintf(out, n, "%s/kinfolio-XXXXXX", base);
    if (length < 0 || size_t(length) >= n || mkdtemp(out) == nullptr) {
        fs_set_last_error(errno);
        out[0] = '\0';
        return false;
    }
    return true;
}

int fs_remove_dir(const char* path) {
    char native[PATH_MAX];
    if (!fs_native_path(path, native, sizeof native)) return -1;
    if (rmdir(native) != 0) {
        fs_set_last_error(errno);
        return -1;
    }
    return 0;
}

} // namespace kinfolio
