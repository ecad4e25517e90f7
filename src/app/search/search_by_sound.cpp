// Looking cards up by the sound of a surname: Smyth finds Smith and Schmidt,
// Meyer finds Maier and Mayer, through every name of the full-name index.
#include <cstdio>

#include "files/files.h"
#include "kinship/kinship.h"
#include "screen/screen.h"
#include "search/search.h"

namespace kinfolio {

int search_by_sound(Session& session, int report_mode, CardSummary* summary) {
    if (file_is_empty_notice(session.family)) return KEY_ESC;
    clear_window();
    show_top_line("ESC - No Search", colours.top_line_attr);
    set_window_title("Search by sound of surname", colours.top_line_attr);
    session.help_topic = "sound search";
    put_text("\n\nSurname that sounds like:", colours.text_attr);
    int line, col;
    get_position(&line, &col);
    char typed[SEARCH_TEXT_LIMIT + 1] = "";
    if (edit_field(line, col, typed, SEARCH_TEXT_LIMIT - 6, colours.entry_attr) == KEY_ESC) return KEY_ESC;
    if (dm_soundex(surname_of(typed).c_str()).empty()) {
        beep(ATTENTION_TONE);
        return KEY_ESC;
    }
    int status = 0;
    session.match_list = cards_sounding_like(session.family, typed, &status);
    if (status < 0) {
        message_box("Data base error - %s", "the index could not be read");
        return 0;
    }
    char title[80];
    snprintf(title, sizeof title, "Sounds like: \"%s\"", surname_of(typed).c_str());
    return pick_list_over_matches(session, report_mode, summary, title);
}

} // namespace kinfolio
