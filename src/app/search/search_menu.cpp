// The search menu: the card chosen so far, and the ways to choose another one
// (the desk, a new card, by number, by full name, by first name, and through
// the trees of the chosen card). In report mode the lists fill the report
// list and F3 empties it.
#include "search/search.h"
#include "charts/charts.h"
#include "screen/screen.h"
#include "storage/storage.h"
#include "form/form.h"

namespace kinfolio {

static constexpr char MENU_LINES[][33] = {
    "\nF4 - Search for card by number", "\nF5 - Search by full name",   "\nF6 - Search by first name",
    "\nF7 - Search by ancestors",       "\nF8 - Search by descendents", "\nF9 - Search by sound of surname",
    "\nF10 - Search by place and date",
};

// The "Create a new card" dialogue: it fills the summary with the new card and
// returns its ending key (Return when the card was created).
static int create_card_for_menu(Session& session, CardSummary* summary) {
    return card_create(session, summary);
}

// The ancestor (ancestors true) or descendant tree of the summary's card,
// from which Return chooses a card into the summary. The chart leaves the
// person highlighted last in the summary however it ends; only Return ends
// the menu.
static int search_tree_for_menu(Session& session, CardSummary* summary, bool ancestors) {
    int key = show_family_chart(session, summary, ancestors ? KEY_F7 : KEY_F8);
    return key == KEY_ENTER ? KEY_ENTER : KEY_ESC;
}

static void draw_menu(int report_mode, const CardSummary* summary) {
    clear_window();
    if (summary->number != 0)
        put_formatted(colours.text_attr, "\n %-32s %-5d  %s", summary->name, summary->number,
                      summary->status < CARD_STATUS_COUNT ? CARD_STATUS_NAMES[summary->status] : "");
    else
        put_text("\n", colours.text_attr);
    put_text("\n\nF2 - See cards on desk", colours.text_attr);
    put_text(report_mode ? "\nF3 - Erase List" : "\nF3 - Create a new card", colours.text_attr);
    for (const char* line : MENU_LINES) put_text(line, colours.text_attr);
}

// A notice in the cleared window, then a key.
static void notice(const char* text) {
    clear_window();
    put_text(text, colours.text_attr);
    get_key();
}

int search_menu(Session& session, int report_mode, CardSummary* summary) {
    const int mode = report_mode ? PICK_SEVERAL : PICK_ONE;
    for (;;) {
        session.help_topic = "search menu";
        show_bottom_line("", colours.bottom_line_attr);
        set_window_title("", colours.top_line_attr);
        show_top_line("ESC - No Selection", colours.top_line_attr);
        draw_menu(report_mode, summary);

        int key = get_key();
        int result = 0;
        switch (key) {
            case KEY_F2: {
                int position = 0;
                if (session.family.desk_count > 0)
                    result = pick_list(session, mode, pick_list_desk_prev, pick_list_desk_next, 0, &position,
                                       summary, "Cards on Desk");
                else
                    notice(" No cards are on the desk\n PRESS ANY KEY");
                break;
            }
            case KEY_F3:
                if (report_mode) {
                    report_list_clear(session.family.report_list);
                    notice("\n Report List Cleared\n PRESS ANY KEY");
                } else {
                    result = create_card_for_menu(session, summary);
                }
                break;
            case KEY_F4: result = search_by_number(session, report_mode, summary); break;
            case KEY_F5: result = search_by_name(session, report_mode, summary, NAME_KEY); break;
            case KEY_F6: result = search_by_name(session, report_mode, summary, FIRST_NAME_KEY); break;
            case KEY_F7: result = search_tree_for_menu(session, summary, true); break;
            case KEY_F8: result = search_tree_for_menu(session, summary, false); break;
            case KEY_F9: result = search_by_sound(session, report_mode, summary); break;
            case KEY_F10: result = search_by_events(session, report_mode, summary); break;
            case KEY_ENTER:
            case KEY_ESC: return key;
            default: beep(ATTENTION_TONE); break;
        }
        if (result == KEY_ENTER) return KEY_ENTER;
    }
}

} // namespace kinfolio
