// The Get Card menu: the search menu names a card, the card form edits it, and
// the search menu comes back with that card preselected, until the user leaves
// the search menu without a card.

#include "cards/cards.h"
#include "form/form.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "search/search.h"
#include "cardform/cardform.h"

namespace kinfolio {

static const char CARD_TAB_TITLE[] = "CARD";

int get_card_menu(Session& session) {
    open_tab_window(CARD_TAB_TITLE);
    session.family.current_card = nullptr;
    for (;;) {
        show_top_line(MENU_TOP_LINE, colours.top_line_attr);
        // pick_card also opens a data file pair when none is open.
        session.family.current_card = pick_card(session, 0, session.family.current_card);
        if (session.family.current_card == nullptr) break;
        // Pinned while the form works on it, so that memory pressure cannot
        // take it away from under the form.
        card_pin(session.family.current_card);
        show_top_line("ESC - Search Menu", colours.top_line_attr);
        show_card_image(session); // the name on the tab, the image from line 0
        edit_card(session);
        // The form leaves current_card as it found it; should the card have
        // left memory meanwhile, current_card is none and there is no pin to
        // take back.
        if (session.family.current_card != nullptr) card_unpin(session.family.current_card);
    }
    close_window();
    return 0;
}

} // namespace kinfolio
