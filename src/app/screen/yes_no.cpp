// The yes/no answer field, the "is this entry OK?" question of a card line,
// and the rule for moving between the fields of a form.
#include "screen/screen.h"

#include <cassert>

namespace kinfolio {

// Writes "Yes" or "No " at (col, row) in attr.
static void write_answer(int col, int row, int answer, uint8_t attr) {
    set_cell_pos(col, row);
    const char* word = answer == 'Y' ? "Yes" : "No ";
    for (const char* s = word; *s; s++) write_cell(static_cast<uint8_t>(*s), attr);
}

constexpr int ANSWER_WIDTH = 3; // "Yes" / "No "

// Shows the answer at cell_pos, highlighted while it is being chosen. Y and N
// change it; Enter, ESC, Up, Down (Tab as Enter, Shift+Tab as Up) end it.
// When the question stands at the window's cursor, the cursor moves past the
// answer afterwards, so that the next text of the window begins after it and
// a line end there does not wipe it.
int ask_yes_no(int default_answer, int* answer) {
    assert(default_answer == 'Y' || default_answer == 'N');
    int row, col;
    get_cell_pos(&row, &col);
    const Window* w = current_window;
    bool at_cursor = w->cursor_row == row && w->cursor_col == col && col + ANSWER_WIDTH <= w->inner.right;
    *answer = default_answer;
    int key = default_answer;
    for (;;) {
        key = to_upper(key);
        if (key == 'Y' || key == 'N') {
            *answer = key;
            write_answer(col, row, key, colours.entry_attr);
        } else if (key == KEY_ESC || key == KEY_UP || key == KEY_DOWN || key == KEY_ENTER || key == KEY_TAB ||
                   key == KEY_SHIFT_TAB) {
            break;
        } else {
            beep(REFUSAL_TONE);
        }
        key = get_key();
    }
    write_answer(col, row, *answer, colours.text_attr);
    if (at_cursor) set_cursor(row, col + ANSWER_WIDTH);
    if (key == KEY_SHIFT_TAB) return KEY_UP;
    if (key == KEY_TAB) return KEY_ENTER;
    return key;
}

// Asks "<- Is this entry OK? " at column 52 of the logical line and puts back
// the 26 cells it covered. Returns 'N' for a no (whatever key ended it),
// otherwise the ending key.
int confirm_entry(int line) {
    uint8_t kept[26 * 2];
    move_to(line, 52);
    int row, col;
    get_cell_pos(&row, &col);
    save_cursor = kept;
    save_cells(26);

    put_text("<- Is this entry OK? ", colours.entry_attr);
    int answer = 'Y';
    int key = ask_yes_no('Y', &answer);

    set_cell_pos(col, row);
    save_cursor = kept;
    restore_cells(26);
    save_cursor = nullptr;
    return answer == 'N' ? 'N' : key;
}

// The field of a form that follows a field ended by key: Enter the next, Up
// the one before, Down -1 (leave the group), any other key 0.
int next_field_index(int key, int index) {
    switch (key) {
        case KEY_ENTER: return index + 1;
        case KEY_UP: return index - 1;
        case KEY_DOWN: return -1;
        default: return 0;
    }
}

} // namespace kinfolio
