// The Worksheet screen: how many blank spouse, parent and child entries a
// worksheet (and a card printed with worksheet entries) carries, saving those
// counts with the configuration, and printing a blank worksheet, a card with
// no data for a relative to fill in by hand.
#include "reports/reports.h"
#include "cards/cards.h"
#include "form/form.h"

#include <cstdio>
#include <cstring>

namespace kinfolio {

static constexpr char WORKSHEET_DESCRIPTION[][52] = {
    "   A worksheet is a blank card, printed for filling",
    "   in by hand.  It carries blank entries for the",
    "   spouses, parents and children of the person;",
    "   the same entries can be added to printed cards.",
    " ",
    "   Set how many blank entries of each kind are",
    "   printed, and save the numbers for next time.",
    "",
};

static constexpr char WORKSHEET_CHOICES[][22] = {
    "Spouses", "Parents", "Children", "Print Blank Worksheet", "Save Changes To File", "Done"};
enum WorksheetChoice {
    SET_SPOUSES,
    SET_PARENTS,
    SET_CHILDREN,
    PRINT_BLANK,
    SAVE_COUNTS,
    DONE,
    WORKSHEET_CHOICE_COUNT
};

// The one name of a blank worksheet.
static const char BLANK_NAME[] = "Name:______________________________";

static void draw_worksheet_screen(Session& session) {
    session.help_topic = "reports";
    show_bottom_line("", colours.bottom_line_attr);
    show_top_line("ESC - Reports", colours.top_line_attr);
    clear_window();
    put_lines(WORKSHEET_DESCRIPTION);
}

// Asks the count of one kind of blank entry in a 3-character field; the
// number typed, modulo 256, becomes the count. ESC keeps the count.
static void ask_count(const char* kind, uint8_t* count) {
    put_formatted(colours.text_attr, "\nChange number of blank entries for %s:", kind);
    char text[8];
    std::snprintf(text, sizeof text, "%d", *count);
    int line, col;
    get_position(&line, &col);
    if (edit_field(line, col, text, 3, colours.entry_attr) == KEY_ESC) return;
    int number = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; p++) number = number * 10 + (*p - '0');
    *count = static_cast<uint8_t>(number % 256);
}

// A card with nothing on it but the blank name, not on the desk; nullptr
// when memory cannot be had.
static DeskEntry* blank_worksheet_card(Session& session) {
    DeskEntry* entry = card_entry_new(session.family);
    if (entry == nullptr) return nullptr;
    std::memcpy(entry->card.bytes + CARD_HEAD_SIZE, BLANK_NAME, sizeof BLANK_NAME);
    card_set_names_length(&entry->card, static_cast<int>(sizeof BLANK_NAME));
    return entry;
}

// One blank worksheet, a card to a page with every kind of blank entry.
static void print_blank_worksheet(Session& session) {
    print_channel.page_header = nullptr;
    print_channel.page_number_column = 0;
    DeskEntry* blank = blank_worksheet_card(session);
    if (blank == nullptr) return;
    PrintTarget target = open_print_target(session);
    if (is_print_target(target)) {
        session.reports.cards_per_page = 1;
        session.reports.add_worksheet_entries = true;
        set_print_spacing(session, target, session.configuration.printer.cpi_index,
                          session.configuration.printer.lpi_index);
        DeskEntry* kept = session.family.current_card;
        session.family.current_card = blank;
        print_card_image(session, target);
        session.family.current_card = kept;
        end_print_page(session, target);
        close_print_target(session, target);
    }
    card_entry_free(blank);
}

void worksheet_menu(Session& session) {
    print_channel.print_width = 80;
    set_window_title("Worksheet", colours.top_line_attr);
    draw_worksheet_screen(session);
    int choice = DONE;
    for (;;) {
        int line, col;
        get_position(&line, &col);
        if (col != 0) put_text("\n", colours.text_attr);
        put_formatted(colours.text_attr, "Blank entries - Spouses:%2d  Parents:%2d  Children:%2d",
                      session.configuration.worksheet.spouses, session.configuration.worksheet.parents,
                      session.configuration.worksheet.children);
        put_text("\nSet number of blank entries / Print blank worksheet", colours.text_attr);
        if (choose_numbered(WORKSHEET_CHOICES, WORKSHEET_CHOICE_COUNT, &choice) == KEY_ESC || choice == DONE)
            return;
        switch (choice) {
            case SET_SPOUSES:
                ask_count(WORKSHEET_CHOICES[choice], &session.configuration.worksheet.spouses);
                break;
            case SET_PARENTS:
                ask_count(WORKSHEET_CHOICES[choice], &session.configuration.worksheet.parents);
                break;
            case SET_CHILDREN:
                ask_count(WORKSHEET_CHOICES[choice], &session.configuration.worksheet.children);
                break;
            case SAVE_COUNTS: config_write(session.configuration); break;
            case PRINT_BLANK:
                print_blank_worksheet(session);
                draw_worksheet_screen(session);
                choice = DONE;
                break;
        }
    }
}

} // namespace kinfolio
