// The "not a duplicate" mark: the kept comment line "Not a duplicate of:
// 0012" on both cards of a pair the user has looked at and found to be two
// people. The duplicate search leaves such pairs out; GEDCOM export leaves
// such lines out.
#include "kinship/kinship.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kinfolio {

std::vector<uint16_t> not_duplicate_marks(const char* comments, int card_limit) {
    std::vector<uint16_t> marks;
    if (comments == nullptr) return marks;
    const std::string head = std::string(NOT_DUPLICATE_HEAD) + ": ";
    for (const char* line = comments; *line;) {
        const char* end = strchr(line, '\n');
        std::string text(line, end ? size_t(end - line) : strlen(line));
        line += text.size() + (end ? 1 : 0);
        if (text.compare(0, head.size(), head) != 0) continue;
        const char* digits = text.c_str() + head.size();
        char* stop = nullptr;
        long number = strtol(digits, &stop, 10);
        if (stop != digits && *digits >= '0' && *digits <= '9' && number >= 1 && number <= card_limit)
            marks.push_back(uint16_t(number));
    }
    return marks;
}

std::string comments_with_not_duplicate(const char* comments, int other) {
    std::string text = comments ? comments : "";
    for (uint16_t mark : not_duplicate_marks(comments, CARD_LIMIT_WIDE))
        if (mark == other) return text;
    if (!text.empty() && text.back() != '\n') text += '\n';
    char line[64];
    snprintf(line, sizeof line, "%s: %04d", NOT_DUPLICATE_HEAD, other);
    return text + line;
}

} // namespace kinfolio
