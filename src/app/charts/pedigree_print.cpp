// The printed pedigree chart: every ancestor's name and underline as on the
// screen, and under each underline either a box of facts or a mark saying
// where that person's family is to be found. The subject's own box goes at
// the left edge of a chart narrower than its page, or into free space of a
// full one, or, when there is none, into a block of its own above the chart.
#include <cstdio>
#include <cstring>

#include "charts/charts.h"
#include "print/print.h"
#include "screen/screen.h"

namespace kinfolio {

constexpr int PRINT_BOX_HEIGHT = 9;
constexpr int PRINT_STUB_HEIGHT = 4;
constexpr int PRINT_NAME_WIDTH = 30;
constexpr int PRINT_COLUMN_STEP = 31;      // columns from one generation to the next
constexpr int SUBJECT_BOX_SPAN = 9;        // a block of name, underline and box (8) and a line between
constexpr int FREE_SPACE_GAP = 18;         // rows two parents must be apart for the box to go between
constexpr int TOP_LEFT_LINES = 9;          // lines the box takes at the top left
constexpr int TOP_LEFT_COLUMNS = 31;       // blanks they must begin with
constexpr int CONNECTOR_BLANK_COLUMNS = 4; // columns cleared around the box between two parents
constexpr uint8_t LINE_HORIZONTAL = 196;   // ─
constexpr uint8_t ARROW_MORE = 26;         // → more ancestors
constexpr const char* PEDIGREE_FAILED_TEXT = "\n\nCan not print this chart";

// The line length of the chart: the job's print width, but never less than
// the chart laid out for `generations` needs.
static int pedigree_width(int generations) {
    if (generations < 1) generations = 1;
    if (generations > GENERATION_COLUMN_COUNT - 1) generations = GENERATION_COLUMN_COUNT - 1;
    int needed = 1 + PRINT_COLUMN_STEP * generations;
    return print_channel.print_width > needed ? print_channel.print_width : needed;
}

// The text under one parent's underline, from its name column. 0, or -1 when
// the person's card could not be had for the box.
static int mark_person(Session& session, const ChartNode* p, ChartText* text, int offset) {
    const int line = p->row + 2;
    const int column = p->column + offset;
    char mark[64];
    if (p->summary.number == session.chart.subject)
        snprintf(mark, sizeof mark, "   Subject of this chart");
    else if (p->chart_reference < 0)
        snprintf(mark, sizeof mark, "   Printed on previous chart");
    else if (p->chart_reference > 0)
        snprintf(mark, sizeof mark, "   Continued on %s%d", session.chart.label, p->chart_reference + 1);
    else {
        // A person whose further ancestors are cut off here (no later chart
        // takes them: a chart printed on its own) has only the lines of a
        // stub, where a box would run into the next person: the dates go
        // there, and the screen's arrow, as the underline's last character, says the
        // line goes on.
        if (p->first_linked || p->link_count == 0)
            return fill_ancestor_box(session, p, text, line, column) < 0 ? -1 : 0;
        chart_text_put_char(text, p->row + 1, column + session.chart.name_width - 1, ARROW_MORE);
        return fill_ancestor_dates(session, p, text, line, column) < 0 ? -1 : 0;
    }
    chart_text_put(text, line, column, mark, int(strlen(mark)));
    return 0;
}

int draw_ancestor_marks(Session& session, const ChartNode* root, ChartText* text, int offset) {
    for (const ChartNode* p = root->first_linked; p; p = p->next_sibling)
        if (mark_person(session, p, text, offset) < 0 || draw_ancestor_marks(session, p, text, offset) < 0)
            return -1;
    return 0;
}

// The subject's name, its underline and its box from (line, column). False
// when the subject's card could not be had for the box.
static bool put_subject_block(Session& session, const ChartNode& root, ChartText* text, int line, int column) {
    chart_text_put(text, line, column, root.summary.name, session.chart.name_width);
    for (int i = 0; i < session.chart.name_width; i++)
        chart_text_put_char(text, line + 1, column + i, LINE_HORIZONTAL);
    return fill_ancestor_box(session, &root, text, line + 2, column) >= 0;
}

static void chart_failed(const char* why) {
    put_text(why, colours.text_attr);
}

// The chart number line and the empty line under it.
static bool print_heading(Session& session, PrintTarget target, int number) {
    return print_line_formatted(session, target, " %s%d", session.chart.label, number) &&
           print_newline(session, target);
}

// Lines [from, to) of the text.
static bool print_text_lines(Session& session, const ChartText* text, int from, int to, PrintTarget target) {
    for (int i = from; i < to && i < text->count; i++)
        if (!print_line(session, text->lines[i], target)) return false;
    return true;
}

// A subject without parents: the box alone under the chart number.
static void print_lone_box(Session& session, const ChartNode& root, PrintTarget target, int number) {
    ChartText text = {nullptr, 0, 0};
    if (!alloc_chart_lines(session, session.chart.box_height + 1, pedigree_width(1), &text)) {
        chart_failed(PEDIGREE_FAILED_TEXT);
        return;
    }
    if (!put_subject_block(session, root, &text, 0, 0))
        chart_failed(PEDIGREE_FAILED_TEXT);
    else
        keep_lines_together(session, session.chart.box_height + 2, target) && print_heading(session, target, number) &&
            print_text_lines(session, &text, 0, session.chart.box_height, target) && print_newline(session, target);
    free_chart_lines(&text);
}

// Lines the subject's box takes below its underline.
static int subject_box_lines(const ChartNode& root) {
    return root.spouse_count > 0 ? ANCESTOR_BOX_LINES : ANCESTOR_BOX_LINES_UNMARRIED;
}

// True when the first lines of the text leave room for the subject's block at
// the top left.
static bool top_left_is_free(const ChartText* text) {
    for (int line = 0; line < TOP_LEFT_LINES && line < text->count; line++)
        for (int c = 0; c < TOP_LEFT_COLUMNS && c < text->width; c++)
            if (text->lines[line][c] != ' ') return false;
    return true;
}

// Places the subject's block into a full-width chart: 1, or 0 when there is
// no room for it in the chart (it then goes above it), -1 when the subject's
// card could not be had.
static int place_subject_in_chart(Session& session, const ChartNode& root, ChartText* text) {
    const ChartNode* first = root.first_linked;
    const ChartNode* second = first->next_sibling;
    if (second && second->row - first->row > FREE_SPACE_GAP) {
        int gap = second->row - first->row - FREE_SPACE_GAP;
        int line = first->row + gap / 2 + 10;
        // The connector between the two parents passes the box: take it away there.
        for (int l = line - 1; l < line + SUBJECT_BOX_SPAN - 1; l++)
            for (int c = 0; c < CONNECTOR_BLANK_COLUMNS; c++) chart_text_put_char(text, l, c, ' ');
        return put_subject_block(session, root, text, line, 0) ? 1 : -1;
    }
    if (top_left_is_free(text)) return put_subject_block(session, root, text, 0, 0) ? 1 : -1;
    return 0;
}

// Draws the tree, the marks and boxes under its people and the subject's box
// into the text, or, when the chart has no room for the subject's box, into
// the block (its underline and box; the name goes out as a line of its own).
// False when a card for a box could not be had or memory ran short: a box
// left empty would leave a hole in the chart, so such a chart is not printed.
static bool draw_pedigree(Session& session, const ChartNode& root, ChartText* text, ChartText* block,
                          int* block_lines, bool narrow) {
    const int offset = narrow ? NARROW_CHART_OFFSET : 0;
    draw_ancestor_tree(session, &root, text, offset, 1);
    if (draw_ancestor_marks(session, &root, text, offset) < 0) return false;
    if (narrow) return put_subject_block(session, root, text, root.row_mark - 1, 0);
    int placed = place_subject_in_chart(session, root, text);
    if (placed != 0) return placed > 0;
    if (!alloc_chart_lines(session, 1 + ANCESTOR_BOX_LINES, text->width, block)) return false;
    for (int i = 0; i < session.chart.name_width; i++) chart_text_put_char(block, 0, i, LINE_HORIZONTAL);
    *block_lines = fill_ancestor_box(session, &root, block, 1, 0);
    return *block_lines >= 0;
}

// The chart number line, the subject's block when it stands above the chart,
// the chart and an empty line, kept on one page when they fit; stops at the
// first output failure.
static void print_pedigree_text(Session& session, const ChartNode& root, const ChartText* text,
                                const ChartText* block, int block_lines, PrintTarget target, int number) {
    const bool separate = block->lines != nullptr;
    int total = text->count + (separate ? block_lines + 2 : 0);
    if (!keep_lines_together(session, total + 2, target) || !print_heading(session, target, number)) return;
    if (separate &&
        !(print_line(session, root.summary.name, target) &&
          print_text_lines(session, block, 0, block_lines, target) && print_newline(session, target)))
        return;
    print_text_lines(session, text, 0, text->count, target) && print_newline(session, target);
}

void print_pedigree_chart(Session& session, const CardSummary* subject, PrintTarget target, int number,
                          int per_page) {
    session.chart.box_height = PRINT_BOX_HEIGHT;
    session.chart.stub_height = PRINT_STUB_HEIGHT;
    session.chart.name_width = PRINT_NAME_WIDTH;
    ChartTree tree; // its nodes go back on every return
    const ChartNode& root = tree.root;
    chart_tree_start(session, tree, subject);
    tree.lowest_generation_left = 4;
    if (session.chart.collect_report_cards) report_list_add(session.family, subject->number);
    if (build_chart_tree(session, tree, &tree.root, session.chart.generations, CHART_PARENTS,
                         session.chart.bloodline_only) < 0) {
        chart_failed(PEDIGREE_FAILED_TEXT);
        return;
    }
    prune_repeated_people(session, tree);
    if (!root.first_linked) {
        print_lone_box(session, root, target, number);
        return;
    }

    const GenerationColumns columns = print_generation_columns();
    int count = layout_ancestors(session, columns, &tree.root);
    // A chart that does not reach the page's last generation moves right to
    // make room for the subject's box at the left edge, and is lengthened
    // when that box reaches below it.
    const bool narrow = session.chart.generations < per_page || tree.lowest_generation_left != 0;
    const int box_end = root.row_mark + 1 + subject_box_lines(root);
    if (narrow && box_end > count) count = box_end;

    ChartText text = {nullptr, 0, 0};
    ChartText block = {nullptr, 0, 0};
    int block_lines = 0;
    if (alloc_chart_lines(session, count,
                          pedigree_width(per_page > session.chart.generations ? per_page : session.chart.generations),
                          &text) &&
        draw_pedigree(session, root, &text, &block, &block_lines, narrow))
        print_pedigree_text(session, root, &text, &block, block_lines, target, number);
    else
        chart_failed(PEDIGREE_FAILED_TEXT);
    free_chart_lines(&block);
    free_chart_lines(&text);
}

} // namespace kinfolio
