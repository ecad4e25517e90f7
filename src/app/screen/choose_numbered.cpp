// The numbered choice: a few texts listed below a question, one of them
// highlighted, picked with Up, Down or the item's number key, and replaced by the
// chosen text when the choice ends.
#include <cassert>

#include "screen/screen.h"

namespace kinfolio {

// Draws item i on its line: the number in the normal attribute, the text in
// `attr` at column 7.
static void draw_item(int first_line, const char* const* items, int i, uint8_t attr) {
    move_to(first_line + i, 0);
    put_formatted(colours.text_attr, "  %2d -", i + 1);
    move_to(first_line + i, 7);
    put_text(items[i], attr);
}

// True when key is one of the zero-ended list (nullptr: none).
static bool is_extra_key(const int* extra_keys, int key) {
    for (; extra_keys != nullptr && *extra_keys != 0; extra_keys++)
        if (*extra_keys == key) return true;
    return false;
}

int choose_numbered(const char* const* items, int count, int* index) {
    return choose_numbered_or_key(items, count, index, nullptr);
}

int choose_numbered_or_key(const char* const* items, int count, int* index, const int* extra_keys) {
    assert(items && index);
    assert(count > 0);
    if (count <= 0) return KEY_ESC;
    if (*index < 0 || *index >= count) *index = 0;

    int line, col;
    get_position(&line, &col);
    int first_line = line + 1;
    for (int i = 0; i < count; i++) put_formatted(colours.text_attr, "\n  %2d - %s", i + 1, items[i]);

    for (;;) {
        draw_item(first_line, items, *index, colours.entry_attr);
        int key = get_key();
        int chosen = *index;
        if (key == KEY_ENTER || key == KEY_TAB || key == KEY_ESC || key == KEY_SHIFT_TAB) {
            move_to(first_line, 0);
            clear_to_window_end();
            put_formatted(colours.text_attr, "  %s", items[*index]);
            if (key == KEY_TAB) return KEY_ENTER;
            if (key == KEY_SHIFT_TAB) return KEY_UP;
            return key;
        } else if (key == KEY_UP) {
            chosen = *index > 0 ? *index - 1 : count - 1;
        } else if (key == KEY_DOWN) {
            chosen = *index < count - 1 ? *index + 1 : 0;
        } else if (is_extra_key(extra_keys, key)) {
            return key;
        } else if (key >= '1' && key < '1' + count) {
            chosen = key - '1';
        } else {
            beep(REFUSAL_TONE);
            continue;
        }
        if (chosen != *index) {
            draw_item(first_line, items, *index, colours.text_attr);
            *index = chosen;
            text_changed = true;
        }
    }
}

} // namespace kinfolio
