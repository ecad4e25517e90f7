// The fatal-error hook and the notice hook, with their defaults.

#include "platform/hooks.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace kinfolio {

static FatalErrorHook fatal_error_hook = nullptr;
static NoticeHook notice_hook = nullptr;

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

} // namespace kinfolio
