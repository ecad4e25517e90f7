// The fatal-error hook, the notice hook and the memory hook, with their defaults.

#include "platform/hooks.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace kinfolio {

// The hooks the application installed. One per process: there is one
// application above the layers, with one exit, one user to tell and one
// memory budget to draw on.
struct InstalledHooks {
    FatalErrorHook fatal_error = nullptr;
    NoticeHook notice = nullptr;
    MemoryHook memory = nullptr;
    void* memory_context = nullptr; // what the memory hook is called with
};
static InstalledHooks hooks;

void set_fatal_error_hook(FatalErrorHook hook) {
    hooks.fatal_error = hook;
}

void set_notice_hook(NoticeHook hook) {
    hooks.notice = hook;
}

void fatal_error(const char* message) {
    if (hooks.fatal_error != nullptr) hooks.fatal_error(message);
    // No application, or a hook that came back: the message is all there is.
    const char* text = message != nullptr ? message : "";
    fs_write(2, "kinfolio: ", 10);
    fs_write(2, text, std::strlen(text));
    fs_write(2, "\n", 1);
    platform_exit(1);
}

void notice(const char* format, ...) {
    if (hooks.notice == nullptr) return;
    char text[250];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    hooks.notice(text);
}

void set_memory_hook(MemoryHook hook, void* context) {
    hooks.memory = hook;
    hooks.memory_context = context;
}

void* memory_request(const char* what, size_t count, size_t size) {
    if (hooks.memory != nullptr) return hooks.memory(hooks.memory_context, what, count, size);
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return mem_alloc(count * size);
}

} // namespace kinfolio
