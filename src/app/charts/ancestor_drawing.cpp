// Drawing an ancestor tree into chart text: each parent's name with its
// underline, and the vertical connector that joins a person's parents to the
// person's own underline.
#include "charts/charts.h"
#include "screen/screen.h"

namespace kinfolio {

// Characters of the IBM PC line set.
constexpr uint8_t LINE_HORIZONTAL = 196;  // ─
constexpr uint8_t LINE_VERTICAL = 179;    // │
constexpr uint8_t LINE_RIGHT_TEE = 180;   // ┤
constexpr uint8_t LINE_CROSS = 197;       // ┼
constexpr uint8_t LINE_TOP_LEFT = 218;    // ┌
constexpr uint8_t LINE_LEFT_TEE = 195;    // ├
constexpr uint8_t LINE_BOTTOM_LEFT = 192; // └
constexpr uint8_t ARROW_RIGHT = 26;       // → more ancestors

void draw_parents(Session& session, const ChartNode* x, ChartText* text, int offset, int print) {
    const int mark = x->row_mark; // the row of x's underline
    for (const ChartNode* p = x->first_linked; p; p = p->next_sibling) {
        const int col = p->column + offset - 1; // the connector column
        const int name_row = p->row;
        const int underline = p->row + 1;
        chart_text_put(text, name_row, col + 1, p->summary.name, session.chart.name_width);
        for (int i = 0; i < session.chart.name_width; i++)
            chart_text_put_char(text, underline, col + 1 + i, LINE_HORIZONTAL);

        if (p != x->first_linked)
            chart_text_put_char(text, name_row, col, name_row == mark ? LINE_RIGHT_TEE : LINE_VERTICAL);

        if (!print && !p->first_linked && p->link_count > 0)
            chart_text_put_char(text, underline, col + session.chart.name_width + 1, ARROW_RIGHT);

        const ChartNode* q = p->next_sibling;
        if (q) {
            uint8_t joint = underline == mark      ? LINE_CROSS
                            : p == x->first_linked ? LINE_TOP_LEFT
                                                   : LINE_LEFT_TEE;
            chart_text_put_char(text, underline, col, joint);
            for (int row = underline + 1; row < q->row; row++)
                chart_text_put_char(text, row, col, row == mark ? LINE_RIGHT_TEE : LINE_VERTICAL);
        } else {
            chart_text_put_char(text, underline, col, x->link_count == 1 ? LINE_CROSS : LINE_BOTTOM_LEFT);
        }
    }
}

void draw_ancestor_tree(Session& session, const ChartNode* root, ChartText* text, int offset, int print) {
    if (!root->first_linked) return;
    draw_parents(session, root, text, offset, print);
    for (const ChartNode* p = root->first_linked; p; p = p->next_sibling)
        draw_ancestor_tree(session, p, text, offset, print);
}

} // namespace kinfolio
