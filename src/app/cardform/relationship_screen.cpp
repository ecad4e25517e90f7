// "How related": from the card on the form, the user names a second person
// with the search menu, and a window answers how that person is related to
// the card's person, closest way first. PgDn and PgUp page through the other
// ways, the arrows scroll a long path, F4 prints the way shown.
#include "cardform/cardform.h"

#include "kinship/kinship.h"
#include "print/print.h"
#include "search/search.h"
#include "screen/screen.h"

namespace kinfolio {

static const ScreenRect RELATIONSHIP_WINDOW = {1, 2, 78, 22};
static const char RELATIONSHIP_TOPIC[] = "how related";
static const char RELATIONSHIP_BOTTOM_LINE[] =
    "PgDn - Next Way  PgUp - Prev Way  \x19\x18 - Scroll  F4 - Print  ESC - Done";
// Must stay one more than the number of lines way_heading returns: draw_way starts the path at
// this row, and browse_ways subtracts it to find how far the path can scroll.
constexpr int HEADER_LINES = 4; // way, sentence, ancestors, a blank line

// The heading of a way, as shown and printed.
static std::vector<std::string> way_heading(KinGraph* graph, const std::vector<Relationship>& ways, int way) {
    char count[60];
    // The index counts from 0 and the text from 1, so way 0 of three with a single link reads "Way
    // 1 of 3, 1 link".
    snprintf(count, sizeof count, "Way %d of %d, %d link%s", way + 1, int(ways.size()), ways[way].links,
             ways[way].links == 1 ? "" : "s");
    // The order matters to draw_way, which picks out the sentence by its index 1.
    return {count, relationship_sentence(graph, ways[way]), relationship_ancestors_line(graph, ways[way])};
}

static void draw_way(KinGraph* graph, const std::vector<Relationship>& ways, int way, int scroll,
                     const std::vector<std::string>& lines) {
    clear_window();
    std::vector<std::string> heading = way_heading(graph, ways, way);
    for (int i = 0; i < int(heading.size()); i++) {
        move_to(i, 1);
        put_text(heading[i].c_str(), i == 1 ? colours.entry_attr : colours.text_attr);
    }
    // Both edges belong to the window, hence the + 1.
    int height = current_window->inner.bottom - current_window->inner.top + 1;
    // Row 4 shows lines[scroll], row 5 the one after it, until the window or the path ends. With
    // scroll 3, row 4 holds lines[3].
    for (int row = HEADER_LINES; row < height && scroll + row - HEADER_LINES < int(lines.size()); row++) {
        move_to(row, 1);
        put_text(lines[size_t(scroll + row - HEADER_LINES)].c_str(), colours.text_attr);
    }
}

// Prints the way shown through the destination dialogue.
static void print_way(Session& session, KinGraph* graph, const std::vector<Relationship>& ways, int way,
                      const std::vector<std::string>& lines) {
    print_channel.print_width = 80;
    print_channel.page_header = nullptr;
    print_channel.page_number_column = 0;
    clear_window();
    PrintTarget target = open_print_target(session);
    // Without a target no job has begun, so there is nothing to finish; the caller's loop redraws
    // the window cleared above.
    if (!is_print_target(target)) return;
    set_print_spacing(session, target, session.configuration.printer.cpi_index,
                      session.configuration.printer.lpi_index);
    show_top_line("ESC-Cancel Output", colours.top_line_attr);
    clear_window();
    // The first line that fails clears ok, which skips all the later ones, yet finish_print_job
    // runs whether or not the page started.
    if (start_print_page(session, target)) {
        bool ok = true;
        for (const std::string& line : way_heading(graph, ways, way))
            if (ok && !line.empty()) ok = print_line(session, line.c_str(), target);
        // Empty heading lines were skipped, so this blank alone parts the heading from the path on
        // paper.
        if (ok) ok = print_line(session, " ", target);
        for (size_t i = 0; ok && i < lines.size(); i++) ok = print_line(session, lines[i].c_str(), target);
    }
    finish_print_job(session, target);
}

// The window over the ways found, until ESC or Return.
static void browse_ways(Session& session, KinGraph* graph, const std::vector<Relationship>& ways) {
    open_window(RELATIONSHIP_WINDOW);
    set_window_title("How Related", colours.top_line_attr);
    int way = 0, scroll = 0;
    int height = current_window->inner.bottom - current_window->inner.top + 1;
    for (;;) {
        // Set again on each pass, because print_way replaces the top line and clears the window.
        session.help_topic = RELATIONSHIP_TOPIC;
        show_top_line("ESC - Previous Menu", colours.top_line_attr);
        show_bottom_line(RELATIONSHIP_BOTTOM_LINE, colours.bottom_line_attr);
        std::vector<std::string> lines = relationship_path_lines(graph, ways[size_t(way)]);
        draw_way(graph, ways, way, scroll, lines);
        int key = get_key();
        // The highest useful scroll. With 19 rows, 15 are left for the path: 40 lines give 25,
        // while 10 lines give -5, so the down arrow only beeps on a path that fits.
        int last_scroll = int(lines.size()) - (height - HEADER_LINES);
        switch (key) {
            case KEY_PGDN:
                if (way + 1 < int(ways.size())) {
                    way++;
                    // Another way may have a shorter path, and the old scroll could lie beyond its
                    // end.
                    scroll = 0;
                } else {
                    beep(ATTENTION_TONE);
                }
                break;
            case KEY_PGUP:
                if (way > 0) {
                    way--;
                    scroll = 0;
                } else {
                    beep(ATTENTION_TONE);
                }
                break;
            case KEY_DOWN:
                if (scroll < last_scroll)
                    scroll++;
                else
                    beep(ATTENTION_TONE);
                break;
            case KEY_UP:
                if (scroll > 0)
                    scroll--;
                else
                    beep(ATTENTION_TONE);
                break;
            // Gets the whole path, not just the rows scrolled into view.
            case KEY_F4: print_way(session, graph, ways, way, lines); break;
            case KEY_ESC:
            case KEY_ENTER: close_window(); return;
            default: beep(ATTENTION_TONE); break;
        }
    }
}

void show_relationships(Session& session, int from) {
    const char* topic = session.help_topic;
    // One screen row of 80 cells, two bytes to a cell.
    uint8_t top_line[80 * 2], bottom_line[80 * 2];
    save_rect(0, 0, 80, 1, top_line);
    save_rect(0, 24, 80, 1, bottom_line);
    // Keeps relationship_key_active false while the search menu and the window are up, so the key
    // cannot start a second run inside this one.
    session.in_relationships = true;

    DeskEntry* other = pick_card(session, 0, nullptr);
    if (other != nullptr) {
        // Only the number is carried on; the desk entry is not used after this line.
        int second = card_number(&other->card);
        // Lives on this stack frame and is lent by pointer to browse_ways, which returns before it
        // goes.
        KinGraph graph{card_file_kin_source(session.family), {}, {}};
        const KinPerson* a = kin_person(&graph, from);
        const KinPerson* b = kin_person(&graph, second);
        // Tested before the search, so a person is never compared with himself or herself. Either
        // name may be missing, and the messages then use a substitute text.
        if (second == from) {
            message_box("Choose a person other than %s",
                        a ? kin_display_name(a, false).c_str() : "this card");
        } else {
            std::vector<Relationship> ways = find_relationships(&graph, from, second);
            if (ways.empty())
                message_box("No relationship found between %s and %s",
                            a ? kin_display_name(a, false).c_str() : "",
                            b ? kin_display_name(b, false).c_str() : "");
            else
                browse_ways(session, &graph, ways);
        }
    }

    // Every path above falls through to here, so the flag, both screen lines and the help topic
    // are put back even when nobody was picked.
    session.in_relationships = false;
    restore_rect(0, 0, 80, 1, top_line);
    restore_rect(0, 24, 80, 1, bottom_line);
    session.help_topic = topic;
}

// The form must be open and be the top window, with no message box showing and a card on it.
bool relationship_key_active(Session& session) {
    // Only on the form itself: a dialogue of the form (a window above it)
    // may hold cards that the search menu's memory needs could release.
    return !session.in_relationships && session.family.current_card != nullptr && session.card_form_level >= 0 &&
           window_top == session.card_form_level && message_box_level == 0;
}

// Does nothing without a current card, and hands on the card's number rather than its desk entry.
void run_relationship_key(Session& session) {
    if (session.family.current_card != nullptr)
        show_relationships(session, card_number(&session.family.current_card->card));
}

} // namespace kinfolio
