// The fatal-error hook, the notice hook and the memory hook, with their defaults.

#include "platform/hooks.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace kinfolio {

static FatalErrorHook fatal_error_hook = nullptr;
static NoticeHook notice_hook = nullptr;
// One per process, as the memory budget they draw on is.
static MemoryHook memory_hook = nullptr;
static void* memory_context = nullptr;

void set_fatal_error_hook(FatalErrorHook hook) {
    fatal_error_hook = hook;
}

void set_notice_hook(NoticeHook hook) {
    notice_hook = hook;
}

void fatal_error(const char* message) {
    if (fatal_error_hook != nullptr) fatal_error_hook(message);
    // No application, or a hook that came back: the message is all there is.
    const char* text = message != nullptr ? message : "";
    fs_write(2, "kinfolio: ", 10);
    fs_write(2, text, std::strlen(text));
    fs_write(2, "\n", 1);
    platform_exit(1);
}

void notice(const char* format, ...) {
    if (notice_hook == nullptr) return;
    char text[250];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    notice_hook(text);
}

void set_memory_hook(MemoryHook hook, void* context) {
    memory_hook = hook;
    memory_context = context;
}

void* memory_request(const char* what, size_t count, size_t size) {
    if (memory_hook != nullptr) return memory_hook(memory_context, what, count, size);
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return mem_alloc(count * size);
}

} // namespace kinfolio
