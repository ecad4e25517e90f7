// The tolerant line reader: GEDCOM lines (level, optional @xref@, tag,
// optional value) into a tree of records, whatever the line ends, the white
// space or the length of the lines, with CONC and CONT joined into the value
// they continue. Faults of structure are reported with their line number and
// read past: a line without a level is skipped, a level that jumps is taken as
// one deeper than the line before.
#include "gedcom/gedcom.h"

#include <cstring>

namespace kinfolio {

constexpr int LEVEL_LIMIT = 99; // levels have at most two digits

static bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Drops trailing blanks from every line of a value.
static void trim_value(std::string* value) {
    std::string out;
    out.reserve(value->size());
    size_t start = 0;
    while (start <= value->size()) {
        size_t end = value->find('\n', start);
        if (end == std::string::npos) end = value->size();
        size_t last = end;
        while (last > start && is_blank((*value)[last - 1])) last--;
        out.append(*value, start, last - start);
        if (end < value->size()) out.push_back('\n');
        start = end + 1;
    }
    *value = out;
}

// "@@" in a text stands for one "@"; a pointer ("@I1@") is left as it is.
static void unescape_at_signs(std::string* value) {
    if (value->find("@@") == std::string::npos) return;
    std::string out;
    for (size_t i = 0; i < value->size(); i++) {
        out.push_back((*value)[i]);
        if ((*value)[i] == '@' && i + 1 < value->size() && (*value)[i + 1] == '@') i++;
    }
    *value = out;
}

static void finish_node(GedcomNode* node) {
    trim_value(&node->value);
    for (GedcomNode& child : node->children) finish_node(&child);
}

// One line cut into its parts. False when it has no level or no tag.
struct LineParts {
    int level;
    std::string xref, tag, value;
};
static bool split_line(const char* p, const char* end, LineParts* parts) {
    while (p < end && is_blank(*p)) p++;
    if (p >= end || *p < '0' || *p > '9') return false;
    int level = 0;
    int digits = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        if (++digits > 2) return false;
        level = level * 10 + (*p++ - '0');
    }
    if (p >= end || !is_blank(*p)) return false;
    while (p < end && is_blank(*p)) p++;
    parts->level = level;
    parts->xref.clear();
    if (p < end && *p == '@') {
        const char* q = p + 1;
        while (q < end && *q != '@' && !is_blank(*q)) q++;
        if (q < end && *q == '@' && q > p + 1) {
            parts->xref.assign(p, size_t(q + 1 - p));
            p = q + 1;
            while (p < end && is_blank(*p)) p++;
        }
    }
    const char* tag = p;
    while (p < end && !is_blank(*p)) p++;
    if (p == tag) return false;
    parts->tag.assign(tag, size_t(p - tag));
    for (char& c : parts->tag) c = char(toupper(uint8_t(c)));
    if (p < end) p++; // the one delimiter before the value
    parts->value.assign(p, size_t(end - p));
    return true;
}

void gedcom_parse(const std::string& text, GedcomFile* file, GedcomReport* report) {
    file->records.clear();
    file->has_head = false;
    file->has_trailer = false;
    file->lines = 0;
    file->bad_lines = 0;
    std::vector<GedcomNode*> open; // open[k] is the last node of level k
    const char* p = text.data();
    const char* stop = p + text.size();
    int line = 0;
    bool after_trailer_noted = false;
    LineParts parts;
    while (p < stop) {
        const char* end = p;
        while (end < stop && *end != '\r' && *end != '\n') end++;
        const char* next = end;
        if (next < stop && *next == '\r') next++;
        if (next < stop && *next == '\n' && (next == end || next[-1] == '\r')) next++;
        if (next == end) next = stop; // the last line, without a line end
        line++;
        const char* first = p;
        p = next;
        const char* q = first;
        while (q < end && is_blank(*q)) q++;
        if (q == end) continue; // a blank line
        if (!split_line(first, end, &parts)) {
            file->bad_lines++;
            report_item(report, "a line that is not GEDCOM (skipped)", line, true);
            continue;
        }
        if (file->has_trailer) {
            if (!after_trailer_noted) report_item(report, "lines after TRLR (skipped)", line, true);
            after_trailer_noted = true;
            continue;
        }
        if (parts.tag == "CONC" || parts.tag == "CONT") {
            if (open.empty() || parts.level == 0) {
                report_item(report, "a " + parts.tag + " line with nothing to continue (skipped)", line,
                            true);
                continue;
            }
            int owner = parts.level - 1;
            if (owner >= int(open.size())) owner = int(open.size()) - 1;
            GedcomNode* node = open[size_t(owner)];
            if (parts.tag == "CONT") node->value.push_back('\n');
            unescape_at_signs(&parts.value);
            node->value += parts.value;
            continue;
        }
        int level = parts.level;
        if (level > LEVEL_LIMIT) level = LEVEL_LIMIT;
        if (level > int(open.size())) {
            if (open.empty()) {
                report_item(report, "a line before the first record (skipped)", line, true);
                continue;
            }
            report_item(report, "a level that jumps (read as one level deeper)", line, false);
            level = int(open.size());
        }
        open.resize(size_t(level));
        GedcomNode node;
        node.xref = parts.xref;
        node.tag = parts.tag;
        node.value = parts.value;
        node.line = line;
        bool pointer = node.value.size() > 2 && node.value.front() == '@' && node.value.back() == '@' &&
                       node.value.find(' ') == std::string::npos;
        if (!pointer) unescape_at_signs(&node.value);
        GedcomNode* placed;
        if (level == 0) {
            if (file->records.empty() && node.tag == "HEAD") file->has_head = true;
            if (node.tag == "TRLR") file->has_trailer = true;
            file->records.push_back(std::move(node));
            placed = &file->records.back();
        } else {
            open.back()->children.push_back(std::move(node));
            placed = &open.back()->children.back();
        }
        open.push_back(placed);
    }
    file->lines = line;
    for (GedcomNode& record : file->records) finish_node(&record);
    if (!file->has_trailer) report_item(report, "no TRLR at the end of the file", line, false);
}

const GedcomNode* gedcom_child(const GedcomNode* node, const char* tag) {
    for (const GedcomNode& child : node->children)
        if (child.tag == tag) return &child;
    return nullptr;
}

std::string gedcom_version(const GedcomFile* file) {
    if (file->records.empty() || file->records[0].tag != "HEAD") return "";
    const GedcomNode* gedc = gedcom_child(&file->records[0], "GEDC");
    const GedcomNode* vers = gedc != nullptr ? gedcom_child(gedc, "VERS") : nullptr;
    return vers != nullptr ? vers->value : "";
}

} // namespace kinfolio
