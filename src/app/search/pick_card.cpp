// Naming a card: the search menu in its own window, and in choosing mode the
// chosen card taken onto the desk.
#include <cstring>

#include "search/search.h"
#include "file_dialogs/file_dialogs.h"
#include "files/files.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

constexpr ScreenRect CHOOSE_WINDOW = {22, 9, 76, 22};
constexpr ScreenRect REPORT_WINDOW = {18, 5, 76, 22};

DeskEntry* pick_card(Session& session, int report_mode, DeskEntry* current) {
    // Only the number is kept: opening the pair and the window may give the
    // card up to make room, and it is read again for the menu.
    int current_number = current ? card_number(&current->card) : 0;
    if (!data_file_ensure_open(session, session.family.data_file_name)) return nullptr;
    open_window(report_mode ? REPORT_WINDOW : CHOOSE_WINDOW);
    CardSummary summary;
    memset(&summary, 0, sizeof summary);
    if (current_number != 0) card_summary(session.family, current_number, &summary);

    int key;
    do {
        clear_window();
        key = search_menu(session, report_mode, &summary);
    } while (key != KEY_ENTER && key != KEY_ESC);

    DeskEntry* chosen = nullptr;
    // The number is checked again: the card may have gone since it was listed.
    if (!report_mode && key == KEY_ENTER && summary.number >= 1 &&
        summary.number <= session.family.highest_number)
        chosen = desk_take(session.family, summary.number);
    close_window();
    return chosen;
}

} // namespace kinfolio
