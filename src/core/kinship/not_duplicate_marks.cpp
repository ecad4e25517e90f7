// The "not a duplicate" mark: a comment line of the program's own,
// "@kinfolio: not-duplicate 0012", on both cards of a pair the user has
// looked at and found to be two people. The duplicate search leaves such
// pairs out; GEDCOM export leaves such lines out.
#include "kinship/kinship.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kinfolio {

static const char NOT_DUPLICATE_WORD[] = "not-duplicate";

std::vector<uint16_t> not_duplicate_marks(const char* comments) {
    std::vector<uint16_t> marks;
    if (comments == nullptr) return marks;
    const size_t prefix = strlen(KINFOLIO_COMMENT_PREFIX);
    for (const char* line = comments; *line;) {
        const char* end = strchr(line, '\n');
        std::string text(line, end ? size_t(end - line) : strlen(line));
        line += text.size() + (end ? 1 : 0);
        if (text.compare(0, prefix, KINFOLIO_COMMENT_PREFIX) != 0) continue;
        size_t at = text.find_first_not_of(' ', prefix);
        if (at == std::string::npos || text.compare(at, strlen(NOT_DUPLICATE_WORD), NOT_DUPLICATE_WORD) != 0)
            continue;
        const char* digits = text.c_str() + at + strlen(NOT_DUPLICATE_WORD);
        char* stop = nullptr;
        long number = strtol(digits, &stop, 10);
        if (stop != digits && number >= 1 && number <= CARD_LIMIT) marks.push_back(uint16_t(number));
    }
    return marks;
}

std::string comments_with_not_duplicate(const char* comments, int other) {
    std::string text = comments ? comments : "";
    for (uint16_t mark : not_duplicate_marks(comments))
        if (mark == other) return text;
    if (!text.empty() && text.back() != '\n') text += '\n';
    char line[64];
    snprintf(line, sizeof line, "%s %s %04d", KINFOLIO_COMMENT_PREFIX, NOT_DUPLICATE_WORD, other);
    return text + line;
}

} // namespace kinfolio
