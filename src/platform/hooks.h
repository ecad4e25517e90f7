// The hooks: what the lower layers need from the application, installed by it at
// start-up. A lower layer never talks to the user and never ends the program
// itself; it calls one of these, and the application decides what happens.
// Each hook has a default for a program that installs none (a tool, a fuzz
// target): it is stated with the hook.
// What the core tells and asks the user in the middle of an operation goes to
// the asker instead (platform/asker.h).
#pragma once

#include <cstddef>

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

// ---------------------------------------------------------------------------
// hooks.cpp: the memory hook.

// The memory function the layers below the desk allocate through (window
// storage, the text editor's lines): it may make room by releasing cards and
// tells the user when none can be had, naming the request by `what`. It returns
// count x size zero-filled bytes of the memory budget, or nullptr.
using MemoryHook = void* (*)(void* context, const char* what, size_t count, size_t size);

// Installs the memory hook, called with `context` (the program's family file,
// whose desk makes room); nullptr puts the default back.
void set_memory_hook(MemoryHook hook, void* context);

// count x size zero-filled bytes through the memory hook, or nullptr; the block
// goes back with mem_free. Without a hook the budget alone answers, without a
// message and without releasing anything.
void* memory_request(const char* what, size_t count, size_t size);

} // namespace kinfolio
