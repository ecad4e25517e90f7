// Charts: the ancestor and descendant trees built from the card links, their
// layout into rows and columns of chart text, and the chart screen that shows
// and navigates them.
//
// A tree is a ChartTree, made by the code that shows or prints one chart and
// handed to the functions that build and walk it: its root (the subject) is
// part of it, every other node is allocated one by one and hangs on the
// allocation chain that starts at the root, so that free_chart_tree (and the
// tree going out of scope) frees every node however the tree was cut. Cards are read through the desk and
// pinned only while their links are read; charts never change a card.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cards/cards.h"

namespace kinfolio {

struct Session; // the program's session (screen/screen.h)
struct ChartList; // a list of card numbers (screen/screen.h)

// ---------------------------------------------------------------------------
// chart_tree.cpp: the nodes, the tree parameters and building the tree.

// A tree holds at most this many nodes (people and spouse lines). A damaged or
// very wide family reaching it is cut there: the people beyond are left out
// and the tree's `cut` is set, so that the screen can say so.
constexpr int CHART_NODE_LIMIT = 4000;

// What a tree follows.
constexpr int CHART_PARENTS = 0;  // ancestors
constexpr int CHART_CHILDREN = 1; // descendants

struct ChartNode {
    CardSummary summary;       // the person; the name cut to the chart settings' name_width
    uint8_t link_count;        // links followed that passed the filter; at the last
                               // generation: the card's parent (or child) count
    uint16_t height;           // lines the person takes in an ancestor layout
    uint16_t row_mark;         // ancestor layout: row + 1 (0 = not placed);
                               // descendant tree: generation depth (0 = subject)
    int16_t chart_reference;   // 0 none; -1 printed on a previous chart;
                               // k > 0 position k of the continuation_list
    uint8_t spouse_count;      // spouse_count of the card
    uint16_t row;              // line of the chart text holding the name
    uint8_t column;            // column of the chart text where the name starts
    ChartNode* child_side;     // the node whose link list holds this one
    ChartNode* up;             // previous person for the Up key
    ChartNode* down;           // next person for the Down key
    ChartNode* first_linked;   // first parent (ancestors) or first child (descendants)
    ChartNode* next_sibling;   // next node of the same link list
    ChartNode* next_allocated; // allocation chain, from the root; nullptr at its end
};

// The tree parameters are the session's chart settings (ChartSettings,
// screen/screen.h), set by the caller before building.

// The tree of one chart. Its nodes come from the program's memory budget and
// go back when the tree is freed or destroyed, on every way out of the code
// that made it.
struct ChartTree {
    ChartNode root = {};            // the subject's node
    ChartNode* chain_end = &root;   // last node of the allocation chain
    int nodes_made = 0;             // nodes on the chain after the root
    int lowest_generation_left = 0; // smallest generation count a build reached
    bool cut = false;               // the last build or threading met CHART_NODE_LIMIT

