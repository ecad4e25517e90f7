// Drawing the card image into the current window (the card window of the
// form, the peek window): from a line down to the bottom of the window, the
// top rows again after a window over them closed, and the whole card once it
// is chosen. Lines below the window are never built, so drawing fetches only
// the linked cards whose lines show.
#include "form/form.h"

#include "cards/cards.h"
#include "screen/screen.h"

#include <cassert>
#include <cstdio>

namespace kinfolio {

// Writes the text cell by cell: a full row goes on at the start of the next
// one, and nothing is written past the window's last cell, so that drawing
// the bottom row never scrolls the window under the form's line numbers.
// Control bytes are shown as their glyphs.
void put_image_text(const char* text, int length) {
    assert(text != nullptr);
    const Window* w = current_window;
    for (int i = 0; (length < 0 || i < length) && text[i] != '\0'; i++) {
        if (w->cursor_col > w->inner.right) {
            if (w->cursor_row >= w->inner.bottom) return;
            set_cursor(w->cursor_row + 1, w->inner.left);
        }
        if (w->cursor_row < w->inner.top || w->cursor_row > w->inner.bottom) return;
        put_cell(uint8_t(text[i]), colours.text_attr);
    }
}

// Draws the image from line `from` to the bottom of the window.
void draw_card_image(Session& session, int from) {
    assert(session.family.current_card != nullptr);
    Window* w = current_window;
    if (from < 0) from = 0;
    // The lines from `from` on are all redrawn, so the window may simply be
    // set to show `from` first.
    if (from < w->scroll) w->scroll = int16_t(from);
    int last_visible = w->scroll + (w->inner.bottom - w->inner.top);
    if (from > last_visible) return; // nothing of it shows

    char buffer[CARD_LINE_SIZE];
    int comments = comments_line(session);
    for (int n = from; n <= last_visible; n++) {
        move_to(n, 0);
        const char* text = card_image_line(session, buffer, n);
        if (n > comments) {
            draw_comments(comments + 1, text);
            break;
        }
        put_image_text(text, -1);
        clear_to_line_end();
    }
    clear_to_window_end();
}

// Redraws the first n + 2 rows: the window's bottom is raised for the moment
// so that drawing, and its blanking of the rest, stop there.
void redraw_top_lines(Session& session, int n) {
    assert(n >= 0);
    Window* w = current_window;
    uint8_t bottom = w->inner.bottom;
    int top_bottom = w->inner.top + (n < 0 ? 0 : n) + 1;
    if (top_bottom < bottom) w->inner.bottom = uint8_t(top_bottom);
    draw_card_image(session, w->scroll);
    w->inner.bottom = bottom;
}

// The card screen for a chosen card: its name on the tab, the image below.
void show_card_image(Session& session) {
    assert(session.family.current_card != nullptr);
    const char* name = card_name(&session.family.current_card->card, 0);
    char title[NAME_LIMIT + 1];
    // A damaged card's overlong name must not run the tab off the screen.
    snprintf(title, sizeof title, "%.*s", NAME_LIMIT, name ? name : "");
    draw_tab_title(current_window->inner, &SINGLE_BOX, title, colours.text_attr);
    clear_window();
    draw_card_image(session, 0);
}

} // namespace kinfolio
