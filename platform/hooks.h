// The hooks: what the lower layers need from the application, installed by it at
// start-up. A lower layer never talks to the user and never ends the program
// itself; it calls one of these, and the application decides what happens.
// Each hook has a default for a program that installs none (a tool, a fuzz
// target): it is stated with the hook.
#pragma once

namespace kinfolio {

// ---------------------------------------------------------------------------
// hooks.cpp: the fatal-error hook and the notice hook.

// Ends the program with a message: the application's one exit path. It must not
// return.
using FatalErrorHook = void (*)(const char* message);
// Shows a one-line notice to the user and waits until it is seen.
using NoticeHook = void (*)(const char* text);

// Installs the hooks; nullptr puts the default back.
void set_fatal_error_hook(FatalErrorHook hook);
void set_notice_hook(NoticeHook hook);

// Ends the program through the fatal-error hook. Without one, the message goes
// to standard error and the process ends with exit code 1. Never returns.
[[noreturn]] void fatal_error(const char* message);

// Formats the notice (at most 249 bytes) and shows it through the notice hook.
// Without one the notice is dropped: nobody is there to read it.
void notice(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kinfolio
