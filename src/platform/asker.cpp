// The batch and silent askers, and the asker in use.

#include "platform/asker.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace kinfolio {

constexpr int BATCH_STOP_EXIT = 2; // a tool stopped at a question

// The asker in use: the silent one until a client installs its own. One per
// process: the client that answers for the user, asked by the guarded file
// calls (the machine's drives) and by whatever has no family file's asker.
struct AskerInUse {
    SilentAsker silent;
    Asker* in_use = &silent;
};
static AskerInUse installed;

void set_asker(Asker* given) {
    installed.in_use = given != nullptr ? given : &installed.silent;
}

Asker& asker() {
    return *installed.in_use;
}

// Longer than any box shows: the program's message box cuts a text it cannot
// show whole itself, with its mark.
constexpr size_t TOLD_TEXT_SIZE = 1024;

void tell(const char* format, ...) {
    char text[TOLD_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    installed.in_use->notice(text);
}

void tell(Asker& to, const char* format, ...) {
    char text[TOLD_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    to.notice(text);
}

// The text of a question with one argument, as the user would read it.
template <typename... Args>
static std::string formatted(const char* format, Args... args) {
    char text[300];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Writes the text on standard error.
static void to_stderr(const std::string& text) {
    fs_write(2, text.data(), text.size());
}

BatchAsker::BatchAsker(const char* program, const char* stop_lead, void (*on_stop)())
    : program_(program), stop_lead_(stop_lead), on_stop_(on_stop) {}

void BatchAsker::notice(const char* text) {
    to_stderr(std::string(program_) + ": " + text + "\n");
}

void BatchAsker::stop(const char* text) {
    if (on_stop_ != nullptr) on_stop_();
    std::string words = text;
    // A question's line breaks are the screen's; here it is one line.
    for (char& c : words)
        if (c == '\n') c = ' ';
    while (!words.empty() && words.back() == ' ') words.pop_back();
    to_stderr(std::string(stop_lead_) + words + "\n");
    platform_exit(BATCH_STOP_EXIT);
}

bool BatchAsker::delete_for_room(const char* name, bool) {
    stop((std::string(ROOM_NEEDED_TEXT) + " " + formatted(ROOM_DELETE_QUESTION, name)).c_str());
}

bool BatchAsker::abort_for_room() {
    stop((std::string(ROOM_NEEDED_TEXT) + " " + ROOM_ABORT_QUESTION).c_str());
}

void BatchAsker::insert_disk(const char* path, char drive, bool missing) {
    stop(formatted(missing ? DISK_MISSING_TEXT : DISK_CHANGED_TEXT, path, drive).c_str());
}

FindAgain BatchAsker::find_again(const char* full, char*, size_t, const char*, const char*) {
    stop(formatted(FIND_AGAIN_QUESTION, full).c_str());
}

bool BatchAsker::enlarge_full_file(int limit, int wide_limit, const char* stem) {
    stop(formatted(ENLARGE_QUESTION, limit, wide_limit, stem).c_str());
}

} // namespace kinfolio
