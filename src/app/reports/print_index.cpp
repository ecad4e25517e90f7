// The index: one line for every card of the file, in card number order, or
// one line for every name in the order of the surname or the first-name key
// of the index (so a card with several names is listed once per name). Each
// line holds the name with the person's years and the card number; every page
// has a header with its page number.
#include "reports/reports.h"
#include "file_dialogs/file_dialogs.h"
#include "cards/cards.h"
#include "charts/charts.h"
#include "storage/storage.h"
#include "form/form.h"

#include <cstdio>
#include <cstring>

namespace kinfolio {

static constexpr char INDEX_DESCRIPTION[][51] = {
    "   An index is simply an ordered list of the cards",
    "   contained, in the file.  Selections include:",
    " ",
    "     o   Numeric by card number",
    "     o   Alphabetical by Surname",
    "     o   Alphabetical by First Name",
    "",
};

constexpr int BY_NUMBER = -1; // an index in card number order rather than by a key

struct IndexKind {
    int key;            // the key that chooses it
    char header[INDEX_HEADER_LENGTH + 1]; // the page header
    char title[11];                       // what the job's window title adds
    int name_key;       // NAME_KEY, FIRST_NAME_KEY or BY_NUMBER
};

static constexpr IndexKind INDEX_KINDS[] = {
    {KEY_F2, " Numerical Index                    Page      ", "Numeric", BY_NUMBER},
    {KEY_F3, " Index by Surname                   Page      ", "Full Name", NAME_KEY},
    {KEY_F4, " Index by First Name                Page      ", "First Name", FIRST_NAME_KEY},
};

constexpr ScreenRect INDEX_WINDOW = {18, 5, 76, 22};
constexpr int ENTRY_TEXT_SIZE = 80; // a name of the index (30) and the years

// The page header of the job in progress: the channel writes the page number
// into it in place.
static char index_header[INDEX_HEADER_LENGTH + 1];

// The name followed at once by the years of the person, "(1850 - 1920)" or
// " ( ? - 1920)".
static void entry_text(const char* name, const CardSummary* person, char* out) {
    char years[40];
    format_life_years(person, years, sizeof years);
    std::snprintf(out, ENTRY_TEXT_SIZE, "%s%s", name, years);
}

// Every main card from 1 to the highest number; expansion and deleted
// records have no line.
static void list_by_number(Session& session, PrintTarget target) {
    for (int number = 1; number <= session.family.highest_number; number++) {
        CardSummary person;
        if (card_summary(session.family, number, &person) != 1) continue;
        char text[ENTRY_TEXT_SIZE];
        entry_text(person.name, &person, text);
        if (!print_line_formatted(session, target, "        %-5d %-47s ", number, text)) return;
    }
}

// Every entry of a name key from the first to the last, skipping entries
// whose card is not a main card. A walk the key file cannot finish has been
// reported by it, and the list simply ends there.
static void list_by_name(Session& session, int key, PrintTarget target) {
    int32_t card = 0;
    char value[KEY_LENGTH + 1];
    (void)key_find(session.family.key_index, key, nullptr, &card);
    while (key_next(session.family.key_index, key, value, &card) == 0) {
        CardSummary person;
        if (card_summary(session.family, card, &person) != 1) continue;
        char text[ENTRY_TEXT_SIZE];
        entry_text(value, &person, text);
        if (!print_line_formatted(session, target, "        %-47s %-5d ", text, static_cast<int>(card)))
            return;
    }
}

// One index job, from the destination dialogue to the closed target.
static void print_index_job(Session& session, const IndexKind* kind) {
    std::memcpy(index_header, kind->header, sizeof index_header);
    print_channel.print_width = 80;
    print_channel.page_header = index_header;
    print_channel.page_number_column = INDEX_PAGE_NUMBER_COLUMN;

    open_window(INDEX_WINDOW);
    char title[40];
    std::snprintf(title, sizeof title, "Print Index - %s", kind->title);
    set_window_title(title, colours.top_line_attr);
    PrintTarget target = open_print_target(session);
    if (is_print_target(target)) {
        set_print_spacing(session, target, session.configuration.printer.cpi_index,
                          session.configuration.printer.lpi_index);
        show_top_line("ESC-Cancel Output", colours.top_line_attr);
        clear_window();
        if (start_print_page(session, target)) {
            if (kind->name_key == BY_NUMBER)
                list_by_number(session, target);
            else
                list_by_name(session, kind->name_key, target);
        }
        end_print_page(session, target);
        close_print_target(session, target);
    }
    close_window();
}

void print_index(Session& session) {
    static_assert(sizeof " Numerical Index                    Page      " == INDEX_HEADER_LENGTH + 1,
                  "the index headers are 46 characters");
    set_window_title("Print Index", colours.top_line_attr);
    for (;;) {
        clear_window();
        put_lines(INDEX_DESCRIPTION);
        session.help_topic = "reports";
        show_bottom_line("F2 - Number   F3 - Surname   F4 - First Name", colours.bottom_line_attr);
        show_top_line("ESC - Reports", colours.top_line_attr);
        int key = get_key();
        if (key == KEY_ESC) return;
        if (data_file_ensure_open(session, session.family.data_file_name) == 0) return;
        const IndexKind* chosen = nullptr;
        for (const IndexKind& kind : INDEX_KINDS)
            if (kind.key == key) chosen = &kind;
        if (chosen == nullptr)
            beep(ATTENTION_TONE);
        else
            print_index_job(session, chosen);
    }
}

} // namespace kinfolio
