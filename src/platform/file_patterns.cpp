// The directory search over a pattern with wildcards ("C:\DATA\*.CRD"), as the
// file picker and the filing's disk-space dialogue ask for it.
#include <cstring>

#include "platform/platform.h"

namespace kinfolio {

// A letter a to z as upper case; any other byte as it is.
static char upper_letter(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The one search in progress (one per process, as the directory search it
// sorts is): the pattern's name part, for the names the machine's search by
// extension cannot sort out itself.
static char search_name[64];

// Case-insensitive match of name against a pattern with * and ?. Keeps to one
// pass with one way back (to just after the last *), so a pattern with many
// stars costs no more than a few passes over the name.
static bool wildcard_match(const char* pattern, const char* name) {
    const char* star = nullptr; // the last * met
    const char* resume = name;  // where the name goes on after it
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern != '\0' && (*pattern == '?' || upper_letter(*pattern) == upper_letter(*name))) {
            pattern++;
            name++;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') pattern++;
    return *pattern == '\0';
}

// Length of the directory part of a pattern: everything up to its last ":",
// "\" or "/".
static size_t directory_length(const char* pattern) {
    size_t n = 0;
    for (size_t i = 0; pattern[i]; i++)
        if (pattern[i] == ':' || pattern[i] == '\\' || pattern[i] == '/') n = i + 1;
    return n;
}

// The next name of the search that matches and fits in out with the
// directory part before it.
static bool next_match(const char* pattern, char* out, size_t out_size) {
    size_t dir_length = directory_length(pattern);
    char name[256];
    while (fs_search_next(name, sizeof name)) {
        if (!wildcard_match(search_name, name)) continue;
        if (dir_length + std::strlen(name) + 1 > out_size) continue;
        std::memcpy(out, pattern, dir_length);
        std::strcpy(out + dir_length, name);
        return true;
    }
    return false;
}

// Starts a search for the ordinary files matching pattern ("C:\DATA\*.CRD")
// and gives the first one.
bool find_first(const char* pattern, char* out, size_t out_size) {
    size_t dir_length = directory_length(pattern);
    char directory[256];
    if (dir_length >= sizeof directory) return false;
    std::memcpy(directory, pattern, dir_length);
    directory[dir_length] = '\0';

    const char* name = pattern + dir_length;
    if (std::strlen(name) >= sizeof search_name) return false;
    if (std::strcmp(name, "*.*") == 0) name = "*";
    std::strcpy(search_name, name);
    // "*.EXT" is asked of the machine by extension; any other pattern lists
    // every file and is sorted out here.
    const char* extension = "";
    if (name[0] == '*' && name[1] == '.' && std::strpbrk(name + 1, "*?") == nullptr) extension = name + 1;
    if (!fs_search_begin(directory, extension)) return false;
    return next_match(pattern, out, out_size);
}

// The next file of the search find_first started.
bool find_next(const char* pattern, char* out, size_t out_size) {
    return next_match(pattern, out, out_size);
}

} // namespace kinfolio
