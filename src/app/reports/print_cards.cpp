// Printing cards: the user picks all cards, a block of card numbers, or cards
// one by one into the report list, then says how many cards go on a page and
// whether blank worksheet entries are added, and the images are printed in
// card number order.
#include "reports/reports.h"
#include "file_dialogs/file_dialogs.h"
#include "cards/cards.h"
#include "search/search.h"
#include "form/form.h"

#include <cstdio>
#include <cstring>

namespace kinfolio {

static constexpr char CARDS_DESCRIPTION[][51] = {
    "   Cards are printed as they appear on the screen,",
    "   one to four to a page, on the printer or into",
    "   a text file.  Print all cards, a block of card",
    "   numbers, or cards selected one at a time.",
    " ",
    "   Blank worksheet entries may be added to each",
    "   card, for relatives to be filled in by hand.",
    "",
};

// Which cards a job prints.
enum CardChoice {
    CHOSEN_CARDS, // the cards of the report list
    ALL_CARDS,    // every main card of the file
    CARD_RANGE,   // the main cards from first to last
};

struct CardSelection {
    CardChoice choice;
    int first; // CARD_RANGE only
    int last;
};

// The decimal number at the start of a text; none gives 0.
static int leading_number(const char* text) {
    int number = 0;
    for (const char* p = text; *p >= '0' && *p <= '9' && number < 100000; p++)
        number = number * 10 + (*p - '0');
    return number;
}

// A yes/no question; *yes the answer. False when the user left with ESC.
static bool ask(const char* question, int default_answer, bool* yes) {
    show_bottom_line(YES_NO_KEYS_LINE, colours.bottom_line_attr);
    put_text(question, colours.text_attr);
    int answer = default_answer;
    if (ask_yes_no(default_answer, &answer) == KEY_ESC) return false;
    *yes = answer == 'Y';
    return true;
}

// A card number from low to high in a field of 6 offered with `initial`;
// another number sounds the tone and the field is asked again. False on ESC.
static bool ask_card_number(int low, int high, int initial, int* number) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", initial);
    show_bottom_line(FIELD_KEYS_LINE, colours.bottom_line_attr);
    int line, col;
    get_position(&line, &col);
    for (;;) {
        if (edit_field(line, col, text, 6, colours.entry_attr) == KEY_ESC) return false;
        *number = leading_number(text);
        if (*number >= low && *number <= high) return true;
        beep(ATTENTION_TONE);
    }
}

static void show_chosen_count(Session& session) {
    put_formatted(colours.text_attr, "\n   Number of cards selected to print: %d",
                  session.family.report_list.count);
}

// F2: all cards, or a range of card numbers.
static void select_block(Session& session, CardSelection* selection) {
    static constexpr char BLOCKS[][25] = {"All Cards", "Specified Range of cards"};
    show_bottom_line(CHOICE_KEYS_LINE, colours.bottom_line_attr);
    put_text("\nSelect type of block:", colours.text_attr);
    int block = 0;
    if (choose_numbered(BLOCKS, 2, &block) == KEY_ESC) return;
    if (block == 0) {
        put_text("\n\n   This will print all cards.", colours.text_attr);
        bool yes = false;
        if (!ask("\n   Is that what you want to do? ", 'Y', &yes)) return;
        if (yes) {
            selection->choice = ALL_CARDS;
            put_formatted(colours.text_attr, "\n   Number of cards selected to print: %s", "All");
        } else {
            selection->choice = CHOSEN_CARDS;
            show_chosen_count(session);
        }
        return;
    }
    int first = 0;
    int last = 0;
    put_formatted(colours.text_attr, "\nBeginning card number (1 to %d):", session.family.highest_number);
    if (!ask_card_number(1, session.family.highest_number, 1, &first)) return;
    put_formatted(colours.text_attr, "\nEnding card number (%d to %d):", first,
                  session.family.highest_number);
    if (!ask_card_number(first, session.family.highest_number, session.family.highest_number, &last)) return;
    *selection = CardSelection{CARD_RANGE, first, last};
    put_formatted(colours.text_attr, "\n   Number of records selected to print: %d", last - first + 1);
}

// Prints card `number` when it is a main card. False when the job stops:
// ESC, a card that cannot be had, or output that has ended.
static bool print_one_card(Session& session, int number, PrintTarget target) {
    int key = poll_key();
    if (key == KEY_ESC) print_channel.output_active = false;
    if (!print_channel.output_active) return false;
    // Expansion and deleted records are passed over without a word; only a
    // main card is fetched.
    CardSummary summary;
    int kind = card_summary(session.family, number, &summary);
    if (kind < 0) return true;
    DeskEntry* card = kind == 1 ? card_get(session.family, number) : nullptr;
    if (card == nullptr) return false;
    DeskEntry* kept = session.family.current_card;
    session.family.current_card = card;
    const char* name = card_name(&card->card, 0);
    put_formatted(colours.text_attr, "\nPrinting card Number %d: %s", number, name != nullptr ? name : "");
    bool going_on = print_card_image(session, target);
    // The card came from the cache, which may let it go later: it does not
    // stay the card of the card form.
    session.family.current_card = kept;
    return going_on;
}

