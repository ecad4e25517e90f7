// A look at one card in a window over the whole screen, without disturbing the
// card the form works on.
#include <cstdio>
#include <cstring>

#include "form/form.h"
#include "screen/screen.h"

namespace kinfolio {

// The card image of current_card, from its first line, in the peek window
// just opened (scrolled to the top).
static void draw_peek_image(Session& session) {
    draw_card_image(session, 0);
}

void peek_card(Session& session, int number) {
    if (number == 0) {
        message_box("%s, No member selected", "Peek at Card");
        return;
    }
    DeskEntry* entry = card_get(session.family, number);
    if (!entry) {
        message_box("Card # %d not found", number);
        return;
    }
    // Pinned for the time of the look: drawing fetches the linked cards, which
    // must not push this one out of the cache.
    card_pin(entry);
    DeskEntry* saved_card = session.family.current_card;
    session.family.current_card = entry;
    char saved_bottom[sizeof bottom_line_text];
    memcpy(saved_bottom, bottom_line_text, sizeof saved_bottom);

    open_window(FULL_SCREEN);
    const char* name = card_name(&entry->card, 0);
    char title[64];
    snprintf(title, sizeof title, "PEEK at Card: %s", name ? name : "");
    set_window_title(title, colours.top_line_attr);
    show_bottom_line("Press any key", colours.bottom_line_attr);
    draw_peek_image(session);
    get_key();
    close_window();

    memcpy(bottom_line_text, saved_bottom, sizeof saved_bottom);
    session.family.current_card = saved_card;
    card_unpin(entry);
}

} // namespace kinfolio
