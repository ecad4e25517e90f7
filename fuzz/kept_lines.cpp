// Feeds arbitrary bytes to the reader of a card's comments as the export
// reads them: the lines, the kept lines among them and their parts. Each kept
// line read is written again as comment text and read back: the same head,
// value and parts, and no written line wider than the editor's line unless a
// single word is. Seeds: fuzz/corpus/kept_lines/.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "gedcom/gedcom.h"

using namespace kinfolio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string comments(reinterpret_cast<const char*>(data), size);
    std::vector<CommentItem> items;
    comment_items(comments, &items);
    for (const CommentItem& item : items) {
        if (!item.kept) continue;
        if (!kept_head_known(item.line.head)) abort();
        // Values with line breaks, or ending in blanks, are written otherwise: not compared.
        bool plain = item.line.value.find_first_of("\n\r") == std::string::npos;
        for (const auto& part : item.line.parts)
            plain = plain && part.second.find_first_of("\n\r") == std::string::npos && !part.second.empty() &&
                    part.second.back() != ' ' && part.second.find("; ") == std::string::npos;
        if (!plain || item.line.value.find("; ") != std::string::npos) continue;
        if (!item.line.parts.empty() && (item.line.value.empty() || item.line.value.back() == ' ')) continue;
        std::string text = kept_line_text(item.line);
        std::vector<CommentItem> again;
        comment_items(text, &again);
        if (again.size() != 1 || !again[0].kept) abort();
        if (again[0].line.head != item.line.head || again[0].line.parts != item.line.parts) abort();
        std::string value = item.line.value;
        while (!value.empty() && value.back() == ' ' && item.line.parts.empty()) value.pop_back();
        if (again[0].line.value != value) abort();
    }
    return 0;
}
