// The tolerant line reader: GEDCOM lines (level, optional @xref@, tag,
// optional value) into a tree of records, whatever the line ends, the white
// space or the length of the lines, with CONC and CONT joined into the value
// they continue. Faults of structure are reported with their line number and
// read past: a line without a level is skipped, a level that jumps is taken as
// one deeper than the line before. The text comes in chunks of any size and
// each line joins the tree as it is cut, so that the reader holds the records
// and at most one line of the text.
#include "gedcom/gedcom.h"

#include <cstdint>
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

void GedcomPersonCount::record(const std::string& xref, const std::string& tag) {
    if (trailer_) return;
    if (tag == "TRLR") {
        trailer_ = true;
        return;
    }
    if (tag != "INDI" || xref.empty()) return;
    count_++;
    if (limit_ > 0 && int(ids_.size()) <= limit_) ids_.insert(xref);
}

bool gedcom_record_line(const char* p, const char* end, std::string* xref, std::string* tag) {
    const char* q = p;
    while (q < end && is_blank(*q)) q++;
    // The quick test, for most lines are deeper: "0 " or "00 ".
    if (q + 1 >= end || q[0] != '0') return false;
    if (!is_blank(q[1]) && !(q[1] == '0' && q + 2 < end && is_blank(q[2]))) return false;
    LineParts parts;
    if (!split_line(p, end, &parts) || parts.level != 0) return false;
    *xref = std::move(parts.xref);
    *tag = std::move(parts.tag);
    return true;
}

bool GedcomLineSplitter::feed(const char* p, size_t n) {
    const char* stop = p + n;
    if (skip_lf_ && p < stop) {
        if (*p == '\n') p++;
        skip_lf_ = false;
    }
    while (p < stop) {
        const char* end = p;
        while (end < stop && *end != '\r' && *end != '\n') end++;
        if (end == stop) { // the line goes on in the next chunk
            carry_.append(p, size_t(stop - p));
            return true;
        }
        line_++;
        bool go_on;
        if (carry_.empty()) {
            go_on = sink_->line(p, end, line_);
        } else {
            carry_.append(p, size_t(end - p));
            go_on = sink_->line(carry_.data(), carry_.data() + carry_.size(), line_);
            carry_.clear();
        }
        if (!go_on) return false;
        p = end + 1;
        if (*end == '\r') {
            if (p == stop)
                skip_lf_ = true;
            else if (*p == '\n')
                p++;
        }
    }
    return true;
}

bool GedcomLineSplitter::finish() {
    if (carry_.empty()) return true;
    line_++;
    bool go_on = sink_->line(carry_.data(), carry_.data() + carry_.size(), line_);
    carry_.clear();
    carry_.shrink_to_fit();
    return go_on;
}

// What a node takes, as the kept limit counts it.
static size_t node_bytes(const GedcomNode& node) {
    return sizeof(GedcomNode) + node.xref.size() + node.tag.size() + node.value.size();
}

// Trims the values of a finished node and its children and gives back the
// room their strings and lists grew into.
static void compact_node(GedcomNode* node) {
    trim_value(&node->value);
    node->value.shrink_to_fit();
    node->children.shrink_to_fit();
    for (GedcomNode& child : node->children) compact_node(&child);
}

GedcomLineParser::GedcomLineParser(GedcomFile* file, GedcomReport* report, int person_limit, size_t kept_limit)
    : file_(file), report_(report), kept_limit_(kept_limit), persons_(person_limit) {
    file->records.clear();
    file->has_head = false;
    file->has_trailer = false;
    file->lines = 0;
    file->bad_lines = 0;
    file->persons = 0;
    file->persons_over = false;
}

void GedcomLineParser::close_record() {
    if (!file_->persons_over && !file_->records.empty()) compact_node(&file_->records.back());
}

bool GedcomLineParser::line(const char* first, const char* end, int line) {
    const char* q = first;
    while (q < end && is_blank(*q)) q++;
    if (q == end) return true; // a blank line
    LineParts parts;
    if (!split_line(first, end, &parts)) {
        file_->bad_lines++;
        report_item(report_, "a line that is not GEDCOM (skipped)", line, true);
        return true;
    }
    if (file_->has_trailer) {
        if (!after_trailer_noted_) report_item(report_, "lines after TRLR (skipped)", line, true);
        after_trailer_noted_ = true;
        return true;
    }
    if (parts.tag == "CONC" || parts.tag == "CONT") {
        if (open_.empty() || parts.level == 0) {
            if (!file_->persons_over)
                report_item(report_, "a " + parts.tag + " line with nothing to continue (skipped)", line, true);
            return true;
        }
        int owner = parts.level - 1;
        if (owner >= int(open_.size())) owner = int(open_.size()) - 1;
        GedcomNode* node = open_[size_t(owner)];
        if (parts.tag == "CONT") node->value.push_back('\n');
        unescape_at_signs(&parts.value);
        node->value += parts.value;
        kept_ += parts.value.size() + 1;
    } else {
        int level = parts.level;
        if (level > LEVEL_LIMIT) level = LEVEL_LIMIT;
        if (level == 0) {
            close_record();
            if (records_seen_++ == 0 && parts.tag == "HEAD") file_->has_head = true;
            if (parts.tag == "TRLR") file_->has_trailer = true;
            persons_.record(parts.xref, parts.tag);
            file_->persons = persons_.count();
            if (!file_->persons_over && persons_.over()) {
                // More persons than can be taken: what was kept goes, and the
                // rest of the file is only counted.
                file_->persons_over = true;
                open_.clear();
                std::vector<GedcomNode>().swap(file_->records);
                kept_ = 0;
            }
        }
        if (file_->persons_over) {
            open_.clear();
            return true;
        }
        if (level > int(open_.size())) {
            if (open_.empty()) {
                report_item(report_, "a line before the first record (skipped)", line, true);
                return true;
            }
            report_item(report_, "a level that jumps (read as one level deeper)", line, false);
            level = int(open_.size());
        }
        open_.resize(size_t(level));
        GedcomNode node;
        node.xref = std::move(parts.xref);
        node.tag = std::move(parts.tag);
        node.value = std::move(parts.value);
        node.line = line;
        bool pointer = node.value.size() > 2 && node.value.front() == '@' && node.value.back() == '@' &&
                       node.value.find(' ') == std::string::npos;
        if (!pointer) unescape_at_signs(&node.value);
        kept_ += node_bytes(node);
        GedcomNode* placed;
        if (level == 0) {
            file_->records.push_back(std::move(node));
            placed = &file_->records.back();
        } else {
            open_.back()->children.push_back(std::move(node));
            placed = &open_.back()->children.back();
        }
        open_.push_back(placed);
    }
    if (kept_ > kept_limit_) {
        refusal_ = "the records up to line " + std::to_string(line) + " take more than " +
                   std::to_string(kept_limit_ >> 20) + " MB (the file is too large to read)";
        return false;
    }
    return true;
}

void GedcomLineParser::finish(int lines) {
    close_record();
    open_.clear();
    file_->lines = lines;
    if (!file_->has_trailer) report_item(report_, "no TRLR at the end of the file", lines, false);
}

void gedcom_parse(const std::string& text, GedcomFile* file, GedcomReport* report) {
    GedcomLineParser parser(file, report, 0, SIZE_MAX);
    GedcomLineSplitter splitter(&parser);
    splitter.feed(text.data(), text.size());
    splitter.finish();
    parser.finish(splitter.lines());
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
