// The composed report in memory: its charts, their flag fields, the page
// formats a chart can be printed in, and the headers the charts own.
#include "reports/reports.h"
#include "form/form.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

const char CHART_TYPE_NAMES[2][11] = {"Pedigree  ", "Descendant"};

ChartSetup* report_charts = nullptr;
int report_chart_count = 0;

static const char REPORT_ALLOCATION[] = "Setting up report data";

int chart_type(const ChartSetup* chart) {
    return (chart->flags & CHART_TYPE_BITS) == CHART_DESCENDANT ? CHART_DESCENDANT : CHART_PEDIGREE;
}

int chart_format(const ChartSetup* chart) {
    int format = (chart->flags & CHART_FORMAT_BITS) >> CHART_FORMAT_SHIFT;
    return format < PAGE_FORMAT_COUNT ? format : 0;
}

int chart_lpi(const ChartSetup* chart) {
    return (chart->flags & CHART_LPI_BITS) >> CHART_LPI_SHIFT ? 1 : 0;
}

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

int chart_format_max(const ChartSetup* chart) {
    const PageFormat& format = PAGE_FORMATS[chart_format(chart)];
    return chart_type(chart) == CHART_DESCENDANT ? format.descendant_max : format.pedigree_max;
}

const char* chart_type_name(const ChartSetup* chart) {
    return CHART_TYPE_NAMES[chart_type(chart)];
}

bool report_ensure(Session& session) {
    if (report_charts != nullptr) return true;
    report_chart_count = 0;
    report_charts = static_cast<ChartSetup*>(
        card_memory_alloc(session.family, REPORT_ALLOCATION, REPORT_CHART_LIMIT, sizeof(ChartSetup)));
    return report_charts != nullptr;
}

void report_chart_clear(ChartSetup* chart) {
    if (chart->header != nullptr) card_memory_free(chart->header);
    if (chart->given_header != nullptr) card_memory_free(chart->given_header);
    std::memset(chart, 0, sizeof *chart);
}

void report_free() {
    if (report_charts != nullptr) {
        for (int i = 0; i < REPORT_CHART_LIMIT; i++) report_chart_clear(&report_charts[i]);
        card_memory_free(report_charts);
    }
    report_charts = nullptr;
    report_chart_count = 0;
}

void report_chart_remove(int index) {
    assert(report_charts != nullptr);
    assert(index >= 0 && index < report_chart_count);
    report_chart_clear(&report_charts[index]);
    for (int i = index; i + 1 < report_chart_count; i++) report_charts[i] = report_charts[i + 1];
    report_chart_count--;
    // The last slot's headers now belong to the chart that moved up.
    std::memset(&report_charts[report_chart_count], 0, sizeof(ChartSetup));
}

// Puts a copy of text (at most REPORT_HEADER_MAX characters) into *slot.
static bool set_header_text(Session& session, char** slot, const char* text) {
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

bool chart_set_given_header(Session& session, ChartSetup* chart, const char* text) {
    if (text == nullptr || text[0] == '\0') {
        if (chart->given_header != nullptr) card_memory_free(chart->given_header);
        chart->given_header = nullptr;
        return true;
    }
    return set_header_text(session, &chart->given_header, text);
}

} // namespace kinfolio