    ChartTree() = default;
    ChartTree(const ChartTree&) = delete; // the chain points into the tree
    ChartTree& operator=(const ChartTree&) = delete;
    ~ChartTree();
};

// Starts a new tree: frees the nodes of an old one, clears the root, copies the
// subject into it (the name cut to the chart settings' name_width), sets the
// chart settings' subject and makes the root the end of the chain. The tree's
// cut is cleared.
void chart_tree_start(Session& session, ChartTree& tree, const CardSummary* subject);
// A new zeroed node appended to the tree's allocation chain ("Building tree
// chart"), or nullptr when memory is short or the tree holds CHART_NODE_LIMIT
// nodes (the tree's cut is then set).
ChartNode* chart_node_new(Session& session, ChartTree& tree);
// Builds the ancestors (kind CHART_PARENTS) or descendants (CHART_CHILDREN) of
// node, a node of the tree, for `generations` more generations. 0, or -1 when
// a card cannot be read, a link names no main card or memory is short; the
// nodes made stay on the chain for free_chart_tree.
int build_chart_tree(Session& session, ChartTree& tree, ChartNode* node, int generations, int kind,
                     bool bloodline);
// Frees every node after the root and empties the root's links.
void free_chart_tree(ChartTree& tree);
// Nodes on the allocation chain after the root.
int chart_node_count(const ChartTree& tree);
// The debug checker of the tree: 1 when every node reachable from the root by
// the link lists is on the allocation chain, points back to its child side and
// the chain ends at the tree's chain_end; else 0 with the first fault in why
// (may be nullptr).
int check_chart_tree(const ChartTree& tree, char* why, size_t n);

// ---------------------------------------------------------------------------
// chart_prune.cpp

// Post-order over the tree (the root left alone): a person met more
// than once loses the sub-tree beyond each place; a person met once who is the
// subject or was printed on a previous chart loses it too (the latter with
// chart reference -1). The nodes cut off get card number 0 and stay on the
// chain.
void prune_repeated_people(Session& session, ChartTree& tree);

// ---------------------------------------------------------------------------
// chart_list.cpp: the two lists of a report's charts, and the chart label.

// ChartList and the two lists of a report's charts are the session's
// (ChartSettings, screen/screen.h).

constexpr int CHART_LIST_STEP = 50; // entries a list grows by

// Empties the list; the first time it gets storage for 50 entries ("Expanding
// Chart List"). 1, or 0 when the memory cannot be had (the list stays without).
int chart_list_clear(Session& session, ChartList* list);
// The position (from 1) of number, appended when absent (the list grows by 50,
// "Expanding Dynamic List"). 0 when the list has no storage or cannot grow.
int chart_list_add(Session& session, ChartList* list, int number);
// The position (from 1) of number, or 0.
int chart_list_find(const ChartList* list, int number);
// Gives the storage back; adding then does nothing until the next clear.
void chart_list_free(ChartList* list);

// ---------------------------------------------------------------------------
// chart_text.cpp: the lines of chart text.

struct ChartText {
    char** lines; // count + 1 pointers, the last one nullptr; each line `width` blanks and a zero
    int count;    // lines
    int width;    // characters of each line
};

// Allocates count lines of width blanks ("Space for display of tree" for the
// array, "Space to display chart" for each line). 1, or 0 with nothing held.
int alloc_chart_lines(Session& session, int count, int width, ChartText* text);
// Frees the lines (nothing for an empty text) and empties the record.
void free_chart_lines(ChartText* text);
// Writes one character / at most n characters of s (not its zero) into the text
// at (line, col); whatever falls outside the text is dropped.
void chart_text_put_char(ChartText* text, int line, int col, uint8_t ch);
void chart_text_put(ChartText* text, int line, int col, const char* s, int n);

// ---------------------------------------------------------------------------
// ancestor_layout.cpp: rows and columns of an ancestor tree.

constexpr int GENERATION_COLUMN_COUNT = 9;

struct GenerationColumn {
    int left;        // left column of the generation (its connector column)
    ChartNode* head; // first person of its up/down list
    ChartNode* last; // last person of that list, while it is being linked
};

// The columns of one ancestor chart, made for it by its caller. Generation 0 =
// the subject's parents, 1 = grandparents ...
struct GenerationColumns {
    GenerationColumn column[GENERATION_COLUMN_COUNT];
};

// The table of the screen values (1, 26, 51, 76 ...) or the print values (1,
// 32, 63 ... 249), with empty lists.
GenerationColumns screen_generation_columns();
GenerationColumns print_generation_columns();
// Lays out the tree below root from row 0 in the given columns; returns the
// line count.
int layout_ancestors(Session& session, const GenerationColumns& columns, ChartNode* root);
// Fills the up/down lists of each of the columns (empty before), in row order.
void link_generation_columns(GenerationColumns& columns, ChartNode* root);

// ---------------------------------------------------------------------------
// ancestor_drawing.cpp

// Draws the parents of x into the text: names, underlines and the connector
// column (one column left of each name, moved right by offset). print 0 adds
// the arrow of a person with further ancestors; print 1 leaves the text under
// each underline to the printed chart.
void draw_parents(Session& session, const ChartNode* x, ChartText* text, int offset, int print);
// draw_parents for every person of the tree.
void draw_ancestor_tree(Session& session, const ChartNode* root, ChartText* text, int offset, int print);

// ---------------------------------------------------------------------------
// descendant_lines.cpp: a descendant tree as an indented list.

// Puts the tree and its spouse lines (nodes of the tree) into line order (down
// / up pointers, row = line, row mark = depth). Returns the line count, or -1
// when a spouse's card cannot be summed up or memory is short.
int thread_descendant_lines(Session& session, ChartTree& tree, int print);
// "(1850 - 1920)", "(1850 - )", " ( ? - 1920)" into out (n bytes).
void format_life_years(const CardSummary* person, char* out, size_t n);
// Writes every line of the threaded tree into the text.
void fill_descendant_lines(Session& session, const ChartNode* root, ChartText* text, int print);
// Builds the descendant tree of the started tree's root for the chart
// settings' generations, prunes, threads and fills a text of `width`
// characters a line. Returns the line count; 0 when the subject has no
// children shown (nothing held); -1 on a failure (tree and lines freed).
int build_descendant_lines(Session& session, ChartTree& tree, int print, int width, ChartText* text);

// ---------------------------------------------------------------------------
// chart_navigate.cpp

// Moves a highlight through a shown chart (kind CHART_PARENTS or
// CHART_CHILDREN) from the subject's first parent or child, and returns the
// key that ended it: Return, ESC, F7, F8 (subject = the highlighted person),
// Left (ancestor chart: back past the subject's parents), Right (ancestor
// chart: subject = a person with further ancestors) or F10 (print this
// chart; the subject stays).
int navigate_chart(Session& session, CardSummary* subject, ChartNode* root, const ChartText* text, int kind);

// ---------------------------------------------------------------------------
// chart_screen.cpp: the chart screen.

constexpr int SCREEN_CHART_WIDTH = 77;

// Shows the ancestor (key KEY_F7) or descendant (KEY_F8) chart of the subject
// over the whole screen and lets the user move through both kinds; F10 prints
// the chart shown and shows it again. Returns the key that ended it; after
// Return, ESC, F7 and F8 the subject holds the person highlighted last. 0 when
// no chart could be shown.
int show_family_chart(Session& session, CardSummary* subject, int key);
// Build, draw and navigate one chart in the current window under title; the
// ending key, 0 after a failure or when there is nothing to show.
int show_ancestor_chart(Session& session, CardSummary* subject, const char* title);
int show_descendant_chart(Session& session, CardSummary* subject, const char* title);

// ---------------------------------------------------------------------------
// Chart printing: the pedigree and descendant charts of a report, printed
// through the print channel with the marks of the people whose families
// continue on a later chart, who were printed on an earlier one, or who are
// the subject met again. Both print functions build and free their own tree
// and text, and use the report lists, the chart label, collect_report_cards and
// bloodline_only of the session's chart settings as the report set them.

struct PrintTarget;

// ancestor_box.cpp

// Lines of a person's box of facts below the underline: birth, (first
// marriage,) death, two lines each.
constexpr int ANCESTOR_BOX_LINES = 6;
constexpr int ANCESTOR_BOX_LINES_UNMARRIED = 4;

// Writes the box of facts of the person's card into the text from (line,
// column): the card number and birth, the first marriage ("1st Mrg" when there
// are more), and death, each as its event line and the place part below it.
// Returns the line after the box, or -1 (nothing written) when the card cannot
// be had.
int fill_ancestor_box(Session& session, const ChartNode* person, ChartText* text, int line, int column);
// The two lines a person whose further ancestors are cut off has room for
// below the underline: the card number with the birth line, and the death
// line. Returns the line after them, or -1 when the card cannot be had.
int fill_ancestor_dates(Session& session, const ChartNode* person, ChartText* text, int line, int column);

// pedigree_print.cpp

// Names stand 29 columns further right on a chart narrower than its page, so
// that the subject's box fits at the left edge.
constexpr int NARROW_CHART_OFFSET = 29;

// Under every parent's underline of the tree: the subject mark, the previous
// chart mark, the continuation mark or the box of facts (offset as for
// draw_parents). 0, or -1 when a card for a box could not be had.
int draw_ancestor_marks(Session& session, const ChartNode* root, ChartText* text, int offset);
// Prints the pedigree chart of the subject, headed chart number `number`, for
// the chart settings' generations on a page laid out for `per_page`. Returns
// when done or when the output stopped (print_channel.output_active).
void print_pedigree_chart(Session& session, const CardSummary* subject, PrintTarget target, int number,
                          int per_page);

// descendant_print.cpp

// Prints the descendant chart of the subject for the chart settings' generations
// generations, headed chart number `number`.
void print_descendant_chart(Session& session, const CardSummary* subject, PrintTarget target, int number);

// chart_print_job.cpp

// Prints the chart the screen shows (kind CHART_PARENTS: the ancestors, three
// generations; CHART_CHILDREN: the descendants, four) for the subject, as one
// print job through the destination dialogue, laid out as a report of that
// one chart prints it. The tree of the screen must be freed before: the
// printed chart builds its own.
void print_chart_job(Session& session, const CardSummary* subject, int kind);

} // namespace kinfolio
