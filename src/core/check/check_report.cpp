// The lines the check prints: its problems, what a repair changed, and the
// closing summary, all on standard output.
#include <cstdarg>
#include <cstdio>

#include "check/check.h"
#include "platform/platform.h"

namespace kinfolio {

// Formats one line into a string.
static std::string format_line(const char* format, va_list args) {
    char line[400];
    // At most 399 characters and the terminator fit, so a line with long paths is cut at its end.
    vsnprintf(line, sizeof line, format, args);
    return line;
}

// The text is built before this returns, so a caller may pass c_str() of a temporary. Each call
// adds one entry, and the summary counts entries.
void check_problem(CheckReport* report, const char* format, ...) {
    va_list args;
    va_start(args, format);
    report->problems.push_back(format_line(format, args));
    va_end(args);
}

// Repairs that failed are added here too, worded "not repaired: ...", so an entry alone does not
// prove a change.
void check_change(CheckReport* report, const char* format, ...) {
    va_list args;
    va_start(args, format);
    report->changes.push_back(format_line(format, args));
    va_end(args);
}

void check_print_line(const std::string& line) {
    // The newline is joined first so that one write carries the whole line.
    std::string text = line + "\n";
    fs_write(1, text.data(), text.size());
}

std::string check_summary_line(const std::string& stem, const CheckReport* report, int cards, int entries) {
    char line[200];
    size_t problems = report->problems.size();
    // A stop reason outranks the count: with three problems and a reason set, only the reason is
    // shown.
    if (!report->stopped.empty())
        snprintf(line, sizeof line, "%s: cannot be checked: %s", stem.c_str(), report->stopped.c_str());
    else if (problems == 0)
        snprintf(line, sizeof line, "%s: sound (%d cards, %d index entries)", stem.c_str(), cards, entries);
    else
        snprintf(line, sizeof line, "%s: %zu problem%s found (%d cards)", stem.c_str(), problems,
                 problems == 1 ? "" : "s", cards);
    return line;
}

} // namespace kinfolio
