// Finding a file in the current directory or along the PATH, the way the
// configuration and help files are found wherever the program was installed.

#include "files/files.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace kinfolio {

// Tries directory entry [dir, dir + len) + name; true when that file exists.
static bool try_entry(const char* dir, size_t len, const char* name, char* out, size_t n) {
    char last = dir[len - 1];
    const char* separator = (last == '/' || last == '\\' || last == ':') ? "" : "/";
    int wrote = snprintf(out, n, "%.*s%s%s", (int)len, dir, separator, name);
    if (wrote < 0 || (size_t)wrote >= n) {
        return false; // does not fit: this entry cannot name the file
    }
    return fs_exists(out);
}

// The name itself, then each PATH directory; `out` gets the name found.
bool find_on_path(const char* name, char* out, size_t n) {
    assert(name != nullptr && out != nullptr && n > 0);
    if (strlen(name) < n && fs_exists(name)) {
        snprintf(out, n, "%s", name);
        return true;
    }
    const char* path = platform_getenv("PATH");
    if (path != nullptr) {
        // A PATH written for a PC separates with ";" and its entries may hold a
        // drive colon; otherwise ":" separates as usual here.
        char separator = strchr(path, ';') != nullptr ? ';' : ':';
        const char* entry = path;
        while (*entry != '\0') {
            const char* end = strchr(entry, separator);
            size_t len = end != nullptr ? (size_t)(end - entry) : strlen(entry);
            if (len > 0 && try_entry(entry, len, name, out, n)) { return true; }
            if (end == nullptr) { break; }
            entry = end + 1;
        }
    }
    out[0] = '\0';
    return false;
}

} // namespace kinfolio
