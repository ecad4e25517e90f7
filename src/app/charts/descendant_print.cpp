// The printed descendant chart: the indented list of the screen with each
// person's card number, and for a person whose children are not shown where
// they are to be found.
#include "charts/charts.h"
#include "print/print.h"
#include "screen/screen.h"

namespace kinfolio {

constexpr int PRINT_NAME_WIDTH = 30;
constexpr int DESCENDANT_LEVEL_LIMIT = 56; // generations a page can hold
constexpr const char* DESCENDANT_FAILED_TEXT = "\nCan not print this chart.";

// The line length: the job's print width, but never less than the list of
// the chart settings' generations needs.
static int descendant_width(Session& session) {
    int generations = session.chart.generations;
    if (generations < 1) generations = 1;
    if (generations > DESCENDANT_LEVEL_LIMIT) generations = DESCENDANT_LEVEL_LIMIT;
    int needed = 3 * generations + 57;
    return print_channel.print_width > needed ? print_channel.print_width : needed;
}

void print_descendant_chart(Session& session, const CardSummary* subject, PrintTarget target, int number) {
    session.chart.name_width = PRINT_NAME_WIDTH;
    ChartTree tree; // its nodes go back on every return
    chart_tree_start(session, tree, subject);
    ChartText text = {nullptr, 0, 0};
    int count = build_descendant_lines(session, tree, 1, descendant_width(session), &text);
    if (count < 0) {
        put_text(DESCENDANT_FAILED_TEXT, colours.text_attr);
    } else if (count == 0) {
        print_line_formatted(session, target, " No Descendants found for: %s", tree.root.summary.name);
    } else {
        bool ok = keep_lines_together(session, count + 2, target) &&
                  print_line_formatted(session, target, " %s%d", session.chart.label, number) &&
                  print_newline(session, target);
        for (int i = 0; ok && i < text.count; i++)
            ok = print_text(session, "  ", target) && print_line(session, text.lines[i], target);
        ok = ok && print_newline(session, target);
    }
    free_chart_lines(&text);
}

} // namespace kinfolio
