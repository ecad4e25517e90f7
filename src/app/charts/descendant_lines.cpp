// A descendant tree as an indented list: each person on a line of his or her
// own, followed by the spouses ("+" lines) and then the children's blocks,
// three columns further in for each generation.
#include <cstdio>
#include <cstring>

#include "charts/charts.h"
#include "form/form.h"

namespace kinfolio {

// The threading walk: the last line so far and the line count.
struct ThreadState {
    ChartTree& tree; // where the spouse lines' nodes go
    ChartNode* last;
    int lines;
    int print;
};

// Appends node as the next line.
static void append_line(ThreadState* state, ChartNode* node, int depth) {
    node->row_mark = uint16_t(depth);
    node->row = uint16_t(state->lines);
    node->column = uint8_t(3 * depth > 255 ? 255 : 3 * depth);
    node->up = state->last;
    node->down = nullptr;
    if (state->last) state->last->down = node;
    state->last = node;
    state->lines++;
}

// The spouse lines of node. 0, or -1 when a spouse cannot be summed up. A tree
// at the node limit goes on without the spouse lines that no longer fit.
static int thread_spouses(Session& session, ThreadState* state, ChartNode* node, int depth) {
    DeskEntry* entry = card_get(session.family, node->summary.number);
    if (!entry) return -1;
    card_pin(entry);
    int result = 0;
    int count = card_spouse_count(&entry->card);
    for (int i = 0; i < count; i++) {
        SpouseLink link;
        if (!spouse_link_read(&entry->card, i, &link)) {
            result = -1;
            break;
        }
        ChartNode* spouse = chart_node_new(session, state->tree);
        if (!spouse) {
            if (!state->tree.cut) result = -1;
            break;
        }
        if (card_summary(session.family, link.spouse, &spouse->summary) != 1) {
            result = -1;
            break;
        }
        if (session.chart.collect_report_cards) report_list_add(session.family, link.spouse);
        char* name = spouse->summary.name;
        memmove(name + 1, name, sizeof spouse->summary.name - 1);
        name[0] = '+';
        name[sizeof spouse->summary.name - 1] = '\0';
        if (session.chart.name_width >= 0 && session.chart.name_width < int(sizeof spouse->summary.name))
            name[session.chart.name_width] = '\0';
        spouse->child_side = node;
        append_line(state, spouse, depth);
    }
    card_unpin(entry);
    return result;
}

static int thread_from(Session& session, ThreadState* state, ChartNode* node, int depth) {
    append_line(state, node, depth);
    bool children_shown = node->first_linked != nullptr;
    if (node->spouse_count > 0 && (!state->print || children_shown || node->link_count == 0))
        if (thread_spouses(session, state, node, depth) < 0) return -1;
    for (ChartNode* child = node->first_linked; child; child = child->next_sibling)
        if (thread_from(session, state, child, depth + 1) < 0) return -1;
    return 0;
}

int thread_descendant_lines(Session& session, ChartTree& tree, int print) {
    ThreadState state = {tree, nullptr, 0, print};
    if (thread_from(session, &state, &tree.root, 0) < 0) return -1;
    return state.lines;
}

void format_life_years(const CardSummary* person, char* out, size_t n) {
    char birth[16];
    char death[16] = "";
    if (person->birth_year)
        snprintf(birth, sizeof birth, "(%d - ", person->birth_year);
    else
        snprintf(birth, sizeof birth, " ( ? - ");
    if (person->death_year) snprintf(death, sizeof death, "%d", person->death_year);
    snprintf(out, n, "%s%s)", birth, death);
}

// "(1 child)" or "(n children)": the children a line does not show.
static void put_child_count(const ChartNode* node, char* out, size_t n) {
    if (node->link_count == 1)
        snprintf(out, n, "(1 child)");
    else
        snprintf(out, n, "(%d children)", node->link_count);
}

// The line of one person.
static void fill_line(Session& session, const ChartNode* node, ChartText* text, int print) {
    const int k = node->row;
    const int depth = node->row_mark;
    for (int level = 0; level < depth; level++)
        chart_text_put_char(text, k, 3 * level, level % 5 == 0 ? ':' : '.');

    char line[128];
    char years[32];
    format_life_years(&node->summary, years, sizeof years);
    int length = snprintf(line, sizeof line, "%s %s ", node->summary.name, years);
    bool children_hidden = node->link_count > 0 && node->first_linked == nullptr;
    if (print) {
        length += snprintf(line + length, sizeof line - size_t(length), " #%0*d",
                           card_number_digits(session.family), node->summary.number);
        if (children_hidden && node->summary.number != 0) {
            if (node->summary.number == session.chart.subject) {
                snprintf(line + length, sizeof line - size_t(length), " Subject of this chart");
            } else if (node->chart_reference != 0) {
                snprintf(line + length, sizeof line - size_t(length), " Printed on previous chart");
            } else {
                int at = chart_list_add(session, &session.chart.continuation_list, node->summary.number);
                if (at > 0) {
                    const_cast<ChartNode*>(node)->chart_reference = int16_t(at);
                    snprintf(line + length, sizeof line - size_t(length), " See %s%d", session.chart.label, at + 1);
                } else {
                    // No later chart takes the family (a chart printed on its
                    // own): the line says, as the screen does, that it goes on.
                    length += snprintf(line + length, sizeof line - size_t(length), " ");
                    put_child_count(node, line + length, sizeof line - size_t(length));
                }
            }
        } else {
            chart_list_add(session, &session.chart.printed_list, node->summary.number);
        }
    } else if (children_hidden) {
        put_child_count(node, line + length, sizeof line - size_t(length));
    }
    chart_text_put(text, k, 3 * depth, line, int(strlen(line)));
}

void fill_descendant_lines(Session& session, const ChartNode* root, ChartText* text, int print) {
    for (const ChartNode* node = root; node; node = node->down) fill_line(session, node, text, print);
}

int build_descendant_lines(Session& session, ChartTree& tree, int print, int width, ChartText* text) {
    text->lines = nullptr;
    text->count = 0;
    text->width = 0;
    if (session.chart.collect_report_cards) report_list_add(session.family, tree.root.summary.number);
    if (build_chart_tree(session, tree, &tree.root, session.chart.generations, CHART_CHILDREN,
                         session.chart.bloodline_only) < 0) {
        free_chart_tree(tree);
        return -1;
    }
    prune_repeated_people(session, tree);
    if (!tree.root.first_linked) return 0;
    int count = thread_descendant_lines(session, tree, print);
    if (count < 0 || !alloc_chart_lines(session, count, width, text)) {
        free_chart_tree(tree);
        return -1;
    }
    fill_descendant_lines(session, &tree.root, text, print);
    return count;
}

} // namespace kinfolio
