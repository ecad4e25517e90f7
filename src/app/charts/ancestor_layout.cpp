// The rows and columns of an ancestor tree: every person stands midway
// between his or her first and last parent, each generation in its column.
// A node's row mark is the row of its underline (its name row + 1), so a
// child's underline runs into its parents' vertical line.
#include "charts/charts.h"
#include "screen/screen.h"

namespace kinfolio {

static const int SCREEN_COLUMNS[GENERATION_COLUMN_COUNT] = {1, 26, 51, 76, 101, 126, 151, 176, 201};
static const int PRINT_COLUMNS[GENERATION_COLUMN_COUNT] = {1, 32, 63, 94, 125, 156, 187, 218, 249};

static GenerationColumns load_columns(const int* values) {
    GenerationColumns columns;
    for (int i = 0; i < GENERATION_COLUMN_COUNT; i++) columns.column[i] = {values[i], nullptr, nullptr};
    return columns;
}

// The screen reaches only the first three; the rest keep the step of 25.
GenerationColumns screen_generation_columns() {
    return load_columns(SCREEN_COLUMNS);
}
GenerationColumns print_generation_columns() {
    return load_columns(PRINT_COLUMNS);
}

// The name column of generation depth (the parents of the subject are 0).
// Beyond the table the last column is kept.
static int name_column(const GenerationColumns& columns, int depth) {
    if (depth < 0) depth = 0;
    if (depth >= GENERATION_COLUMN_COUNT) depth = GENERATION_COLUMN_COUNT - 1;
    return columns.column[depth].left + 1;
}

static int larger(int a, int b) {
    return a > b ? a : b;
}

// Places the parents of node (laid out already) and node's own row mark.
// Returns the row after the last line the family takes.
static int place_parents(Session& session, const GenerationColumns& columns, ChartNode* node, int depth) {
    int heights = 0;
    ChartNode* first = node->first_linked;
    ChartNode* last = first;
    for (ChartNode* p = first; p; p = p->next_sibling) {
        // In a report, a parent whose ancestors are cut off here continues
        // on a chart of its own; everyone else counts as printed.
        bool continues = p->link_count > 0 && p->first_linked == nullptr && p->chart_reference == 0 &&
                         p->summary.number != session.chart.subject;
        if (continues) {
            int at = chart_list_add(session, &session.chart.continuation_list, p->summary.number);
            if (at > 0) p->chart_reference = int16_t(at);
        } else {
            chart_list_add(session, &session.chart.printed_list, p->summary.number);
        }
        p->row = uint16_t(p->row_mark - 1);
        p->column = uint8_t(name_column(columns, depth));
        heights += p->height;
        last = p;
    }
    node->row_mark = uint16_t((first->row + last->row + 1) / 2 + 1);
    int height = first->row - node->row_mark + heights;
    if (height < session.chart.box_height) height = session.chart.box_height;
    node->height = uint16_t(height);
    return larger(last->row + last->height, node->row_mark + height - 1);
}

// Lays out node's sub-tree from row `next`; returns the next free row.
static int layout_from(Session& session, const GenerationColumns& columns, ChartNode* node, int next,
                       int depth) {
    if (!node->first_linked) {
        node->row_mark = uint16_t(next + 1);
        node->height = uint16_t(node->link_count ? session.chart.stub_height : session.chart.box_height);
        return next + node->height;
    }
    int row = next;
    for (ChartNode* p = node->first_linked; p; p = p->next_sibling)
        row = layout_from(session, columns, p, row, depth + 1);
    return larger(row, place_parents(session, columns, node, depth));
}

int layout_ancestors(Session& session, const GenerationColumns& columns, ChartNode* root) {
    return layout_from(session, columns, root, 0, 0);
}

// Appends node to the list of the column it stands in, if any.
static void link_into_column(GenerationColumns& columns, ChartNode* node) {
    for (GenerationColumn& column : columns.column) {
        if (node->column != column.left + 1) continue;
        node->up = column.last;
        node->down = nullptr;
        if (column.last)
            column.last->down = node;
        else
            column.head = node;
        column.last = node;
        return;
    }
}

// A node, its parents' sub-tree, then its siblings.
static void link_from(GenerationColumns& columns, ChartNode* node) {
    for (ChartNode* p = node; p; p = p->next_sibling) {
        link_into_column(columns, p);
        if (p->first_linked) link_from(columns, p->first_linked);
    }
}

void link_generation_columns(GenerationColumns& columns, ChartNode* root) {
    link_into_column(columns, root);
    if (root->first_linked) link_from(columns, root->first_linked);
}

} // namespace kinfolio
