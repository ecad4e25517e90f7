// The composed report in memory: its charts, their flag fields, the page
// formats a chart can be printed in, and the headers the charts own.
#include "reports/reports.h"
#include "form/form.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

// Indexed directly by what chart_type returns, so the order here must match the values of
// CHART_PEDIGREE and CHART_DESCENDANT. Both names fill ten characters, the shorter one with
// blanks.
const char CHART_TYPE_NAMES[2][11] = {"Pedigree  ", "Descendant"};

ComposedReport::~ComposedReport() {
    report_free(*this);
}

ComposedReport& composed_report(Session& session) {
    // The session holds the report as a part whose type only this layer
    // knows; the shared pointer keeps the deleter that frees it.
    if (!session.composed_report) session.composed_report = std::make_shared<ComposedReport>();
    return *static_cast<ComposedReport*>(session.composed_report.get());
}

static const char REPORT_ALLOCATION[] = "Setting up report data";

// Anything but the descendant value reads as a pedigree, so the result can always index
// CHART_TYPE_NAMES.
int chart_type(const ChartSetup* chart) {
    return (chart->flags & CHART_TYPE_BITS) == CHART_DESCENDANT ? CHART_DESCENDANT : CHART_PEDIGREE;
}

// A field value past the end of PAGE_FORMATS reads as format 0, which keeps the table lookup in
// chart_format_max within bounds.
int chart_format(const ChartSetup* chart) {
    int format = (chart->flags & CHART_FORMAT_BITS) >> CHART_FORMAT_SHIFT;
    return format < PAGE_FORMAT_COUNT ? format : 0;
}

// The shift binds before the ?:, so a nonzero field of whatever value gives 1.
int chart_lpi(const ChartSetup* chart) {
    return (chart->flags & CHART_LPI_BITS) >> CHART_LPI_SHIFT ? 1 : 0;
}

// The type goes in unshifted because its constants already stand at their place in flags; the
// format and lpi setters shift theirs. All three keep the other fields' bits.
void chart_set_type(ChartSetup* chart, int type) {
    assert(type == CHART_PEDIGREE || type == CHART_DESCENDANT);
    chart->flags = uint16_t((chart->flags & ~CHART_TYPE_BITS) | type);
}

void chart_set_format(ChartSetup* chart, int format) {
    assert(format >= 0 && format < PAGE_FORMAT_COUNT);
    chart->flags = uint16_t((chart->flags & ~CHART_FORMAT_BITS) | (format << CHART_FORMAT_SHIFT));
}

void chart_set_lpi(ChartSetup* chart, int lpi) {
    assert(lpi == 0 || lpi == 1);
    chart->flags = uint16_t((chart->flags & ~CHART_LPI_BITS) | (lpi << CHART_LPI_SHIFT));
}

// The limit depends on both type and format, so it has to be read again after either one changes.
int chart_format_max(const ChartSetup* chart) {
    const PageFormat& format = PAGE_FORMATS[chart_format(chart)];
    return chart_type(chart) == CHART_DESCENDANT ? format.descendant_max : format.pedigree_max;
}

const char* chart_type_name(const ChartSetup* chart) {
    return CHART_TYPE_NAMES[chart_type(chart)];
}

// The array is allocated once at full size and never grows; later calls leave the charts and the
// count alone. False means there was no memory.
bool report_ensure(Session& session) {
    ComposedReport& report = composed_report(session);
    if (report.charts != nullptr) return true;
    report.count = 0;
    report.charts = static_cast<ChartSetup*>(
        card_memory_alloc(session.family, REPORT_ALLOCATION, REPORT_CHART_LIMIT, sizeof(ChartSetup)));
    return report.charts != nullptr;
}

// The headers are freed before the memset wipes the only pointers to them. A cleared slot can be
// cleared again without effect.
void report_chart_clear(ChartSetup* chart) {
    if (chart->header != nullptr) card_memory_free(chart->header);
    if (chart->given_header != nullptr) card_memory_free(chart->given_header);
    std::memset(chart, 0, sizeof *chart);
}

void report_free(ComposedReport& report) {
    if (report.charts != nullptr) {
        // This goes through the whole array, not just the first count charts, so unused slots must
        // hold null header pointers.
        for (int i = 0; i < REPORT_CHART_LIMIT; i++) report_chart_clear(&report.charts[i]);
        card_memory_free(report.charts);
    }
    report.charts = nullptr;
    report.count = 0;
}

void report_free(Session& session) {
    report_free(composed_report(session));
}

void report_chart_remove(Session& session, int index) {
    ComposedReport& report = composed_report(session);
    assert(report.charts != nullptr);
    assert(index >= 0 && index < report.count);
    report_chart_clear(&report.charts[index]);
    // The copies are shallow and move header ownership down. With 4 charts and index 1, slots 2
    // and 3 move to 1 and 2, and slot 3 is then zeroed without freeing.
    for (int i = index; i + 1 < report.count; i++) report.charts[i] = report.charts[i + 1];
    report.count--;
    // The last slot's headers now belong to the chart that moved up.
    std::memset(&report.charts[report.count], 0, sizeof(ChartSetup));
}

// Puts a copy of text (at most REPORT_HEADER_MAX characters) into *slot.
static bool set_header_text(Session& session, char** slot, const char* text) {
    // The old text goes first, so text must not point into it, and a failed allocation leaves the
    // slot null.
    if (*slot != nullptr) card_memory_free(*slot);
    *slot = nullptr;
    size_t length = strnlen(text, REPORT_HEADER_MAX);
    char* copy = static_cast<char*>(card_memory_alloc(session.family, REPORT_ALLOCATION, length + 1, 1));
    if (copy == nullptr) return false;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    *slot = copy;
    return true;
}

bool chart_set_header(Session& session, ChartSetup* chart, const char* text) {
    return set_header_text(session, &chart->header, text);
}

// Null or empty text removes the header and counts as success, whereas chart_set_header needs a
// real string and stores even an empty one.
bool chart_set_given_header(Session& session, ChartSetup* chart, const char* text) {
    if (text == nullptr || text[0] == '\0') {
        if (chart->given_header != nullptr) card_memory_free(chart->given_header);
        chart->given_header = nullptr;
        return true;
    }
    return set_header_text(session, &chart->given_header, text);
}

} // namespace kinfolio
