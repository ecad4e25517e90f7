// Raw cell access: writing and reading the cells of the screen at cell_pos,
// bypassing the windows, and saving rectangles under the message boxes.
//
// cell_pos is an offset into the 80 x 25 cell buffer, 2 bytes a cell, so a run
// of cells that passes column 79 continues at column 0 of the next row.
// Cells beyond the last row are dropped on write and read as blanks.
#include "screen/screen.h"

#include <cassert>

namespace kinfolio {

uint16_t cell_pos = 0;
uint8_t* save_cursor = nullptr;

static const int ROW_BYTES = SCREEN_COLS * 2;

// Sets cell_pos to (col, row).
void set_cell_pos(int col, int row) {
    cell_pos = static_cast<uint16_t>(row * ROW_BYTES + col * 2);
}

// Gives cell_pos back as row and column.
void get_cell_pos(int* row, int* col) {
    *row = cell_pos / ROW_BYTES;
    *col = (cell_pos % ROW_BYTES) / 2;
}

// The cell `index` cells after cell_pos, as row and column.
static void cell_at(int index, int* row, int* col) {
    int offset = cell_pos / 2 + index;
    *row = offset / SCREEN_COLS;
    *col = offset % SCREEN_COLS;
}

// Writes one cell at cell_pos and advances cell_pos by one cell.
void write_cell(uint8_t ch, uint8_t attr) {
    int row, col;
    cell_at(0, &row, &col);
    console_write_cell(row, col, ch, attr);
    cell_pos = static_cast<uint16_t>(cell_pos + 2);
}

// Writes a string from cell_pos in text_attr.
void write_text_at(const char* s) {
    for (; *s; s++) write_cell(static_cast<uint8_t>(*s), colours.text_attr);
}

// Copies n cells from cell_pos to save_cursor; cell_pos stays.
void save_cells(int n) {
    assert(save_cursor != nullptr);
    for (int i = 0; i < n; i++) {
        int row, col;
        cell_at(i, &row, &col);
        console_read_cell(row, col, &save_cursor[0], &save_cursor[1]);
        save_cursor += 2;
    }
}

// Copies n cells from save_cursor to cell_pos; cell_pos stays.
void restore_cells(int n) {
    assert(save_cursor != nullptr);
    for (int i = 0; i < n; i++) {
        int row, col;
        cell_at(i, &row, &col);
        console_write_cell(row, col, save_cursor[0], save_cursor[1]);
        save_cursor += 2;
    }
}

// Saves width x height cells at (left, top) into buffer, row after row.
void save_rect(int left, int top, int width, int height, uint8_t* buffer) {
    uint16_t kept = cell_pos;
    save_cursor = buffer;
    for (int row = top; row < top + height; row++) {
        set_cell_pos(left, row);
        save_cells(width);
    }
    save_cursor = nullptr;
    cell_pos = kept;
}

// Puts a rectangle saved by save_rect back onto the screen.
void restore_rect(int left, int top, int width, int height, const uint8_t* buffer) {
    uint16_t kept = cell_pos;
    save_cursor = const_cast<uint8_t*>(buffer); // restore_cells only reads through it
    for (int row = top; row < top + height; row++) {
        set_cell_pos(left, row);
        restore_cells(width);
    }
    save_cursor = nullptr;
    cell_pos = kept;
}

// Writes one row of the message frame: a left character, width - 2 middle
// characters, a right character.
static void frame_row(int left, int row, int width, uint8_t first, uint8_t middle, uint8_t last,
                      uint8_t middle_attr) {
    set_cell_pos(left, row);
    write_cell(first, colours.border_attr);
    for (int i = 0; i < width - 2; i++) write_cell(middle, middle_attr);
    write_cell(last, colours.border_attr);
}

// Draws the double-line frame of a message box, its inside blanked.
void draw_message_frame(int left, int top, int width, int height) {
    assert(width >= 2 && height >= 2);
    uint16_t kept = cell_pos;
    frame_row(left, top, width, 0xC9, 0xCD, 0xBB, colours.border_attr);
    for (int row = top + 1; row < top + height - 1; row++)
        frame_row(left, row, width, 0xBA, ' ', 0xBA, colours.text_attr);
    frame_row(left, top + height - 1, width, 0xC8, 0xCD, 0xBC, colours.border_attr);
    cell_pos = kept;
}

// Saves what lies under the rectangle (only when no message box is up, so the
// buffer keeps what lay under the first box) and draws the message frame.
void save_and_box_rect(int left, int top, int width, int height, uint8_t* buffer) {
    if (message_box_level == 0) save_rect(left, top, width, height, buffer);
    draw_message_frame(left, top, width, height);
}

} // namespace kinfolio
