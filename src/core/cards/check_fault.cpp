// The fault texts of the debug checkers, made into the status they answer with.

#include "cards/cards.h"

#include <cstdarg>
#include <cstdio>

namespace kinfolio {

// The formatted text appended to *text.
static void append_formatted(std::string* text, const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    if (length <= 0) return;
    size_t used = text->size();
    text->resize(used + size_t(length) + 1);
    std::vsnprintf(&(*text)[used], size_t(length) + 1, format, args);
    text->resize(used + size_t(length));
}

Status check_fault(const char* format, ...) {
    std::string text;
    va_list args;
    va_start(args, format);
    append_formatted(&text, format, args);
    va_end(args);
    return Status(FAULT_FOUND, std::move(text));
}

void check_fault_append(std::string* faults, const char* format, ...) {
    if (!faults->empty()) *faults += "; ";
    va_list args;
    va_start(args, format);
    append_formatted(faults, format, args);
    va_end(args);
}

} // namespace kinfolio
