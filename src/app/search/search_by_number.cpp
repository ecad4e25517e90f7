// Looking a card up by its number: the number typed starts the "Cards by
// Number" list at the first main card at that number or above.
#include "search/search.h"
#include "files/files.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

constexpr int NUMBER_FIELD_WIDTH = 6;

// The typed text as a signed decimal number: leading blanks skipped, an
// optional sign, then the digits up to the first other character. No digits
// give 0. Six characters cannot overflow.
static int number_from_text(const char* text) {
    while (*text == ' ') text++;
    int sign = 1;
    if (*text == '+' || *text == '-') {
        if (*text == '-') sign = -1;
        text++;
    }
    int value = 0;
    for (; *text >= '0' && *text <= '9'; text++) value = value * 10 + (*text - '0');
    return sign * value;
}

int search_by_number(Session& session, int report_mode, CardSummary* summary) {
    if (file_is_empty_notice(session.family)) return KEY_ESC;
    clear_window();
    put_text("\nSelect card number ", colours.text_attr);
    int line, col;
    get_position(&line, &col);
    char text[NUMBER_FIELD_WIDTH + 1] = "";
    if (edit_field(line, col, text, NUMBER_FIELD_WIDTH, colours.entry_attr) == KEY_ESC) return KEY_ESC;

    int number = number_from_text(text);
    if (number == 0) number = 1;
    if (number < 0 || number > session.family.highest_number) number = session.family.highest_number;
    int position = number - 1;
    return pick_list(session, report_mode ? PICK_SEVERAL : PICK_ONE, pick_list_numbers_prev,
                     pick_list_numbers_next, 0, &position, summary, "Cards by Number");
}

} // namespace kinfolio
