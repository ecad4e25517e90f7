// The import report: one entry per kind of thing not kept (or kept only in
// part), with a count and the first line numbers where it happened.
#include "gedcom/gedcom.h"

namespace kinfolio {

// Counts one more item of `kind` at `line`.
void report_item(GedcomReport* report, const std::string& kind, int line, bool not_kept) {
    auto found = report->index.find(kind + (not_kept ? "\x01" : "\x02"));
    if (found != report->index.end()) {
        GedcomReportEntry& entry = report->entries[found->second];
        entry.count++;
        if (line > 0 && entry.lines.size() < size_t(REPORT_LINES_SHOWN)) entry.lines.push_back(line);
        return;
    }
    report->index[kind + (not_kept ? "\x01" : "\x02")] = report->entries.size();
    GedcomReportEntry entry;
    entry.kind = kind;
    entry.not_kept = not_kept;
    entry.count = 1;
    if (line > 0) entry.lines.push_back(line);
    report->entries.push_back(entry);
}

// Adds the entries of another report, as if their items had been counted here.
void report_merge(GedcomReport* report, const GedcomReport* from) {
    for (const GedcomReportEntry& entry : from->entries) {
        std::string key = entry.kind + (entry.not_kept ? "\x01" : "\x02");
        auto found = report->index.find(key);
        if (found == report->index.end()) {
            report->index[key] = report->entries.size();
            report->entries.push_back(entry);
            continue;
        }
        GedcomReportEntry& into = report->entries[found->second];
        into.count += entry.count;
        for (int line : entry.lines)
            if (into.lines.size() < size_t(REPORT_LINES_SHOWN)) into.lines.push_back(line);
    }
    for (const std::string& note : from->notes) report->notes.push_back(note);
}

// The items not kept, over every entry.
int report_not_kept(const GedcomReport* report) {
    int n = 0;
    for (const GedcomReportEntry& entry : report->entries)
        if (entry.not_kept) n += entry.count;
    return n;
}

// The report as lines of text.
std::string report_text(const GedcomReport* report) {
    std::string out;
    for (const std::string& note : report->notes) out += note + "\n";
    for (const GedcomReportEntry& entry : report->entries) {
        out += entry.kind + ": " + std::to_string(entry.count);
        if (entry.not_kept) out += " not kept";
        if (!entry.lines.empty()) {
            out += entry.lines.size() == 1 && entry.count == 1 ? " (line " : " (lines ";
            for (size_t i = 0; i < entry.lines.size(); i++) {
                if (i > 0) out += ", ";
                out += std::to_string(entry.lines[i]);
            }
            if (entry.count > int(entry.lines.size())) out += " ...";
            out += ")";
        }
        out += "\n";
    }
    if (!report->closing.empty()) out += report->closing + "\n";
    return out;
}

} // namespace kinfolio
