// Bringing the screen up to date while no key waits: the cursor, the current
// line, then either a reflow pass or the whole text area. Every step gives up
// as soon as a key waits and is done again at the next refresh, so typing
// never waits for the screen.
//
// Line i of the text stands on screen row first_row + i; rows above the
// window's inner area or below last_row are not drawn.
#include "screen/screen.h"

namespace kinfolio {

// Cells of the text area on one row: the inner width from the text's column.
static int area_width() {
    int width = current_window->inner.right - text_editor.text_col + 1;
    return width > 0 ? width : 0;
}

void editor_draw_line(const EditLine* line, int row) {
    int n = area_width();
    int cells = line ? line->capacity + 2 : 0;
    for (int i = 0; i < n; i++) {
        uint16_t cell = i < cells ? line->cells[i] : editor_blank_cell();
        console_write_cell(row, text_editor.text_col + i, static_cast<uint8_t>(cell & 0xFF),
                           static_cast<uint8_t>(cell >> 8));
    }
}

// True when screen row `row` belongs to the visible text area.
static bool row_visible(int row) {
    return row >= current_window->inner.top && row <= text_editor.last_row;
}

// The current line and those below it down to the last row, blanks below the
// text, then the lines above the current one that are visible. False when a key
// came before it was done.
static bool redraw_all(bool may_break) {
    TextEditor& ed = text_editor;
    int row = ed.first_row + ed.line_index;
    const EditLine* line = ed.current;
    for (; row <= ed.last_row; row++) {
        if (may_break && editor_key_waiting()) return false;
        if (row_visible(row)) editor_draw_line(line, row);
        if (line) line = line->next;
    }
    row = ed.first_row + ed.line_index - 1;
    for (line = ed.current->prev; line && row >= current_window->inner.top; line = line->prev, row--) {
        if (may_break && editor_key_waiting()) return false;
        if (row <= ed.last_row) editor_draw_line(line, row);
    }
    return true;
}

// Places the cursor; when the window scrolled for it, the text's rows move by as
// much and everything is drawn again. Columns beyond the window stay on the
// cursor's line.
static void place_cursor() {
    TextEditor& ed = text_editor;
    int column = ed.col + ed.column;
    int widest = current_window->inner.right - current_window->inner.left;
    if (column > widest) column = widest;
    int scrolled = move_to(ed.line + ed.line_index, column);
    if (scrolled != 0) {
        ed.first_row -= scrolled;
        ed.full_redraw = true;
    }
}

bool editor_refresh() {
    TextEditor& ed = text_editor;
    if (ed.cursor_moved) {
        ed.cursor_moved = false;
        place_cursor();
    }
    if (editor_key_waiting()) return true;
    if (ed.redraw_line) {
        ed.redraw_line = false;
        int row = ed.first_row + ed.line_index;
        if (row_visible(row)) editor_draw_line(ed.current, row);
    }
    if (editor_key_waiting()) return true;
    if (ed.reflow_pending) {
        editor_reflow(true);
        if (ed.cursor_moved) return true;
    } else if (ed.full_redraw) {
        if (redraw_all(true)) ed.full_redraw = false;
    }
    return ed.cursor_moved || ed.redraw_line || ed.reflow_pending || ed.full_redraw;
}

void editor_show_all() {
    redraw_all(false);
}

} // namespace kinfolio
