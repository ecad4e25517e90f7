// Drawing a card's comment text: one window line for each line of the text.
// A line ends with a newline (10) or with the byte 138, a newline with its
// top bit set, which the text editor writes where it wrapped a line.
#include "form/form.h"

#include "screen/screen.h"

#include <cassert>

namespace kinfolio {

static const unsigned char WRAPPED_LINE_END = 138;

// True when ch ends a comment line.
static bool comment_line_end(char ch) {
    return ch == '\n' || (unsigned char)ch == WRAPPED_LINE_END;
}

// Draws the comment text from window line `start` while its lines are visible.
void draw_comments(int start, const char* text) {
    assert(text != nullptr);
    const Window* w = current_window;
    int last_visible = w->scroll + (w->inner.bottom - w->inner.top);
    const char* line_start = text;
    for (int line = start; line <= last_visible; line++) {
        const char* end = line_start;
        while (*end != '\0' && !comment_line_end(*end)) end++;
        // Lines scrolled off above the window are passed over.
        if (line >= w->scroll) {
            move_to(line, 0);
            put_image_text(line_start, int(end - line_start));
            clear_to_line_end();
        }
        if (*end == '\0') return;
        line_start = end + 1;
    }
}

} // namespace kinfolio
