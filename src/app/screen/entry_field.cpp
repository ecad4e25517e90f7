// The one-line entry field: typing, overwrite and insert modes, cursor keys,
// deleting; the keys that end a field.
#include "screen/screen.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

bool insert_mode = false;
bool text_changed = false;
bool file_name_chars = false;

// Shows work[from..width) at (line, col + from) in attr.
static void draw_field(int line, int col, const char* work, int from, int width, uint8_t attr) {
    move_to(line, col + from);
    for (int i = from; i < width; i++) put_cell(static_cast<uint8_t>(work[i]), attr);
}

// Puts the cursor on position p of the field. Past the last character of a
// field that ends at the window's right side the cursor stands on the cell
// after it, on the same line: moving there as text would wrap to the next
// line and could scroll the window.
static void place_cursor(int line, int col, int p) {
    const ScreenRect& in = current_window->inner;
    if (p == 0 || col + p <= in.right - in.left) {
        move_to(line, col + p);
        return;
    }
    move_to(line, col + p - 1);
    set_cursor(current_window->cursor_row, current_window->cursor_col + 1);
}

// Deletes the character at p: the rest moves one place left and a blank
// comes in at the end. At p = width the field's last character is blanked.
static void delete_at(char* work, int p, int width) {
    for (int i = p; i < width - 1; i++) work[i] = work[i + 1];
    work[width - 1] = ' ';
    text_changed = true;
}

// True when the field stores the key as a character: what char_allowed takes,
// and the code page's letters and signs beyond ASCII (128..254), which the
// keyboard gives for letters typed such as ü or Å. A file name takes none of
// them.
static bool field_takes_char(int key) {
    if (char_allowed(key)) return true;
    return !file_name_chars && key >= 128 && key <= 254;
}

// The ending key of a field for the key pressed: Tab as Enter, Shift+Tab as Up.
int field_ending_key(int key) {
    switch (key) {
        case KEY_TAB: return KEY_ENTER;
        case KEY_SHIFT_TAB: return KEY_UP;
        case KEY_ENTER:
        case KEY_ESC:
        case KEY_UP:
        case KEY_DOWN: return key;
        default: return 0;
    }
}

// Edits text in a field of width characters at logical (line, col) of the
// current window. text must hold width + 1 bytes; it is written back (trailing
// blanks cut) whenever text_changed is set, which ESC does not undo.
int edit_field(int line, int col, char* text, int width, uint8_t attr) {
    assert(width >= 1 && width <= FIELD_MAX_WIDTH);
    if (width < 1) width = 1;
    if (width > FIELD_MAX_WIDTH) width = FIELD_MAX_WIDTH;

    char work[FIELD_MAX_WIDTH + 1];
    int length = static_cast<int>(strnlen(text, width));
    std::memcpy(work, text, length);
    std::memset(work + length, ' ', width - length);
    work[width] = '\0';
    set_cursor_shape(insert_mode ? CURSOR_BLOCK : CURSOR_UNDERLINE);
    draw_field(line, col, work, 0, width, attr);

    int p = 0;
    int result = 0;
    while (result == 0) {
        place_cursor(line, col, p);
        int key = get_key();
        if (field_takes_char(key)) {
            if (p >= width) {
                beep(REFUSAL_TONE);
                continue;
            }
            text_changed = true;
            if (insert_mode) {
                std::memmove(work + p + 1, work + p, width - p - 1);
                work[p] = static_cast<char>(key);
                draw_field(line, col, work, p, width, attr);
            } else {
                work[p] = static_cast<char>(key);
                put_cell(static_cast<uint8_t>(key), attr);
            }
            p++;
            continue;
        }
        switch (key) {
            case KEY_HOME: p = 0; break;
            case KEY_END:
                p = width - 1;
                while (p > 0 && work[p] == ' ') p--;
                p++;
                break;
            case KEY_RIGHT:
                if (p < width)
                    p++;
                else
                    beep(REFUSAL_TONE);
                break;
            case KEY_LEFT:
                if (p > 0)
                    p--;
                else
                    beep(REFUSAL_TONE);
                break;
            case KEY_BACKSPACE:
                if (p > 0) {
                    p--;
                    delete_at(work, p, width);
                    draw_field(line, col, work, p, width, attr);
                } else {
                    beep(REFUSAL_TONE);
                }
                break;
            case KEY_DEL:
                delete_at(work, p, width);
                // At p = width the blanked last cell is redrawn too.
                draw_field(line, col, work, p < width ? p : width - 1, width, attr);
                break;
            case KEY_INS:
                insert_mode = !insert_mode;
                set_cursor_shape(insert_mode ? CURSOR_BLOCK : CURSOR_UNDERLINE);
                break;
            default:
                result = field_ending_key(key);
                if (result == 0) beep(REFUSAL_TONE);
                break;
        }
    }

    draw_field(line, col, work, 0, width, colours.text_attr);
    set_cursor_shape(CURSOR_HIDDEN);
    if (text_changed) {
        int end = width;
        while (end > 0 && work[end - 1] == ' ') end--;
        work[end] = '\0';
        std::memcpy(text, work, end + 1);
    }
    return result;
}

// edit_field for a field of the card image: a field left empty is drawn as the
// image draws an empty field, a row of underscores, not as blanks.
int edit_form_field(int line, int col, char* text, int width, uint8_t attr) {
    int key = edit_field(line, col, text, width, attr);
    if (text[0] == '\0') {
        move_to(line, col);
        for (int i = 0; i < width; i++) put_cell('_', colours.text_attr);
    }
    return key;
}

} // namespace kinfolio
