// Building a tree of ancestors or descendants from the card links.
//
// Invariants:
//   1. Every node of a tree other than its root was made by chart_node_new and
//      is on the allocation chain root -> ... -> chain_end, once; nodes_made
//      counts them.
//   2. A node reachable from the root through first_linked / next_sibling has
//      child_side pointing at the node whose list holds it.
//   3. A card is pinned only while its own links are being read.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "charts/charts.h"
#include "form/form.h"

namespace kinfolio {

ChartTree::~ChartTree() {
    free_chart_tree(*this);
}

// Cuts a summary's name to the chart settings' name_width characters.
static void cut_name(Session& session, CardSummary* summary) {
    int width = session.chart.name_width;
    if (width < 0) width = 0;
    if (width < int(sizeof summary->name)) summary->name[width] = '\0';
}

void chart_tree_start(Session& session, ChartTree& tree, const CardSummary* subject) {
    free_chart_tree(tree);
    memset(&tree.root, 0, sizeof tree.root);
    tree.root.summary = *subject;
    tree.root.summary.name[sizeof tree.root.summary.name - 1] = '\0';
    cut_name(session, &tree.root.summary);
    session.chart.subject = subject->number;
    tree.chain_end = &tree.root;
    tree.cut = false;
}

ChartNode* chart_node_new(Session& session, ChartTree& tree) {
    if (tree.nodes_made >= CHART_NODE_LIMIT) {
        tree.cut = true;
        return nullptr;
    }
    void* block = card_memory_alloc(session.family, "Building tree chart", 1, sizeof(ChartNode));
    if (!block) return nullptr;
    ChartNode* node = static_cast<ChartNode*>(block);
    memset(node, 0, sizeof *node);
    tree.chain_end->next_allocated = node;
    tree.chain_end = node;
    tree.nodes_made++;
    return node;
}

// The link of list `kind` at index i of the card.
static int read_link(const CardRecord* card, int kind, int i, KinLink* link) {
    return kind == CHART_PARENTS ? parent_link_read(card, i, link) : child_link_read(card, i, link);
}

int build_chart_tree(Session& session, ChartTree& tree, ChartNode* node, int generations, int kind,
                     bool bloodline) {
    assert(node != nullptr);
    if (generations < tree.lowest_generation_left) tree.lowest_generation_left = generations;
    DeskEntry* entry = card_get(session.family, node->summary.number);
    if (!entry) return -1;
    CardRecord* card = &entry->card;
    int count = kind == CHART_PARENTS ? card_parent_count(card) : card_child_count(card);
    node->link_count = uint8_t(count);
    node->spouse_count = uint8_t(card_spouse_count(card));
    if (generations <= 0 || count == 0) return 0;

    // Nodes are made only for links that pass the filter, so that nothing is
    // left over to take off the chain at the end.
    node->link_count = 0;
    card_pin(entry);
    int result = 0;
    ChartNode* previous = nullptr;
    for (int i = 0; i < count; i++) {
        KinLink link;
        if (!read_link(card, kind, i, &link)) {
            result = -1; // the count names links the card does not hold
            break;
        }
        if (bloodline && kin_relation(&link) != 0) continue;
        ChartNode* linked = chart_node_new(session, tree);
        if (!linked) {
            // At the node limit the tree is cut here and still shown; short
            // memory fails the build.
            if (!tree.cut) result = -1;
            break;
        }
        if (card_summary(session.family, link.number, &linked->summary) != 1) {
            result = -1;
            break;
        }
        if (session.chart.collect_report_cards) report_list_add(session.family, link.number);
        cut_name(session, &linked->summary);
        linked->child_side = node;
        if (previous)
            previous->next_sibling = linked;
        else
            node->first_linked = linked;
        previous = linked;
        node->link_count++;
        if (build_chart_tree(session, tree, linked, generations - 1, kind, bloodline) < 0) {
            result = -1;
            break;
        }
    }
    card_unpin(entry);
    return result;
}

void free_chart_tree(ChartTree& tree) {
    ChartNode* node = tree.root.next_allocated;
    while (node) {
        ChartNode* next = node->next_allocated;
        card_memory_free(node);
        node = next;
    }
    tree.nodes_made = 0;
    tree.root.next_allocated = nullptr;
    tree.root.first_linked = nullptr;
    tree.root.next_sibling = nullptr;
    tree.root.up = nullptr;
    tree.root.down = nullptr;
    tree.chain_end = &tree.root;
}

int chart_node_count(const ChartTree& tree) {
    return tree.nodes_made;
}

// Whether node lies on the tree's allocation chain.
static bool on_chain(const ChartTree& tree, const ChartNode* node) {
    for (const ChartNode* n = &tree.root; n; n = n->next_allocated)
        if (n == node) return true;
    return false;
}

// Checks the sub-tree below node; the fault goes into why.
static bool check_below(const ChartTree& tree, const ChartNode* node, int depth, char* why, size_t n) {
    if (depth > 255) {
        snprintf(why, n, "the tree is deeper than any build makes it");
        return false;
    }
    for (const ChartNode* p = node->first_linked; p; p = p->next_sibling) {
        if (!on_chain(tree, p)) {
            snprintf(why, n, "card %d is not on the allocation chain", p->summary.number);
            return false;
        }
        if (p->child_side != node) {
            snprintf(why, n, "card %d does not point back to card %d", p->summary.number,
                     node->summary.number);
            return false;
        }
        if (!check_below(tree, p, depth + 1, why, n)) return false;
    }
    return true;
}

int check_chart_tree(const ChartTree& tree, char* why, size_t n) {
    char scratch[8];
    if (!why) {
        why = scratch;
        n = sizeof scratch;
    }
    why[0] = '\0';
    int length = 0;
    const ChartNode* last = &tree.root;
    for (const ChartNode* p = tree.root.next_allocated; p; p = p->next_allocated) {
        last = p;
        if (++length > tree.nodes_made) {
            snprintf(why, n, "the allocation chain is longer than the nodes made");
            return 0;
        }
    }
    if (length != tree.nodes_made) {
        snprintf(why, n, "the chain holds %d nodes, %d were made", length, tree.nodes_made);
        return 0;
    }
    if (last != tree.chain_end) {
        snprintf(why, n, "the chain does not end at its recorded end");
        return 0;
    }
    return check_below(tree, &tree.root, 0, why, n) ? 1 : 0;
}

} // namespace kinfolio
