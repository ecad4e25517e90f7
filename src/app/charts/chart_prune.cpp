// Removing repeated people from a tree: a person met at more than one place
// (cousins who married, or a loop of parent links in a damaged family) is
// shown at each place without the generations beyond, so that no family is
// drawn twice and no walk follows a loop for ever.
#include "charts/charts.h"
#include "screen/screen.h"

namespace kinfolio {

// How many nodes on the allocation chain hold card `number`.
static int occurrences(const ChartTree& tree, int number) {
    int count = 0;
    for (const ChartNode* n = &tree.root; n; n = n->next_allocated)
        if (n->summary.number == number) count++;
    return count;
}

// Marks every node below node as no occurrence (card number 0).
static void zero_below(ChartNode* node) {
    for (ChartNode* p = node->first_linked; p; p = p->next_sibling) {
        zero_below(p);
        p->summary.number = 0;
    }
}

static void remove_sub_tree(ChartNode* node) {
    zero_below(node);
    node->first_linked = nullptr;
}

// The repeat rule for one node, after its own sub-tree was visited.
static void prune_node(Session& session, const ChartTree& tree, ChartNode* node) {
    int number = node->summary.number;
    if (occurrences(tree, number) > 1) {
        remove_sub_tree(node);
        return;
    }
    bool printed = chart_list_find(&session.chart.printed_list, number) != 0;
    if (printed || number == session.chart.subject) {
        remove_sub_tree(node);
        if (printed) node->chart_reference = -1;
    }
}

static void prune_below(Session& session, const ChartTree& tree, ChartNode* node) {
    for (ChartNode* p = node->first_linked; p; p = p->next_sibling) {
        prune_below(session, tree, p);
        prune_node(session, tree, p);
    }
}

void prune_repeated_people(Session& session, ChartTree& tree) {
    prune_below(session, tree, &tree.root);
}

} // namespace kinfolio
