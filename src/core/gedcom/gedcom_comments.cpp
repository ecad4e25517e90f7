// The kept lines: what a card has no field for (a source, the full text of a
// cut place, a title, an id, an event beyond the file's event table ...)
// written into the card's comments in a form a person reads and the export
// turns back into GEDCOM. A kept line is
//
//   HEAD ": " VALUE { "; " KEY " " TEXT }
//
// HEAD names what the line keeps ("Source (Birth)", "Birth place as given",
// "Id" ...), KEY is one of the part words below. A line longer than the
// comment editor's line goes on in lines that begin with two blanks; the text
// from their third character on follows the line above as it stands. Every
// other line of the comments is free text.
#include "gedcom/gedcom.h"
#include "kinship/kinship.h"

#include <cstring>

namespace kinfolio {

constexpr size_t KEPT_LINE_WIDTH = 75; // the comment editor's line on the card form

// The words that begin a part ("; page 12").
static constexpr char PART_KEYS[][10] = {"author", "published", "page",  "text",  "note", "quality", "phrase",
                                         "type",   "date",      "place", "where", "with", "title",   "form"};

// The heads a kept line may have: whole words, or a beginning and an end
// around a name ("Source (Birth)", "Relation to Ann Bell", "Birth date as given").
// The mark of two cards that are not one person (NOT_DUPLICATE_HEAD) is a
// whole head too.
static constexpr char WHOLE_HEADS[][14] = {"Name as given", "Title", "Id", "Event", "Source", "Media"};
struct HeadShape {
    char begins[13];
    char ends[16];
};
static constexpr HeadShape HEAD_SHAPES[] = {
    {"Source (", ")"},       {"Relation to ", ""}, {"", " date as given"},
    {"", " place as given"}, {"", " coordinates"},
};

static bool ends_with(const std::string& text, const char* end) {
    size_t n = strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

bool kept_head_known(const std::string& head) {
    if (head == NOT_DUPLICATE_HEAD) return true;
    for (const char* h : WHOLE_HEADS)
        if (head == h) return true;
    for (const HeadShape& s : HEAD_SHAPES) {
        size_t b = strlen(s.begins), e = strlen(s.ends);
        if (head.size() > b + e && head.compare(0, b, s.begins) == 0 && ends_with(head, s.ends) &&
            head.find(':') == std::string::npos)
            return true;
    }
    return false;
}

std::string kept_part(const KeptLine& line, const char* key) {
    for (const auto& part : line.parts)
        if (part.first == key) return part.second;
    return "";
}

void kept_add(KeptLine* line, const char* key, const std::string& text) {
    if (!text.empty()) line->parts.push_back({key, text});
}

// A value on one line: its line breaks become blanks.
static std::string one_line(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string kept_line_text(const KeptLine& line) {
    std::string text = line.head + ": " + one_line(line.value);
    for (const auto& part : line.parts) text += "; " + part.first + " " + one_line(part.second);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Wrapped before a run of blanks (the blanks go on to the next line), or
    // cut where a word is longer than a line.
    std::string out;
    size_t width = KEPT_LINE_WIDTH;
    while (text.size() > width) {
        size_t cut = width;
        while (cut > 2 && !(text[cut] == ' ' && text[cut - 1] != ' ')) cut--;
        if (cut <= 2) cut = width;
        out += text.substr(0, cut) + "\n";
        text = "  " + text.substr(cut);
    }
    return out + text;
}

// One logical line as a kept line; false when it is free text.
static bool parse_kept(const std::string& text, KeptLine* line) {
    // "HEAD: VALUE", or "HEAD:" alone for an empty value (a line keeps no blank at its end).
    size_t colon = text.find(": ");
    if (colon == std::string::npos && !text.empty() && text.back() == ':') colon = text.size() - 1;
    if (colon == std::string::npos || colon == 0) return false;
    line->head = text.substr(0, colon);
    if (!kept_head_known(line->head)) return false;
    line->parts.clear();
    std::string rest = colon + 2 <= text.size() ? text.substr(colon + 2) : "";
    // The value runs to the first "; KEY ", each part to the next.
    std::string* into = &line->value;
    line->value.clear();
    size_t at = 0;
    while (at <= rest.size()) {
        size_t next = std::string::npos;
        const char* key = nullptr;
        for (size_t p = rest.find("; ", at); p != std::string::npos; p = rest.find("; ", p + 1)) {
            for (const char* k : PART_KEYS) {
                size_t n = strlen(k);
                if (rest.compare(p + 2, n, k) == 0 && p + 2 + n < rest.size() && rest[p + 2 + n] == ' ') {
                    key = k;
                    break;
                }
            }
            if (key != nullptr) {
                next = p;
                break;
            }
        }
        *into = rest.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (next == std::string::npos) break;
        line->parts.push_back({key, ""});
        into = &line->parts.back().second;
        at = next + 2 + strlen(key) + 1;
    }
    return true;
}

void comment_items(const std::string& comments, std::vector<CommentItem>* items) {
    items->clear();
    std::vector<std::string> lines;
    for (size_t start = 0; start <= comments.size() && !comments.empty();) {
        size_t end = comments.find('\n', start);
        if (end == std::string::npos) end = comments.size();
        lines.push_back(comments.substr(start, end - start));
        start = end + 1;
    }
    auto goes_on = [&](size_t i) {
        return i < lines.size() && lines[i].size() > 2 && lines[i].compare(0, 2, "  ") == 0;
    };
    for (size_t i = 0; i < lines.size();) {
        // A line and the lines that go on from it, as one kept line when
        // together they are one; else the line alone, and each after it.
        CommentItem item;
        item.text = lines[i];
        item.joined = lines[i];
        size_t next = i + 1;
        while (goes_on(next)) {
            item.text += "\n" + lines[next];
            item.joined += lines[next].substr(2);
            next++;
        }
        item.kept = parse_kept(item.joined, &item.line);
        if (!item.kept && next > i + 1) {
            item.text = item.joined = lines[i];
            item.kept = parse_kept(item.joined, &item.line);
            next = i + 1;
        }
        items->push_back(item);
        i = next;
    }
}

std::string kept_person_name(const std::string& stored) {
    size_t comma = stored.find(',');
    std::string surname = comma == std::string::npos ? stored : stored.substr(0, comma);
    std::string given = comma == std::string::npos ? "" : stored.substr(comma + 1);
    while (!given.empty() && given.back() == ' ') given.pop_back();
    return given.empty() ? surname : given + " " + surname;
}

} // namespace kinfolio
