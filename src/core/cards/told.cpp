// Failures the user has been told of: the notice goes to the asker, and the
// call that failed answers with it as its status.

#include "cards/cards.h"

#include <cstdarg>
#include <cstdio>

#include "platform/asker.h"

namespace kinfolio {

Status told(const char* format, ...) {
    char text[1024]; // as much as tell shows
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    tell("%s", text);
    return Status(FAILED_TOLD, text);
}

Status told(Asker& to, const char* format, ...) {
    char text[1024]; // as much as tell shows
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    tell(to, "%s", text);
    return Status(FAILED_TOLD, text);
}

} // namespace kinfolio
