// Building a tree of ancestors or descendants from the card links.
//
// Invariants:
//   1. Every node other than chart_root was made by chart_node_new and is on
//      the allocation chain chart_root -> ... -> chart_chain_end, once.
//   2. A node reachable from the root through first_linked / next_sibling has
//      child_side pointing at the node whose list holds it.
//   3. A card is pinned only while its own links are being read.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "charts/charts.h"
#include "form/form.h"

namespace kinfolio {

ChartNode chart_root;
ChartNode* chart_chain_end = &chart_root;
int lowest_generation_left = 0;
bool chart_cut = false;

static int nodes_made = 0; // nodes on the chain after the root

// Cuts a summary's name to the chart settings' name_width characters.
static void cut_name(Session& session, CardSummary* summary) {
    int width = session.chart.name_width;
    if (width < 0) width = 0;
    if (width < int(sizeof summary->name)) summary->name[width] = '\0';
}

void chart_tree_start(Session& session, const CardSummary* subject) {
    free_chart_tree();
    memset(&chart_root, 0, sizeof chart_root);
    chart_root.summary = *subject;
    chart_root.summary.name[sizeof chart_root.summary.name - 1] = '\0';
    cut_name(session, &chart_root.summary);
    session.chart.subject = subject->number;
    chart_chain_end = &chart_root;
    chart_cut = false;
}

ChartNode* chart_node_new(Session& session) {
    if (nodes_made >= CHART_NODE_LIMIT) {
        chart_cut = true;
        return nullptr;
    }
    void* block = card_memory_alloc(session.family, "Building tree chart", 1, sizeof(ChartNode));
    if (!block) return nullptr;
    ChartNode* node = static_cast<ChartNode*>(block);
    memset(node, 0, sizeof *node);
    chart_chain_end->next_allocated = node;
    chart_chain_end = node;
    nodes_made++;
    return node;
}

// The link of list `kind` at index i of the card.
static int read_link(const CardRecord* card, int kind, int i, KinLink* link) {
    return kind == CHART_PARENTS ? parent_link_read(card, i, link) : child_link_read(card, i, link);
}

int build_chart_tree(Session& session, ChartNode* node, int generations, int kind, bool bloodline) {
    assert(node != nullptr);
    if (generations < lowest_generation_left) lowest_generation_left = generations;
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
        ChartNode* linked = chart_node_new(session);
        if (!linked) {
            // At the node limit the tree is cut here and still shown; short
            // memory fails the build.
            if (!chart_cut) result = -1;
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
        if (build_chart_tree(session, linked, generations - 1, kind, bloodline) < 0) {
            result = -1;
            break;
        }
    }
    card_unpin(entry);
    return result;
}

void free_chart_tree() {
    ChartNode* node = chart_root.next_allocated;
    while (node) {
        ChartNode* next = node->next_allocated;
        card_memory_free(node);
        node = next;
    }
    nodes_made = 0;
    chart_root.next_allocated = nullptr;
    chart_root.first_linked = nullptr;
    chart_root.next_sibling = nullptr;
    chart_root.up = nullptr;
    chart_root.down = nullptr;
    chart_chain_end = &chart_root;
}

int chart_node_count() {
    return nodes_made;
}

// Whether node lies on the allocation chain.
static bool on_chain(const ChartNode* node) {
    for (const ChartNode* n = &chart_root; n; n = n->next_allocated)
        if (n == node) return true;
    return false;
}

// Checks the sub-tree below node; the fault goes into why.
static bool check_below(const ChartNode* node, int depth, char* why, size_t n) {
    if (depth > 255) {
        snprintf(why, n, "the tree is deeper than any build makes it");
        return false;
    }
    for (const ChartNode* p = node->first_linked; p; p = p->next_sibling) {
        if (!on_chain(p)) {
            snprintf(why, n, "card %d is not on the allocation chain", p->summary.number);
            return false;
        }
        if (p->child_side != node) {
            snprintf(why, n, "card %d does not point back to card %d", p->summary.number,
                     node->summary.number);
            return false;
        }
        if (!check_below(p, depth + 1, why, n)) return false;
    }
    return true;
}

int check_chart_tree(char* why, size_t n) {
    char scratch[8];
    if (!why) {
        why = scratch;
        n = sizeof scratch;
    }
    why[0] = '\0';
    int length = 0;
    const ChartNode* last = &chart_root;
    for (const ChartNode* p = chart_root.next_allocated; p; p = p->next_allocated) {
        last = p;
        if (++length > nodes_made) {
            snprintf(why, n, "the allocation chain is longer than the nodes made");
            return 0;
        }
    }
    if (length != nodes_made) {
        snprintf(why, n, "the chain holds %d nodes, %d were made", length, nodes_made);
        return 0;
    }
    if (last != chart_chain_end) {
        snprintf(why, n, "the chain does not end at its recorded end");
        return 0;
    }
    return check_below(&chart_root, 0, why, n) ? 1 : 0;
}

} // namespace kinfolio
