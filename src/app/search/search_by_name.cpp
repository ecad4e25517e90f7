// Looking cards up by name in the index: by the name as stored (surname,
// comma, given names) or by the given names first. The list starts at the
// first key not less than the text typed, letter case not counted.
#include <cstdio>
#include <cstring>

#include "search/search.h"
#include "screen/screen.h"
#include "files/files.h"
#include "storage/storage.h"

namespace kinfolio {

void search_text_from(const char* typed, char* out) {
    int n = 0;
    const char* comma = strchr(typed, ',');
    for (const char* p = typed; *p && n < SEARCH_TEXT_LIMIT; p++) {
        out[n++] = *p;
        if (p == comma)
            while (p[1] == ' ') p++;
    }
    out[n] = 0;
}

int search_by_name(int report_mode, CardSummary* summary, int which) {
    if (file_is_empty_notice()) return KEY_ESC;
    bool first_name = which == FIRST_NAME_KEY;
    clear_window();
    show_top_line("ESC - No Search", colours.top_line_attr);
    set_window_title(first_name ? "Search for first name" : "Search for full name", colours.top_line_attr);
    put_text("\n\nName to look for:", colours.text_attr);
    int line, col;
    get_position(&line, &col);
    char typed[SEARCH_TEXT_LIMIT + 1] = "";
    if (edit_field(line, col, typed, SEARCH_TEXT_LIMIT, colours.entry_attr) == KEY_ESC) return KEY_ESC;

    char sought[SEARCH_TEXT_LIMIT + 1];
    search_text_from(typed, sought);
    char title[80];
    snprintf(title, sizeof title, "Card by %s name: \"%s\"", first_name ? "first" : "full", typed);

    // An exact match steps back one key, so that the list's first step
    // forward delivers it; otherwise the cursor already stands before the
    // next greater key.
    int key = first_name ? FIRST_NAME_KEY : NAME_KEY;
    int32_t card = 0;
    int status = key_find(key_index, key, sought, &card);
    if (status < 0) return 0;
    if (status == 0 && key_prev(key_index, key, nullptr, &card) < 0) return 0;
    return pick_list(report_mode ? PICK_SEVERAL : PICK_ONE, pick_list_names_prev, pick_list_names_next, key,
                     summary, title);
}

} // namespace kinfolio
