// Directory names as the user types them: every stored directory ends in a
// separator (or a drive prefix), so that a file name can follow it directly.

#include "files/files.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

// Appends "/" unless the text is blank or ends in a separator or drive colon.
bool normalize_directory(char* text, int size) {
    assert(text != nullptr && size > 0);
    const char* p = text;
    while (*p == ' ') { p++; }
    if (*p == '\0') { return true; }
    size_t len = strlen(text);
    char last = text[len - 1];
    if (last == '/' || last == '\\' || last == ':') { return true; }
    if ((int)len + 1 >= size) { return false; }
    text[len] = '/';
    text[len + 1] = '\0';
    return true;
}

} // namespace kinfolio
