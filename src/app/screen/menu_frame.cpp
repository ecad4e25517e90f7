// The frame the menus share: a window over MENU_WINDOW (or the one already
// open) with the menu's description, its title and its key line, and a loop
// that runs the action of each listed key until ESC.

#include "screen/screen.h"

#include <cassert>

namespace kinfolio {

const char MENU_TOP_LINE[] = "ESC - Main Menu";

static constexpr ScreenRect MENU_WINDOW = {MENU_WINDOW_LEFT, MENU_WINDOW_TOP, MENU_WINDOW_RIGHT,
                                           MENU_WINDOW_BOTTOM};

int run_menu_frame(Session& session, const MenuFrame* menu) {
    assert(menu != nullptr);
    if (!menu->in_current_window) open_window(MENU_WINDOW);
    for (;;) {
        // Set again on every round: an action's own topic must not stay
        // behind once the menu is back.
        session.help_topic = menu->help_topic;
        clear_window();
        put_lines(menu->description);
        set_window_title(menu->title, colours.top_line_attr);
        show_top_line(menu->top_line != nullptr ? menu->top_line : MENU_TOP_LINE, colours.top_line_attr);
        show_bottom_line(menu->bottom_line, colours.bottom_line_attr);
        int key = get_key();
        if (key == KEY_ESC) break;
        const MenuKey* chosen = nullptr;
        for (int i = 0; i < menu->key_count; i++)
            if (menu->keys[i].key == key) chosen = &menu->keys[i];
        // A listed key whose action is not in this program yet is refused
        // like a key the menu does not know.
        if (chosen == nullptr || chosen->action == nullptr)
            beep(ATTENTION_TONE);
        else
            chosen->action(session);
    }
    if (!menu->in_current_window) close_window();
    return 0;
}

} // namespace kinfolio