// The cards of the selection in number order.
static void print_selection(Session& session, const CardSelection* selection, PrintTarget target) {
    if (selection->choice == CHOSEN_CARDS) {
        for (int number = 0; number <= session.family.highest_number; number++)
            if (report_list_find(session.family.report_list, number) != 0 &&
                !print_one_card(session, number, target))
                return;
        return;
    }
    int first = selection->choice == ALL_CARDS ? 1 : selection->first;
    int last = selection->choice == ALL_CARDS ? session.family.highest_number : selection->last;
    for (int number = first; number <= last; number++)
        if (!print_one_card(session, number, target)) return;
}

// How many cards on a page (1 to 4) and whether worksheet entries are added.
// False when the user left with ESC.
bool ask_card_page_layout(Session& session) {
    show_bottom_line(FIELD_KEYS_LINE, colours.bottom_line_attr);
    put_text("\nHow many cards on each page? ", colours.text_attr);
    char text[4];
    std::snprintf(text, sizeof text, "%d", session.reports.cards_per_page);
    int line, col;
    get_position(&line, &col);
    if (edit_field(line, col, text, 1, colours.entry_attr) == KEY_ESC) return false;
    int count = leading_number(text);
    session.reports.cards_per_page = static_cast<uint8_t>(count > CARDS_PER_PAGE_LIMIT ? CARDS_PER_PAGE_LIMIT
                                          : count < 1                  ? 1
                                                                       : count);
    move_to(line, col);
    put_formatted(colours.text_attr, "%d  ", session.reports.cards_per_page);
    bool yes = false;
    if (!ask("\nAdd blank worksheet entries to each printed card? ", 'N', &yes)) return false;
    session.reports.add_worksheet_entries = yes;
    return true;
}

// Card jobs print 80 characters a line, with no page header or number.
static void set_card_job_layout() {
    print_channel.print_width = 80;
    print_channel.page_number_column = 0;
    print_channel.page_header = nullptr;
}

// F4: the job itself.
static void print_card_job(Session& session, const CardSelection* selection) {
    if (selection->choice == CHOSEN_CARDS && session.family.report_list.count == 0) {
        put_text("\n    No Cards Selected to Print", colours.text_attr);
        put_text("\n          PRESS ANY KEY       ", colours.entry_attr);
        get_key();
        return;
    }
    if (!ask_card_page_layout(session)) return;
    // Set again for the job: a chart printed from the card search on the way
    // here sets its own.
    set_card_job_layout();
    PrintTarget target = open_print_target(session);
    if (!is_print_target(target)) return;
    set_print_spacing(session, target, session.configuration.printer.cpi_index,
                      session.configuration.printer.lpi_index);
    print_channel.slot_lines = static_cast<int16_t>(print_channel.slot_lines / session.reports.cards_per_page);
    end_print_page(session, target); // a page an earlier job began is finished first
    show_top_line("ESC-Cancel Output", colours.top_line_attr);
    clear_window();
    print_selection(session, selection, target);
    end_print_page(session, target);
    close_print_target(session, target);
}

void print_cards(Session& session) {
    set_card_job_layout();
    set_window_title("Print Cards", colours.top_line_attr);
    clear_window();
    put_lines(CARDS_DESCRIPTION);
    session.help_topic = "reports";
    CardSelection selection = {CHOSEN_CARDS, 0, 0};
    for (;;) {
        show_bottom_line("F2 - Select Block of Cards   F3 - Select Indiv. Cards    F4 - Print",
                         colours.bottom_line_attr);
        show_top_line("ESC - Reports", colours.top_line_attr);
        int key = get_key();
        if (key == KEY_ESC) return;
        if (data_file_ensure_open(session, session.family.data_file_name) == 0) return;
        switch (key) {
            case KEY_F2: select_block(session, &selection); break;
            case KEY_F3:
                pick_card(session, 1, nullptr);
                selection.choice = CHOSEN_CARDS;
                show_chosen_count(session);
                break;
            case KEY_F4:
                print_card_job(session, &selection);
                clear_window();
                put_lines(CARDS_DESCRIPTION);
                break;
            default: beep(ATTENTION_TONE); break;
        }
    }
}

} // namespace kinfolio
