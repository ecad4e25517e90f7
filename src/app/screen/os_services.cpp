// The operating-system services the rest of the program asks for by name:
// free disk space, the directory
// search of the file picker, the printer ports and the bell.
#include "screen/screen.h"
#include "platform/hooks.h"

#include <cstdio>
#include <cstring>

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

// The one search in progress: the pattern's name part, for the names the
// machine's search by extension cannot sort out itself.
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
        } else if (*pattern != '\0' && (*pattern == '?' || to_upper(static_cast<unsigned char>(*pattern)) ==
                                                               to_upper(static_cast<unsigned char>(*name)))) {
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

// The printer ports: the status byte of the PC printer service.
int printer_init(int port) {
    return lpt_init(port);
}

int printer_status(int port) {
    return lpt_status(port);
}

int printer_write(int byte, int port) {
    return lpt_write(port, static_cast<uint8_t>(byte));
}

int printer_finish(int port) {
    return lpt_finish(port);
}

void sound_bell() {
    console_tone(BELL_TONE, BELL_MS);
}

} // namespace kinfolio
