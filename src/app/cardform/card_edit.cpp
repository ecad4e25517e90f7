// Editing a card: the name on the card's tab first, then the lines of its
// image from the aka line down, each line editor telling the form where to
// go next (the move codes of form.h).
#include "cardform/cardform.h"

#include "cards/cards.h"
#include "files/files.h"
#include "screen/screen.h"
#include "form/form.h"

#include <cassert>
#include <cstdio>

namespace kinfolio {

static const ScreenRect NAME_WINDOW = {24, 6, 76, 11}; // the primary name's form
static const char EDIT_CARD_TOPIC[] = "edit card";
static const char EDIT_CARD_BOTTOM_LINE[] =
    "RTN - Enter   \x19 - Next Line   \x18 - Prev Line   F6 - How Related";

// Keeps the session's card_form_level at the form's window while edit_card
// runs.
struct CardFormLevel {
    explicit CardFormLevel(Session& session) : session(session) { session.card_form_level = window_top; }
    ~CardFormLevel() { session.card_form_level = -1; }
    Session& session;
};

int card_move(int line, int code) {
    switch (code) {
        case KEY_ENTER:
        case KEY_DOWN:
        case 'Y': return line + 1;
        case KEY_UP: return line - 1;
        case KEY_ESC: return -1;
        default:
            if (code >= 1 && code <= 5) return line + 4 - code;
            return 0;
    }
}

void card_show_line(Session& session, int n) {
    Window* w = current_window;
    int scrolled = move_to(n, 0);
    if (scrolled > 0) {
        // The lines the scrolling brought in at the bottom.
        int from = n - scrolled + 1;
        draw_card_image(session, from > w->scroll ? from : w->scroll);
    } else if (scrolled < 0) {
        redraw_top_lines(session, -scrolled);
    }
    move_to(n, 0);
}

// Shows the card's primary name on the tab again.
static void redraw_tab(Session& session) {
    const char* name = card_name(&session.family.current_card->card, 0);
    char title[NAME_LIMIT + 1];
    snprintf(title, sizeof title, "%.*s", NAME_LIMIT, name ? name : "");
    draw_tab_title(current_window->inner, &SINGLE_BOX, title, colours.text_attr);
}

// The question on the tab row: the window's text area is raised by one row
// for the moment, so that its line 0 is the row of the tab's title.
static int confirm_tab_name() {
    Window* w = current_window;
    ScreenRect inner = w->inner;
    int16_t scroll = w->scroll;
    w->inner.top = uint8_t(inner.top - 1);
    w->scroll = 0;
    int answer = confirm_entry(0);
    w->inner = inner;
    w->scroll = scroll;
    return answer;
}

static void show_edit_prompts(Session& session) {
    session.help_topic = EDIT_CARD_TOPIC;
    show_bottom_line(EDIT_CARD_BOTTOM_LINE, colours.bottom_line_attr);
}

int edit_card(Session& session) {
    assert(session.family.current_card != nullptr);
    CardFormLevel level(session);
    session.help_topic = EDIT_CARD_TOPIC;
    // A card that breaks its layout is shown for looking only: editing it
    // would change its index keys although the card itself can never be
    // filed, and the index and the file would then disagree for good.
    if (!check_card_layout(&session.family.current_card->card).is_ok()) {
        message_box("Card # %d is damaged and cannot be changed",
                    card_number(&session.family.current_card->card));
        return KEY_ESC;
    }
    // A read-only pair is looked at, never changed: the card stays as shown.
    if (refuse_read_only_change(session.family)) return KEY_ESC;
    // The form's own keys are named from its first question on: the list the
    // card was chosen from has closed, and its keys do not apply here.
    show_edit_prompts(session);
    int answer = confirm_tab_name();
    if (answer == KEY_ESC) return KEY_ESC;
    text_changed = false;
    if (answer == 'N') {
        open_window(NAME_WINDOW);
        edit_name(session, session.family.current_card, NAME_WIDTH, 0, -1);
        close_window();
        redraw_tab(session);
        redraw_top_lines(session, 1);
    }

    int line = 0;
    int code = KEY_ENTER;
    for (;;) {
        show_edit_prompts(session);
        // The card must stay in memory while its lines are edited.
        DeskEntry* card = session.family.current_card;
        card_pin(card);
        code = edit_card_line(session, line);
        card_unpin(card);
        if (text_changed) {
            card_mark_changed(session.family.current_card);
            card_set_flags(&session.family.current_card->card,
                           uint8_t(card_flags(&session.family.current_card->card) | FLAG_EDITED));
            text_changed = false;
        }
        if (code == KEY_ESC) return KEY_ESC;
        int next = card_move(line, code);
        if (next < 0) return code;
        if (code >= 1 && code <= 5) card_show_line(session, next);
        line = next;
    }
}

} // namespace kinfolio
