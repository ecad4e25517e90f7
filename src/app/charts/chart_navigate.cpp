// Moving the highlight through a chart on screen. The chart text is the
// picture; the highlight is the current person's name rewritten in the entry
// colour, and the window scrolls to whichever line the person stands on.
#include <cstring>

#include "charts/charts.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

struct ChartKindScreen {
    char bottom_line[78];
    char help_topic[17];
};

static constexpr ChartKindScreen KIND_SCREENS[2] = {
    {"F7 Anc  F8 Dec  F9 Peek  F10 Print  \x19 Down  \x18 Up  \x1a Right  \x1b Left  RTN Select",
     "select from tree"},
    {"F7 Ancst   F8 Decnd   F9 - Peek   F10 - Print   \x19 Down   \x18 Up   RTN Select", "select desc"},
};

// Rewrites the visible chart lines of the window from the text.
static void redraw_visible(const ChartText* text) {
    const Window* w = current_window;
    int height = w->inner.bottom - w->inner.top + 1;
    int width = w->inner.right - w->inner.left + 1;
    for (int r = 0; r < height; r++) {
        int line = w->scroll + r;
        set_cell_pos(w->inner.left, w->inner.top + r);
        for (int c = 0; c < width; c++) {
            uint8_t ch = ' ';
            if (line < text->count && c < text->width) ch = uint8_t(text->lines[line][c]);
            write_cell(ch, colours.text_attr);
        }
    }
}

// Writes the person's name at its place in the chart in attr.
static void write_name(const ChartNode* node, uint8_t attr) {
    move_to(node->row, node->column);
    int room = current_window->inner.right - current_window->cursor_col + 1;
    int length = int(strnlen(node->summary.name, sizeof node->summary.name));
    if (length > room) length = room;
    set_cell_pos(current_window->cursor_col, current_window->cursor_row);
    for (int i = 0; i < length; i++) write_cell(uint8_t(node->summary.name[i]), attr);
}

// The person chosen: the subject becomes this card, without a spouse line's "+".
static void choose(CardSummary* subject, const ChartNode* node) {
    *subject = node->summary;
    if (subject->name[0] == '+') memmove(subject->name, subject->name + 1, sizeof subject->name - 1);
    subject->name[sizeof subject->name - 1] = '\0';
}

int navigate_chart(Session& session, CardSummary* subject, ChartNode* root, const ChartText* text, int kind) {
    const ChartKindScreen& screen = KIND_SCREENS[kind == CHART_PARENTS ? 0 : 1];
    show_bottom_line(screen.bottom_line, colours.bottom_line_attr);
    ChartNode* current = root->first_linked;
    if (!current) return KEY_ESC;
    for (;;) {
        if (move_to(current->row, current->column) != 0) redraw_visible(text);
        write_name(current, colours.entry_attr);
        session.help_topic = screen.help_topic;
        int key = get_key();
        write_name(current, colours.text_attr);

        switch (key) {
            case KEY_UP:
            case KEY_DOWN: {
                ChartNode* next = key == KEY_UP ? current->up : current->down;
                if (next)
                    current = next;
                else
                    beep(ATTENTION_TONE);
                break;
            }
            case KEY_F9: peek_card(session, current->summary.number); break;
            case KEY_F10: return KEY_F10; // printed by the caller, once this tree is freed
            case KEY_LEFT:
                if (kind != CHART_PARENTS) {
                    beep(ATTENTION_TONE);
                } else if (!current->child_side || current->child_side == root) {
                    return KEY_LEFT;
                } else {
                    current = current->child_side;
                }
                break;
            case KEY_RIGHT:
                if (kind != CHART_PARENTS) {
                    beep(ATTENTION_TONE);
                } else if (current->first_linked) {
                    current = current->first_linked;
                } else if (current->link_count > 0) {
                    choose(subject, current);
                    return KEY_RIGHT;
                } else {
                    beep(ATTENTION_TONE);
                }
                break;
            case KEY_ENTER:
            case KEY_ESC:
            case KEY_F7:
            case KEY_F8: choose(subject, current); return key;
            default: beep(ATTENTION_TONE); break;
        }
    }
}

} // namespace kinfolio
