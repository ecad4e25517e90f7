// The options every program of the system answers before it does anything
// else: --help (usage on standard output, exit code 0), --version (one line
// with the program's version and the family file version it writes, exit code
// 0), and a one-line error on standard error with exit code 2 for an option it
// does not know. An argument that does not begin with "-" is no option: the
// program goes on with it as it always has.

#include <cstdio>
#include <string>

#include "files/files.h"
#include "platform/platform.h"

namespace kinfolio {

namespace {

constexpr int STDOUT_HANDLE = 1;
constexpr int STDERR_HANDLE = 2;

struct OptionName {
    char text[10];
    CommandLineOption option;
};

constexpr OptionName OPTION_NAMES[] = {
    {"--help", OPTION_HELP},
    {"-h", OPTION_HELP},
    {"--version", OPTION_VERSION},
    {"-V", OPTION_VERSION},
};

void write_all(int handle, const std::string& text) {
    fs_write(handle, text.data(), text.size());
}

} // namespace

CommandLineOption command_line_option(const char* arg) {
    if (arg == nullptr || arg[0] != '-' || arg[1] == '\0') return OPTION_NONE;
    for (const OptionName& name : OPTION_NAMES)
        if (std::string(arg) == name.text) return name.option;
    return OPTION_UNKNOWN;
}

std::string version_line(const char* program) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %d.%02d (family file versions %d.%d and %d.%d)\n", program,
                  VERSION_MAJOR, VERSION_MINOR, FILE_VERSION_MAJOR, FILE_VERSION_MINOR, FILE_VERSION_MAJOR,
                  FILE_VERSION_WIDE_MINOR);
    return line;
}

int answer_command_line_option(const char* program, const char* arg, const char* usage) {
    switch (command_line_option(arg)) {
        case OPTION_NONE: return -1;
        case OPTION_HELP: write_all(STDOUT_HANDLE, usage); return 0;
        case OPTION_VERSION: write_all(STDOUT_HANDLE, version_line(program)); return 0;
        case OPTION_UNKNOWN: break;
    }
    // The option is shown as typed, but only its printable characters.
    std::string shown;
    for (const char* p = arg; *p != '\0' && shown.size() < 40; ++p)
        shown += (*p >= 0x20 && *p < 0x7F) ? *p : '?';
    write_all(STDERR_HANDLE, std::string(program) + ": unknown option \"" + shown + "\" (" + program +
                                 " --help shows the usage)\n");
    return 2;
}

} // namespace kinfolio
