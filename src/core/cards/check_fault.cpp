// The fault text of the debug checkers: the first fault found, written into the
// caller's buffer.

#include "cards/cards.h"

#include <cstdarg>
#include <cstdio>

namespace kinfolio {

int check_fault(char* why, size_t n, const char* format, ...) {
    if (why != nullptr && n > 0) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(why, n, format, args);
        va_end(args);
    }
    return 0;
}

} // namespace kinfolio
