// Feeds arbitrary bytes to the GEDCOM reader as a whole file: character set
// detection and decoding, the line reader, the person index and the card plans
// with their record count, and every date the file holds read and written
// back. The same bytes read in chunks (of a size the input picks) through the
// stream reader's decoder, line splitter and line-fed parser must give the
// same records and report, and the chunked UTF-8 check the same answer. Any file, however broken, must give plans that are sound to write:
// names within their limit, links on both cards, counts within a byte.
// Seeds: fuzz/corpus/gedcom/.

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "cards/cards.h"
#include "gedcom/gedcom.h"
#include "form/form.h"

using namespace kinfolio;

// The session the target runs in, as the program would. Made on first use, so
// that it goes before the machine's own state when the process ends.
static Session& fuzz_session() {
    static Session session;
    return session;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    event_table_default(&fuzz_session().family.event_table);
    compute_event_layout(fuzz_session().family);
    return 0;
}

static void read_dates(const GedcomNode& node) {
    if (node.tag == "DATE") {
        GedcomDate read = gedcom_date_read(node.value);
        std::string unsaid;
        std::string written = gedcom_date_write(read.date, 5, &unsaid);
        // What a card holds is said again as the same date.
        if (unsaid.empty() && read.date != 0 && gedcom_date_read(written).date != read.date) abort();
    }
    for (const GedcomNode& child : node.children) read_dates(child);
}

static bool same_nodes(const GedcomNode& a, const GedcomNode& b) {
    if (a.xref != b.xref || a.tag != b.tag || a.value != b.value || a.line != b.line ||
        a.children.size() != b.children.size())
        return false;
    for (size_t i = 0; i < a.children.size(); i++)
        if (!same_nodes(a.children[i], b.children[i])) return false;
    return true;
}

// The bytes read a chunk of `step` bytes at a time, as the file reader reads them.
static void read_in_chunks(const std::string& bytes, size_t step, const GedcomFile& whole,
                           const std::string& whole_report) {
    std::string held;
    bool utf8 = true;
    for (size_t at = 0; utf8; at += step) {
        size_t n = at < bytes.size() ? std::min(step, bytes.size() - at) : 0;
        utf8 = utf8_check_chunk(bytes.data() + std::min(at, bytes.size()), n, n == 0, &held);
        if (n == 0) break;
    }
    held.clear();
    bool utf8_whole = utf8_check_chunk(bytes.data(), bytes.size(), true, &held);
    if (utf8 != utf8_whole) abort();
    GedcomReport decoding, parsing;
    GedcomDecoder decoder;
    decoder.begin(bytes, utf8_whole ? 1 : 0, &decoding);
    GedcomFile file;
    GedcomLineParser parser(&file, &parsing);
    GedcomLineSplitter splitter(&parser);
    for (size_t at = 0;; at += step) {
        size_t n = at < bytes.size() ? std::min(step, bytes.size() - at) : 0;
        std::string text;
        decoder.decode(bytes.data() + std::min(at, bytes.size()), n, n == 0, &text);
        splitter.feed(text.data(), text.size());
        if (n == 0) break;
    }
    splitter.finish();
    parser.finish(splitter.lines());
    GedcomReport report;
    report_merge(&report, &decoding);
    report_merge(&report, &parsing);
    if (report_text(&report) != whole_report || file.records.size() != whole.records.size() ||
        file.has_head != whole.has_head || file.has_trailer != whole.has_trailer || file.lines != whole.lines)
        abort();
    for (size_t i = 0; i < file.records.size(); i++)
        if (!same_nodes(file.records[i], whole.records[i])) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    GedcomReport report;
    GedcomCharset charset;
    std::string text = gedcom_decode(bytes, &charset, &report);
    GedcomFile file;
    gedcom_parse(text, &file, &report);
    read_in_chunks(bytes, size > 0 ? 1 + data[size - 1] % 61 : 1, file, report_text(&report));
    for (const GedcomNode& record : file.records) read_dates(record);
    PersonIndex index;
    person_index_build(&file, &index, &report);
    ImportPlan plan;
    gedcom_plan_build(fuzz_session().family, &file, &index, {}, &plan, &report);
    plan_number_cards(fuzz_session().family, &plan);
    int n = int(plan.cards.size());
    for (const CardPlan& card : plan.cards) {
        if (card.names.empty()) abort();
        int block = 0;
        for (const std::string& name : card.names) {
            if (name.empty() || name.size() > size_t(NAME_LIMIT) || name.find('\0') != std::string::npos)
                abort();
            block += int(name.size()) + 1;
        }
        if (block > 255 || card.spouses.size() > 255 || card.parents.size() > 255 ||
            card.children.size() > 255)
            abort();
        for (const PlanSpouse& s : card.spouses)
            if (s.other < 0 || s.other >= n) abort();
        for (const PlanKin& k : card.parents)
            if (k.other < 0 || k.other >= n || k.relation < 0 || k.relation > 3) abort();
        if (card.comments.find('\0') != std::string::npos) abort();
    }
    if (!index.persons.empty()) {
        AroundResult around =
            gedcom_around(fuzz_session().family, &index, &plan, index.persons[0]->xref, 0, CARD_LIMIT);
        if (!around.found || around.chosen.empty()) abort();
    }
    report_text(&report);
    return 0;
}
