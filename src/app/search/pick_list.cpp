// The scrolling card list. It holds no items of its own: a pair of step
// functions gives the next and the previous card, so that one list runs over
// the desk, over card numbers and over the name index.
//
// Invariants while the list runs:
//   1. The highlighted line shows the card in *summary, and the step
//      functions' position is on that card.
//   2. The window's lines 0..lines-1 show consecutive items; the list never
//      shows a wrap: at either end the tone sounds and the highlight stays.
//   3. The window is never scrolled by moving the cursor (its scroll stays 0):
//      lines are written cell by cell, clipped to the window, and the contents
//      move only through scroll_window_up / scroll_window_down.
#include <cstdio>
#include <cstring>

#include "search/search.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

static const char BOTTOM_LINE_ONE[] = "\x19 - Down   \x18 - Up   F9 - Peek  RTN - Selection";
static const char BOTTOM_LINE_SEVERAL[] =
    "\x19 Down   \x18 Up   \x1a Select   \x1b De-select  F9 - Peek  RTN Finished";

// Writes text from the cursor without wrapping: nothing beyond the window's
// last column is written.
static void put_clipped(const char* text, uint8_t attr) {
    const Window* w = current_window;
    for (; *text && w->cursor_col <= w->inner.right; text++) put_cell(uint8_t(*text), attr);
}

static const char* status_name(const CardSummary* summary) {
    return summary->status < CARD_STATUS_COUNT ? CARD_STATUS_NAMES[summary->status] : "";
}

// The mark column of the several-cards list: "->" for a card in the report list.
static const char* report_mark(Session& session, const CardSummary* summary) {
    return report_list_find(session.family.report_list, summary->number) ? "->" : "  ";
}

// Draws the summary on `line`: the name in the normal attribute, or in the
// entry-field attribute when highlighted.
static void draw_line(Session& session, int mode, int line, const CardSummary* summary, bool highlighted) {
    move_to(line, 0);
    clear_to_line_end();
    move_to(line, 1);
    if (mode == PICK_SEVERAL) put_clipped(report_mark(session, summary), colours.text_attr);
    char text[80];
    if (!highlighted) {
        snprintf(text, sizeof text, "%-34s %-5d  %s", summary->name, summary->number, status_name(summary));
        put_clipped(text, colours.text_attr);
        return;
    }
    put_clipped(summary->name, colours.entry_attr);
    move_to(line, mode == PICK_SEVERAL ? 38 : 36);
    snprintf(text, sizeof text, "%-5d  %s", summary->number, status_name(summary));
    put_clipped(text, colours.text_attr);
}

int pick_list(Session& session, int mode, PickStep prev, PickStep next, int key, int* position,
              CardSummary* summary, const char* title) {
    const CardSummary before = *summary;
    const Window* w = current_window;
    const int lines = w->inner.bottom - w->inner.top + 1;

    show_bottom_line(mode == PICK_SEVERAL ? BOTTOM_LINE_SEVERAL : BOTTOM_LINE_ONE, colours.bottom_line_attr);
    char shown_title[81];
    snprintf(shown_title, sizeof shown_title, "%.*s", w->inner.right - w->inner.left, title);
    set_window_title(shown_title, colours.top_line_attr);
    show_top_line("ESC - Previous Menu", colours.top_line_attr);
    clear_window();

    // Fill the window from its first line; at the end of the list step back
    // onto the last real item.
    int drawn = 0;
    while (drawn < lines) {
        int result = next(session, key, summary, position);
        if (result < 0) return 0;
        if (result > 0) {
            if (prev(session, key, summary, position) < 0) return 0;
            break;
        }
        draw_line(session, mode, drawn, summary, false);
        drawn++;
    }
    if (summary->number == 0) {
        // Nothing to list (every item passed over, an empty index).
        *summary = before;
        beep(ATTENTION_TONE);
        return KEY_ESC;
    }
    for (int i = 1; i < drawn; i++)
        if (prev(session, key, summary, position) < 0) return 0;

    int highlight = 0;
    for (;;) {
        session.help_topic = mode == PICK_SEVERAL ? "select multiples from list" : "select from list";
        draw_line(session, mode, highlight, summary, true);
        int pressed = get_key();
        draw_line(session, mode, highlight, summary, false);

        if (mode == PICK_SEVERAL && pressed == KEY_RIGHT) {
            report_list_add(session.family, summary->number);
        } else if (mode == PICK_SEVERAL && pressed == KEY_LEFT) {
            report_list_remove(session.family.report_list, summary->number);
        } else if (pressed == KEY_ESC) {
            return KEY_ESC;
        } else if (pressed == KEY_ENTER) {
            return KEY_ENTER;
        } else if (pressed == KEY_F9) {
            peek_card(session, summary->number);
        } else if (pressed == KEY_UP || pressed == KEY_SHIFT_TAB) {
            int result = prev(session, key, summary, position);
            if (result < 0) return 0;
            if (result == 0) {
                if (highlight > 0)
                    highlight--;
                else
                    scroll_window_down(1);
            } else {
                beep(ATTENTION_TONE);
                if (next(session, key, summary, position) < 0) return 0;
            }
        } else if (pressed == KEY_DOWN || pressed == KEY_TAB) {
            int result = next(session, key, summary, position);
            if (result < 0) return 0;
            if (result == 0) {
                if (highlight < lines - 1)
                    highlight++;
                else
                    scroll_window_up(1);
            } else {
                beep(ATTENTION_TONE);
                if (prev(session, key, summary, position) < 0) return 0;
            }
        } else {
            beep(ATTENTION_TONE);
        }
    }
}

} // namespace kinfolio
