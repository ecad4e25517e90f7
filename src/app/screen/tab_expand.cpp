// Tab expansion for text read from files (help texts and other text files).

#include <cassert>

#include "screen/screen.h"

namespace kinfolio {

size_t tab_expand(char* dst, size_t n, const char* src) {
    assert(dst != nullptr && n > 0 && src != nullptr);
    size_t out = 0;
    for (; *src != '\0' && out + 1 < n; ++src) {
        if (*src == '\t') {
            do { dst[out++] = ' '; } while (out % 8 != 0 && out + 1 < n);
        } else {
            dst[out++] = *src;
        }
    }
    dst[out] = '\0';
    return out;
}

} // namespace kinfolio
