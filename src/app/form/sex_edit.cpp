// The one-character sex field of the card form and of the creation dialogue.
#include "form/form.h"

#include "cards/cards.h"
#include "screen/screen.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

// Shows the sex character of flags at (line, col) and leaves the cursor on it.
static void show_sex(int line, int col, uint8_t flags, uint8_t attr) {
    move_to(line, col);
    put_cell(uint8_t(SEX_CHARS[flags & SEX_MASK]), attr);
    move_to(line, col);
}

// Reads keys until one ends the field; the sex keys change the code at once.
int edit_sex(int line, int col, uint8_t* flags, uint8_t attr) {
    assert(flags != nullptr);
    const int start = *flags & SEX_MASK;
    set_cursor_shape(CURSOR_UNDERLINE);
    show_sex(line, col, *flags, attr);
    int result = 0;
    while (result == 0) {
        int key = to_upper(get_key());
        const char* sex = (key > 0 && key < 256) ? strchr(SEX_CHARS, key) : nullptr;
        if (sex != nullptr) {
            *flags = uint8_t((*flags & ~SEX_MASK) | ((sex - SEX_CHARS) & SEX_MASK));
            show_sex(line, col, *flags, attr);
            continue;
        }
        result = field_ending_key(key);
        if (result == 0) beep(REFUSAL_TONE);
    }
    if ((*flags & SEX_MASK) != start) text_changed = true;
    show_sex(line, col, *flags, colours.text_attr);
    set_cursor_shape(CURSOR_HIDDEN);
    return result;
}

} // namespace kinfolio
