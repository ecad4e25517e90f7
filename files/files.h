// Data files and configuration: the guarded file calls and the file picker, the
// configuration file, the data file pair and saving cards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// ---------------------------------------------------------------------------
// guarded_files.cpp: every file access of the program, with the disk check.
//
// Each call tests disk_failed before and after the machine's call; when it is
// set afterwards the program ends through abort_program with the system's text
// for the last error. Handles are -1 on failure.

constexpr int MAX_TRACKED_FILES = 6;
constexpr uint32_t VERIFY_TICKS = 54;

int guarded_open(const char* path);                     // existing file, read/write, binary
int guarded_create(const char* path, int permission);   // create or truncate; registered
FsStream* guarded_stream_open(const char* path, const char* mode);
FsStream* guarded_stream_open_binary(const char* path, const char* mode); // mode + "b"
long guarded_read(int handle, void* buffer, size_t n);
long guarded_write(int handle, const void* buffer, size_t n);
long guarded_seek(int handle, long position, int whence);
size_t guarded_stream_write(const void* buffer, size_t size, size_t count, FsStream* stream);
long guarded_fill(FsStream* stream, int byte, long count);
int guarded_close(int handle);
int guarded_stream_close(FsStream* stream);

// The memory the program can still have, in bytes: what is left of the memory
// budget (the Alt+M figure, and the engine's pool sizing).
long free_memory();

// ---------------------------------------------------------------------------
// disk_space.cpp

// Free bytes on the drive of the open card file, or of the current directory when
// no card file is open. Returns 1, or 0 when the directory cannot be found out.
int disk_free_space(long* free_bytes);
