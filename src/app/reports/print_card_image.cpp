// A card image on paper. Each card of a job takes one slot of the page (the
// page less six lines, divided by the session's cards_per_page); the card begins with a tab
// that carries its primary name, then the lines of its image as the screen
// shows them, then its comments, and the slot ends with a rule line. A card
// longer than its slot runs on, and the page breaks where the channel says.
#include "reports/reports.h"
#include "cards/cards.h"
#include "form/form.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

const char BLANK_SPOUSE_LINES[2][79] = {
    "Spouse   Card ____:______________________________            Ended:__ ___ ____",
    "    Married Date:  __ ___ ____  Place:______________________ Reason___________",
};
const char BLANK_PARENT_LINES[1][79] = {
    "Parent   Card ____:______________________________(Relationship ______________)",
};
const char BLANK_CHILD_LINES[2][79] = {
    "Child    Card ____:______________________________(Relationship ______________)",
    "    Birth   Date:  __ ___ ____  Place:_________________________",
};

constexpr uint8_t HORIZONTAL_LINE = 196;
constexpr uint8_t TOP_RIGHT_CORNER = 191;
constexpr uint8_t VERTICAL_LINE = 179;
constexpr uint8_t BOTTOM_LEFT_CORNER = 192;
constexpr int TAB_LINE_END = 80; // the tab's base line runs to column 79

// n copies of one character.
static bool print_run(Session& session, uint8_t ch, int n, PrintTarget target) {
    for (int i = 0; i < n; i++)
        if (!print_char(session, ch, target)) return false;
    return print_channel.output_active;
}

// The tab over the card: a roof as long as the name and one more, the name
// with its right edge, and a base line that opens under the name and runs
// to the end of the line.
static bool print_name_tab(Session& session, const char* name, PrintTarget target) {
    int length = static_cast<int>(std::strlen(name));
    print_run(session, HORIZONTAL_LINE, length + 1, target);
    print_char(session, TOP_RIGHT_CORNER, target);
    print_newline(session, target);
    print_text(session, name, target);
    print_char(session, ' ', target);
    print_char(session, VERTICAL_LINE, target);
    print_newline(session, target);
    print_run(session, ' ', length + 1, target);
    print_char(session, BOTTOM_LEFT_CORNER, target);
    print_run(session, HORIZONTAL_LINE, TAB_LINE_END - (length + 2), target);
    return print_newline(session, target);
}

// `count` blank entries of `lines_per_entry` lines each.
static bool print_blank_entries(Session& session, TextRows lines, int lines_per_entry, int count,
                                PrintTarget target) {
    for (int i = 0; i < count && print_channel.output_active; i++)
        for (int k = 0; k < lines_per_entry; k++) print_line(session, lines[k], target);
    return print_channel.output_active;
}

// One piece of the comment text (n bytes, no line end in it) as print_line
// prints a line: without its trailing blanks, but never without its first
// character. The piece may be longer than any buffer, so it goes out in place.
static bool print_comment_piece(Session& session, const char* piece, size_t n, PrintTarget target) {
    while (n > 1 && piece[n - 1] == ' ') n--;
    for (size_t i = 0; i < n; i++)
        if (!print_char(session, static_cast<uint8_t>(piece[i]), target)) return false;
    return print_newline(session, target);
}

// The comments a line at a time: a byte whose low seven bits are a line feed
// (10, or 138 for a line the editor wrapped) ends a line. A line end at the
// very end of the text begins no further line.
static bool print_comment_text(Session& session, const char* text, PrintTarget target) {
    const char* start = text;
    for (const char* p = text; print_channel.output_active; p++) {
        bool line_end = (static_cast<uint8_t>(*p) & 0x7F) == '\n';
        if (*p == '\0' || line_end) {
            if (*p != '\0' || p > start)
                print_comment_piece(session, start, static_cast<size_t>(p - start), target);
            if (*p == '\0' || p[1] == '\0') break;
            start = p + 1;
        }
    }
    return print_channel.output_active;
}

// The image lines of current_card with the blank entries put in after each
// group of relatives, then the comments.
static bool print_image_lines(Session& session, PrintTarget target) {
    char buffer[CARD_LINE_SIZE];
    int parents_at = first_parent_line(session); // the line after the spouses
    int children_at = first_child_line(session); // the line after the parents
    int comments_at = comments_line(session);    // the line after the children
    for (int k = 0; k <= comments_at && print_channel.output_active; k++) {
        if (session.reports.add_worksheet_entries) {
            if (k == parents_at)
                print_blank_entries(session, BLANK_SPOUSE_LINES, 2, session.configuration.worksheet.spouses,
                                    target);
            if (k == children_at)
                print_blank_entries(session, BLANK_PARENT_LINES, 1, session.configuration.worksheet.parents,
                                    target);
            if (k == comments_at)
                print_blank_entries(session, BLANK_CHILD_LINES, 2, session.configuration.worksheet.children,
                                    target);
        }
        print_line(session, card_image_line(session, buffer, k), target);
    }
    if (print_channel.output_active)
        print_comment_text(session, card_image_line(session, buffer, comments_at + 1), target);
    return print_channel.output_active;
}

bool print_card_image(Session& session, PrintTarget target) {
    assert(session.family.current_card != nullptr);
    align_to_slot(session, target);
    print_newline(session, target);

    const char* name = card_name(&session.family.current_card->card, 0);
    print_name_tab(session, name != nullptr ? name : "", target);

    DeskEntry* card = session.family.current_card;
    card_pin(card);
    print_image_lines(session, target);
    if (session.reports.add_worksheet_entries)
        for (int i = 0; i < 3; i++) print_newline(session, target);
    advance_to_next_slot(session, target);
    print_rule_line(session, target);
    // What the stream still holds goes out now, so that a job stopped later
    // keeps every card printed so far; a flush that fails is a write error.
    if (!is_printer(target) && target.stream != nullptr && print_channel.output_active &&
        fs_stream_flush(target.stream) != 0) {
        message_box("Error writing file to disk - aborting print");
        print_channel.output_active = false;
    }
    card_unpin(card);
    return print_channel.output_active;
}

} // namespace kinfolio
