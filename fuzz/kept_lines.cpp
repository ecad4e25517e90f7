// Feeds arbitrary bytes to the reader of a card's comments as the export
// reads them: the lines, the kept lines among them and their parts, the lines
// that go on after a wrap or a line break. Each kept line read is written
// again as comment text and read back: the same head, value and parts, also
// where a text holds what looks like a part ("; date of birth"). Seeds:
// fuzz/corpus/kept_lines/.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "gedcom/gedcom.h"

using namespace kinfolio;

// True when the writer gives a text back as it is: no carriage return (it
// becomes a blank) and no blank before a line break (a line keeps none at
// its end).
static bool written_as_is(const std::string& text) {
    return text.find('\r') == std::string::npos && text.find(" \n") == std::string::npos;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string comments(reinterpret_cast<const char*>(data), size);
    std::vector<CommentItem> items;
    comment_items(comments, &items);
    for (const CommentItem& item : items) {
        if (!item.kept) continue;
        if (!kept_head_known(item.line.head)) abort();
        bool parts = kept_head_takes_parts(item.line.head);
        if (!parts && !item.line.parts.empty()) abort();
        // Blanks at the end of a text before a part are the writer's to drop.
        bool plain = written_as_is(item.line.value);
        for (const auto& part : item.line.parts)
            plain = plain && written_as_is(part.second) && !part.second.empty() && part.second.back() != ' ';
        if (!plain) continue;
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
