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
// from their third character on follows the line above as it stands. A line
// that begins with two blanks and a bar ("  | ") goes on after a line break of
// the text: its text from the fifth character on is the next line of it. A
// note line ("Note (Birth): ...") has no parts: its value is all its text.
// Every other line of the comments is free text.
#include "gedcom/gedcom.h"
#include "kinship/kinship.h"

#include <cstring>

namespace kinfolio {

constexpr size_t KEPT_LINE_WIDTH = 75; // the comment editor's line on the card form

// The words that begin a part ("; page 12").
// "surname prefix" before "surname": a key is the first of them its words begin with.
// "repository address" before "repository" for the same reason.
static constexpr char PART_KEYS[][20] = {
    "author", "published", "source text", "source note", "repository address", "repository", "call number",
    "page",   "text",      "note",        "quality",     "phrase",
    "type",   "date",      "place",          "where",    "with",         "title",   "form",
    "prefix", "suffix",    "surname prefix", "nickname", "married name", "given",   "surname"};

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
    {"", " place as given"}, {"", " coordinates"}, {"Note (", ")"}, // NOTE_HEAD_BEGINS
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
            head.find_first_of(":\n") == std::string::npos) // a head is on the line it begins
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

// A value as it goes into a line: a carriage return becomes a blank (a line
// break stays, written as a line of its own), and a line keeps no blanks at
// its end: none before a line break, and none at the end of the last text.
static std::string line_text(const std::string& text, bool last) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            while (!out.empty() && out.back() == ' ') out.pop_back();
        out.push_back(c == '\r' ? ' ' : c);
    }
    if (last)
        while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Wraps one line of a kept line's text (the first, or one after a line break,
// which begins with "  | ") to the editor's width before a run of blanks, or
// where a word is longer than a line; `keep` is the beginning no cut may split.
static void wrap_onto(std::string text, size_t keep, std::string* out) {
    size_t width = KEPT_LINE_WIDTH;
    while (text.size() > width) {
        size_t cut = width;
        while (cut > keep && !(text[cut] == ' ' && text[cut - 1] != ' ')) cut--;
        if (cut <= keep) {
            cut = width;
            // A continuation never begins as a line after a line break does ("| ").
            if (text[cut] == '|' && (cut + 1 == text.size() || text[cut + 1] == ' ')) cut--;
        }
        *out += text.substr(0, cut) + "\n";
        text = "  " + text.substr(cut);
        keep = 2;
    }
    *out += text;
}

// The part word at `at` of a text ("page" in "page 12"), followed by a blank
// or a line break; nullptr when none begins there.
static const char* key_at(const std::string& text, size_t at) {
    for (const char* k : PART_KEYS) {
        size_t n = strlen(k);
        if (at + n < text.size() && text.compare(at, n, k) == 0 &&
            (text[at + n] == ' ' || text[at + n] == '\n'))
            return k;
    }
    return nullptr;
}

// For the ";" at `at`: how many blanks follow it before a part word, or 0 when
// no part word follows them (or no blank does).
static size_t blanks_before_part_word(const std::string& text, size_t at) {
    size_t j = at + 1;
    while (j < text.size() && text[j] == ' ') j++;
    return key_at(text, j) != nullptr ? j - at - 1 : 0;
}

// A text of a line with parts as it is written: a ";" and blanks before a
// part word ("...; date of birth") get one blank more, so that they are not
// read as the beginning of a part; reading takes that blank away again.
static std::string escaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        out.push_back(text[i]);
        if (text[i] == ';' && blanks_before_part_word(text, i) >= 1) out.push_back(' ');
    }
    return out;
}

static std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        out.push_back(text[i]);
        if (text[i] == ';' && blanks_before_part_word(text, i) >= 2) i++; // the blank the writing added
    }
    return out;
}

bool kept_head_takes_parts(const std::string& head) {
    return head.compare(0, strlen(NOTE_HEAD_BEGINS), NOTE_HEAD_BEGINS) != 0;
}

std::string kept_line_text(const KeptLine& line) {
    bool parts = kept_head_takes_parts(line.head);
    std::string value = line_text(line.value, line.parts.empty());
    std::string text = line.head + ": " + (parts ? escaped(value) : value);
    for (size_t i = 0; i < line.parts.size(); i++)
        text += "; " + line.parts[i].first + " " +
                escaped(line_text(line.parts[i].second, i + 1 == line.parts.size()));
    // Each line of the text without its blanks at the end; the lines after a
    // line break begin with "  | " ("  |" alone for an empty one).
    std::string out;
    size_t start = 0;
    for (bool first = true;; first = false) {
        size_t end = text.find('\n', start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!piece.empty() && piece.back() == ' ') piece.pop_back();
        if (first)
            wrap_onto(piece, 2, &out);
        else
            out += "\n", wrap_onto(piece.empty() ? "  |" : "  | " + piece, 4, &out);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// One logical line as a kept line; false when it is free text.
static bool parse_kept(const std::string& text, KeptLine* line) {
    // "HEAD: VALUE", or "HEAD:" alone for an empty value (a line keeps no
    // blank at its end), or before a line break.
    size_t colon = text.find(':');
    while (colon != std::string::npos && colon + 1 < text.size() && text[colon + 1] != ' ' &&
           text[colon + 1] != '\n')
        colon = text.find(':', colon + 1);
    if (colon == std::string::npos || colon == 0) return false;
    line->head = text.substr(0, colon);
    if (!kept_head_known(line->head)) return false;
    line->parts.clear();
    size_t from = colon + 1 < text.size() && text[colon + 1] == ' ' ? colon + 2 : colon + 1;
    std::string rest = text.substr(from);
    if (!kept_head_takes_parts(line->head)) {
        line->value = rest;
        return true;
    }
    // The value runs to the first "; KEY ", each part to the next.
    std::string* into = &line->value;
    line->value.clear();
    size_t at = 0;
    while (at <= rest.size()) {
        size_t next = std::string::npos;
        const char* key = nullptr;
        for (size_t p = rest.find("; ", at); p != std::string::npos; p = rest.find("; ", p + 1)) {
            // The key word ends in a blank, or in a line break that begins its text.
            key = key_at(rest, p + 2);
            if (key != nullptr) {
                next = p;
                break;
            }
        }
        *into = unescaped(rest.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        line->parts.push_back({key, ""});
        into = &line->parts.back().second;
        at = next + 2 + strlen(key);
        if (rest[at] == ' ') at++;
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
            const std::string& more = lines[next];
            item.text += "\n" + more;
            if (more[2] == '|' && (more.size() == 3 || more[3] == ' ')) // after a line break
                item.joined += "\n" + (more.size() > 3 ? more.substr(4) : std::string());
            else
                item.joined += more.substr(2);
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
