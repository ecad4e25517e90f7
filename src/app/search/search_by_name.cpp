// Looking cards up by name in the index: by the name as stored (surname,
// comma, given names) or by the given names first. The list starts at the
// first key not less than the text typed, letter case not counted.
//
// Accents need not be typed: when the typed text begins with a letter that
// names with an accented initial stand for (Angstrom for Ångström, Eclair for
// Éclair) and the file holds such a name, the list holds every name that
// reads as the typed text without its accents, under each form of that
// initial, merged in the order of their letters without accents. The index
// keeps its own order: only the search looks under more than one initial.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "search/search.h"
#include "screen/screen.h"
#include "files/files.h"
#include "storage/storage.h"
#include "form/form.h"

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

// The text as compared without accents: base letters, a-z as A-Z.
static std::string without_accents(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; p++) {
        uint8_t ch = static_cast<uint8_t>(*p);
        uint8_t base = cp437_base_letter(ch);
        out += static_cast<char>(to_upper(base != 0 ? base : ch));
    }
    return out;
}

// Whether the name's key begins with the initial `form` (a-z as A-Z).
static bool begins_with_form(const char* value, uint8_t form) {
    return to_upper(static_cast<uint8_t>(value[0])) == to_upper(form);
}

// Fills match_list with the cards of every name that reads as `sought`
// without accents, under the plain and every accented form of its initial,
// in the order of the names without accents. False (match_list untouched)
// when the initial has no accented form or no name under one matches: the
// ordinary list serves then. An index error is -1.
static int find_accented_names(Session& session, KeyIndex& key_index, int key, const char* sought) {
    const uint8_t initial = static_cast<uint8_t>(to_upper(static_cast<uint8_t>(sought[0])));
    if (initial < 'A' || initial > 'Z') return 0;
    const std::string wanted = without_accents(sought);
    struct Found {
        std::string plain; // the name without accents
        int32_t card;
    };
    std::vector<Found> found;
    bool accented = false;
    for (int form = 'A'; form < 256; form++) {
        uint8_t base = cp437_base_letter(static_cast<uint8_t>(form));
        bool plain_form = form == initial;
        if (!plain_form && (base == 0 || to_upper(base) != initial)) continue;
        std::string start = static_cast<char>(form) + std::string(sought + 1);
        int32_t card = 0;
        int status = key_find(key_index, key, start.c_str(), &card).code();
        if (status < 0) return -1;
        if (status == 0 && key_prev(key_index, key, nullptr, &card).is_error()) return -1;
        char value[KEY_LENGTH + 1];
        while (key_next(key_index, key, value, &card) == 0 && begins_with_form(value, static_cast<uint8_t>(form))) {
            std::string plain = without_accents(value);
            if (plain.compare(0, wanted.size(), wanted) != 0) continue;
            found.push_back({plain, card});
            if (!plain_form) accented = true;
        }
    }
    if (!accented) return 0;
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.plain < b.plain; });
    session.match_list.clear();
    for (const Found& f : found)
        if (std::find(session.match_list.begin(), session.match_list.end(), uint16_t(f.card)) == session.match_list.end())
            session.match_list.push_back(uint16_t(f.card));
    return 1;
}

int search_by_name(Session& session, int report_mode, CardSummary* summary, int which) {
    if (file_is_empty_notice(session.family)) return KEY_ESC;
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
    int accented = find_accented_names(session, session.family.key_index, key, sought);
    if (accented < 0) return 0;
    if (accented > 0) return pick_list_over_matches(session, report_mode, summary, title);
    int32_t card = 0;
    int status = key_find(session.family.key_index, key, sought, &card).code();
    if (status < 0) return 0;
    if (status == 0 && key_prev(session.family.key_index, key, nullptr, &card).is_error()) return 0;
    int position = 0; // the names keep their place in the index's cursor
    return pick_list(session, report_mode ? PICK_SEVERAL : PICK_ONE, pick_list_names_prev,
                     pick_list_names_next, key, &position, summary, title);
}

} // namespace kinfolio
