// Boxes, tabs and window titles drawn with the code page 437 line characters.
#include "screen/screen.h"

#include <cstring>

namespace kinfolio {

// left, top, right, bottom edges; the four corners; right tee, left tee.
const BoxChars DOUBLE_BOX = {0xBA, 0xCD, 0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC, 0xB9, 0xCC};
const BoxChars SINGLE_BOX = {0xB3, 0xC4, 0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9, 0xB4, 0xC3};

// Writes n copies of a cell from (col, row) onwards.
static void run_of(int col, int row, int n, uint8_t ch, uint8_t attr) {
    set_cell_pos(col, row);
    for (int i = 0; i < n; i++) write_cell(ch, attr);
}

// Draws a box along the edges of rect; the inside is left as it is.
void draw_box(ScreenRect rect, const BoxChars* box, uint8_t attr) {
    int inside = rect.right - rect.left - 1;
    set_cell_pos(rect.left, rect.top);
    write_cell(box->top_left, attr);
    run_of(rect.left + 1, rect.top, inside, box->top_edge, attr);
    set_cell_pos(rect.right, rect.top);
    write_cell(box->top_right, attr);
    for (int row = rect.top + 1; row < rect.bottom; row++) {
        set_cell_pos(rect.left, row);
        write_cell(box->left_edge, attr);
        set_cell_pos(rect.right, row);
        write_cell(box->right_edge, attr);
    }
    set_cell_pos(rect.left, rect.bottom);
    write_cell(box->bottom_left, attr);
    run_of(rect.left + 1, rect.bottom, inside, box->bottom_edge, attr);
    set_cell_pos(rect.right, rect.bottom);
    write_cell(box->bottom_right, attr);
}

// Draws the tab above rect (the inner area of a tab window): row top - 2 holds
// the tab's top, row top - 1 (the box's top edge) the title between the tab's
// sides. Box characters are in panel_attr, the title and the wiping blanks in
// attr.
void draw_tab_title(ScreenRect rect, const BoxChars* box, const char* title, uint8_t attr) {
    int l = rect.left, t = rect.top, r = rect.right;
    int n = static_cast<int>(std::strlen(title));
    uint8_t panel = colours.panel_attr;

    // The tab's top, then blanks that wipe a longer tab drawn before. The
    // blanks stop at the window's right border so that nothing outside the
    // window (whose cells it did not save) is touched.
    set_cell_pos(l - 1, t - 2);
    write_cell(box->top_left, panel);
    for (int i = 0; i < n + 2; i++) write_cell(box->top_edge, panel);
    write_cell(box->top_right, panel);
    int last_blank = r + 1 < SCREEN_COLS - 1 ? r + 1 : SCREEN_COLS - 1;
    for (int col = l + n + 3; col < l + n + 3 + 30 && col <= last_blank; col++) write_cell(' ', attr);

    // The title row on the box's top edge.
    set_cell_pos(l - 1, t - 1);
    write_cell(box->left_edge, panel);
    write_cell(' ', attr);
    for (int i = 0; i < n; i++) write_cell(static_cast<uint8_t>(title[i]), attr);
    write_cell(' ', attr);
    write_cell(box->bottom_left, panel);
    for (int col = l + n + 3; col <= r; col++) write_cell(box->top_edge, panel);
    set_cell_pos(r + 1, t - 1);
    write_cell(box->top_right, panel);
}

// Writes title on the border row above the current window's inner area and
// repeats the border cell after it up to inner.right, so that a shorter title
// wipes the rest of a longer one.
void set_window_title(const char* title, uint8_t attr) {
    const ScreenRect& in = current_window->inner;
    int row = in.top - 1;
    set_cell_pos(in.left + 1, row);
    for (const char* s = title; *s; s++) write_cell(static_cast<uint8_t>(*s), attr);
    uint8_t border_ch, border_attr;
    console_read_cell(row, in.left, &border_ch, &border_attr);
    int end_row, end_col;
    get_cell_pos(&end_row, &end_col);
    if (end_row != row) return; // the title ran past the end of the row
    for (int col = end_col; col <= in.right; col++) write_cell(border_ch, border_attr);
}

} // namespace kinfolio
