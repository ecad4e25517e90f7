// Output into the current window: clearing, moving with scrolling, and
// writing characters and texts that wrap inside the inner area.
//
// Positions are logical (line, column); line L shows on row
// inner.top + L - scroll while scroll <= L <= scroll + inner.bottom - inner.top.
#include "screen/screen.h"

#include <cstdarg>
#include <cstdio>

namespace kinfolio {

// Blanks rect in text_attr and puts the cursor on its top-left cell.
void clear_rect(ScreenRect rect) {
    console_scroll_up(rect.left, rect.top, rect.right, rect.bottom, 0, colours.text_attr);
    set_cursor(rect.top, rect.left);
}

// Clears the inner area and starts again at logical line 0.
void clear_window() {
    current_window->scroll = 0;
    clear_rect(current_window->inner);
}

// Blanks from the cursor to inner.right when the cursor's row is in the
// window; the cursor stays.
void clear_to_line_end() {
    const Window* w = current_window;
    if (w->cursor_row < w->inner.top || w->cursor_row > w->inner.bottom) return;
    for (int col = w->cursor_col; col <= w->inner.right; col++)
        console_write_cell(w->cursor_row, col, ' ', colours.text_attr);
}

// Blanks the rest of the cursor's line and every row below it.
void clear_to_window_end() {
    clear_to_line_end();
    const Window* w = current_window;
    int first = w->cursor_row + 1;
    if (first < w->inner.top) first = w->inner.top;
    if (first <= w->inner.bottom)
        console_scroll_up(w->inner.left, first, w->inner.right, w->inner.bottom, 0, colours.text_attr);
}

// Scrolls the inner area up by n lines (all of it blanked when n is more
// than the area holds). Returns n, or 0 when n <= 0.
int scroll_window_up(int n) {
    if (n <= 0) return 0;
    const ScreenRect& in = current_window->inner;
    int count = n > in.bottom - in.top ? 0 : n;
    console_scroll_up(in.left, in.top, in.right, in.bottom, count, colours.text_attr);
    return n;
}

// Scrolls the inner area down by n lines; as scroll_window_up.
int scroll_window_down(int n) {
    if (n <= 0) return 0;
    const ScreenRect& in = current_window->inner;
    int count = n > in.bottom - in.top ? 0 : n;
    console_scroll_down(in.left, in.top, in.right, in.bottom, count, colours.text_attr);
    return n;
}

// Moves the cursor to logical (line, col). A negative line means (0, 0); a
// column past the last one means the start of the next line. Scrolls the
// window so that the line is visible. Returns the lines scrolled: positive
// when the content moved up, negative when it moved down.
int move_to(int line, int col) {
    Window* w = current_window;
    const ScreenRect& in = w->inner;
    if (line < 0) {
        line = 0;
        col = 0;
    }
    // Compared unsigned, so a negative column counts as too great.
    if (static_cast<unsigned>(col) > static_cast<unsigned>(in.right - in.left)) {
        col = 0;
        line++;
    }
    int scrolled = 0;
    int last_visible = w->scroll + (in.bottom - in.top);
    if (line > last_visible) {
        scrolled = scroll_window_up(line - last_visible);
        w->scroll = static_cast<int16_t>(w->scroll + scrolled);
    } else if (line < w->scroll) {
        scrolled = -scroll_window_down(w->scroll - line);
        w->scroll = static_cast<int16_t>(line);
    }
    set_cursor(in.top + line - w->scroll, in.left + col);
    return scrolled;
}

// The cursor's logical position in the current window.
void get_position(int* line, int* col) {
    const Window* w = current_window;
    *line = w->cursor_row + w->scroll - w->inner.top;
    *col = w->cursor_col - w->inner.left;
}

// Puts the current window's cursor, cell_pos and the hardware cursor on the
// absolute position (row, col).
void set_cursor(int row, int col) {
    current_window->cursor_row = static_cast<int16_t>(row);
    current_window->cursor_col = static_cast<int16_t>(col);
    set_cell_pos(col, row);
    console_set_cursor(row, col);
}

// Writes one cell at the cursor and moves the cursor one column right.
void put_cell(uint8_t ch, uint8_t attr) {
    const Window* w = current_window;
    console_write_cell(w->cursor_row, w->cursor_col, ch, attr);
    set_cursor(w->cursor_row, w->cursor_col + 1);
}

// Writes n copies of a cell from the cursor; the cursor stays.
void repeat_cell(int n, uint8_t ch, uint8_t attr) {
    const Window* w = current_window;
    set_cell_pos(w->cursor_col, w->cursor_row);
    for (int i = 0; i < n; i++) write_cell(ch, attr);
    set_cell_pos(w->cursor_col, w->cursor_row);
}

// Writes a character as text: "\n" blanks the rest of the line and goes to
// the next one; any other character is written and the cursor advances,
// wrapping a full line and scrolling below the last row.
void put_char(uint8_t ch, uint8_t attr) {
    int line, col;
    if (ch == '\n') {
        clear_to_line_end();
        get_position(&line, &col);
        move_to(line + 1, 0);
        return;
    }
    const Window* w = current_window;
    console_write_cell(w->cursor_row, w->cursor_col, ch, attr);
    get_position(&line, &col);
    move_to(line, col + 1);
}

void put_text(const char* s, uint8_t attr) {
    for (; *s; s++) put_char(static_cast<uint8_t>(*s), attr);
}

// Writes at most n characters of s.
void put_text_n(const char* s, uint8_t attr, int n) {
    for (int i = 0; i < n && s[i]; i++) put_char(static_cast<uint8_t>(s[i]), attr);
}

// Formats into 200 bytes (longer results are cut) and writes the text.
void put_formatted(uint8_t attr, const char* format, ...) {
    char buffer[200];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    put_text(buffer, attr);
}

// Writes each string of the list on a new line in text_attr, up to the
// closing empty string.
void put_lines(const char* const* list) {
    for (; *list != nullptr && (*list)[0] != '\0'; list++) {
        put_char('\n', colours.text_attr);
        put_text(*list, colours.text_attr);
    }
}

void put_lines(TextRows rows) {
    std::vector<const char*> list = rows.texts();
    list.push_back(nullptr);
    put_lines(list.data());
}

} // namespace kinfolio
