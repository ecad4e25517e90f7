// Printing the chart on screen: the chart of the person it is drawn for, with
// the generations the screen shows, as one print job laid out exactly as a
// report prints its first chart. Nothing continues on further charts: a
// person at the chart's edge whose line goes on is marked as on the screen
// (the arrow after an ancestor, who keeps the dates; "(1 child)" after a
// descendant) instead of naming a continuation chart.
#include <cstdio>
#include <cstring>

#include "charts/charts.h"
#include "print/print.h"
#include "screen/screen.h"

namespace kinfolio {

constexpr ScreenRect PRINT_CHART_WINDOW = {18, 5, 76, 22};
constexpr int PRINT_ANCESTOR_GENERATIONS = 3;   // as the ancestor screen
constexpr int PRINT_DESCENDANT_GENERATIONS = 4; // as the descendant screen
constexpr int PRINT_COLUMN_STEP = 31;           // a pedigree generation's columns
constexpr int DESCENDANT_TEXT_WIDTH = 57;       // a descendant line beyond its indents
constexpr int CHARACTER_SIZES = 3;              // 10, 12 and 17 characters per inch

// The smallest character size (index 0..2) at which print_width fits the
// printable width; the smallest type when none does (the fit test then asks).
static int character_size_for_width(Session& session) {
    for (int index = 0; index < CHARACTER_SIZES; index++)
        if (session.configuration.printer.printable_width * PAGE_FORMATS[index].cpi >=
            10 * print_channel.print_width)
            return index;
    return CHARACTER_SIZES - 1;
}

void print_chart_job(Session& session, const CardSummary* subject, int kind) {
    const bool ancestors = kind == CHART_PARENTS;
    const int generations = ancestors ? PRINT_ANCESTOR_GENERATIONS : PRINT_DESCENDANT_GENERATIONS;
    CardSummary person = *subject;

    print_channel.print_width = static_cast<uint8_t>(ancestors ? 1 + PRINT_COLUMN_STEP * generations
                                                               : 3 * generations + DESCENDANT_TEXT_WIDTH);
    print_channel.page_header = nullptr;
    print_channel.page_number_column = 0;
    open_window(PRINT_CHART_WINDOW);
    set_window_title(ancestors ? "Print Ancestor Chart" : "Print Descendant Chart", colours.top_line_attr);
    PrintTarget target = open_print_target(session);
    if (!is_print_target(target)) {
        close_window();
        return;
    }
    const int size = character_size_for_width(session);
    set_print_spacing(session, target, size, session.configuration.printer.lpi_index);
    show_top_line("ESC-Cancel Output", colours.top_line_attr);
    clear_window();

    // A report of this one chart: no continuations, no cards collected.
    std::snprintf(session.chart.label, sizeof session.chart.label, "CHART ");
    chart_list_free(&session.chart.continuation_list);
    chart_list_free(&session.chart.printed_list);
    session.chart.collect_report_cards = false;
    session.chart.bloodline_only = false;
    session.chart.generations = generations;
    put_formatted(colours.text_attr, "\n Printing %s Chart for:\n %s", ancestors ? "Pedigree" : "Descendant",
                  person.name);
    if (chart_fits_paper(session, PAGE_FORMATS[size].cpi)) {
        start_print_page(session, target);
        if (ancestors)
            print_pedigree_chart(session, &person, target, 1, generations);
        else
            print_descendant_chart(session, &person, target, 1);
    }
    finish_print_job(session, target);
    close_window();
}

} // namespace kinfolio
