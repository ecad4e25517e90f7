// The chart form of the compose screen: the nine fields of one chart of the
// report, drawn on the first lines of the compose window, and the editing of
// each field, in place or through a question below the form.
#include "reports/reports.h"
#include "search/search.h"
#include "form/form.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace kinfolio {

// The label lines of the form, lines 0..4 of the compose window.
static constexpr char FORM_LABELS[][41] = {
    " ",
    " For:",
    " Generations:       Bloodline Only (   )",
    " Fmt:                         Gen/pg:",
    " Line/in:   Att. Cards(   ) Pg Head(   )",
};
constexpr int FORM_LABEL_LINES = 5;
constexpr int FORM_RULE_LINE = 5; // the rule with the form's title
constexpr int COMPOSE_INNER_WIDTH = COMPOSE_WINDOW.right - COMPOSE_WINDOW.left - 1;

enum ChartField {
    FIELD_TYPE,
    FIELD_SUBJECT,
    FIELD_GENERATIONS,
    FIELD_BLOODLINE,
    FIELD_FORMAT,
    FIELD_PER_PAGE,
    FIELD_LPI,
    FIELD_ATTACH,
    FIELD_HEADER
};

struct FieldPlace {
    int line;
    int column;
};
static const FieldPlace FIELD_PLACES[CHART_FIELD_COUNT] = {
    {0, 1}, {1, 6}, {2, 15}, {2, 36}, {3, 6}, {3, 37}, {4, 10}, {4, 23}, {4, 36},
};

// The bottom line while each field is edited: the keys of its question and
// the way to the next and previous fields.
enum FieldKeys : uint8_t { CHOICE_FIELD_KEYS, YES_NO_FIELD_KEYS, NUMBER_FIELD_KEYS };
static constexpr char FIELD_KEYS_LINES[][69] = {
    "\x19 - Down   \x18 - Up   RTN - Selection   Shift+Tab - Previous Field",
    "Y - Yes   N - No   RTN - Next Field   \x18 - Previous Field",
    "RTN - Next Field   \x18 - Previous Field",
};
static constexpr FieldKeys FIELD_KEYS[CHART_FIELD_COUNT] = {
    CHOICE_FIELD_KEYS, YES_NO_FIELD_KEYS, NUMBER_FIELD_KEYS, YES_NO_FIELD_KEYS, CHOICE_FIELD_KEYS,
    NUMBER_FIELD_KEYS, CHOICE_FIELD_KEYS, YES_NO_FIELD_KEYS, YES_NO_FIELD_KEYS,
};

static constexpr char LPI_TEXTS[][2] = {"6", "8"};
static constexpr char YES_NO_TEXTS[][4] = {"no ", "yes"};

static const char* yes_no_text(bool yes) {
    return YES_NO_TEXTS[yes ? 1 : 0];
}

// The field as the form shows it, into out (n bytes).
static void field_text(const ChartSetup* chart, int field, char* out, size_t n) {
    switch (field) {
        case FIELD_TYPE: std::snprintf(out, n, " %s", chart_type_name(chart)); break;
        case FIELD_SUBJECT:
            if (chart->subject.number != 0)
                std::snprintf(out, n, "%-32.30s", chart->subject.name);
            else
                std::snprintf(out, n, "%30s", "");
            break;
        case FIELD_GENERATIONS: std::snprintf(out, n, "%-4d", chart->generations); break;
        case FIELD_BLOODLINE: std::snprintf(out, n, "%s", yes_no_text(chart->flags & CHART_BLOODLINE)); break;
        case FIELD_FORMAT: std::snprintf(out, n, "%s", PAGE_FORMATS[chart_format(chart)].short_text); break;
        case FIELD_PER_PAGE: std::snprintf(out, n, "%-3d", chart->generations_per_page); break;
        case FIELD_LPI: std::snprintf(out, n, "%s", LPI_TEXTS[chart_lpi(chart)]); break;
        case FIELD_ATTACH: std::snprintf(out, n, "%s", yes_no_text(chart->flags & CHART_ATTACH_CARDS)); break;
        default: std::snprintf(out, n, "%s", yes_no_text(chart->header != nullptr)); break;
    }
}

static void draw_field(const ChartSetup* chart, int field, uint8_t attr) {
    char text[48];
    field_text(chart, field, text, sizeof text);
    move_to(FIELD_PLACES[field].line, FIELD_PLACES[field].column);
    put_text(text, attr);
}

void clear_compose_questions() {
    clear_rect(COMPOSE_QUESTION_AREA);
    move_to(COMPOSE_QUESTION_LINE, 0);
}

// Draws the labels, the rule with the title and every field of the chart.
static void draw_chart_form(const ChartSetup* chart, int index, int report_count) {
    for (int line = 0; line < FORM_LABEL_LINES; line++) {
        move_to(line, 0);
        clear_to_line_end();
        put_text(FORM_LABELS[line], colours.text_attr);
    }
    move_to(FORM_RULE_LINE, 0);
    repeat_cell(COMPOSE_INNER_WIDTH, 0xC4, colours.border_attr);
    int count = report_count > index ? report_count : index + 1;
    move_to(FORM_RULE_LINE, 1);
    put_formatted(colours.top_line_attr, " %s Setup (Chart %d of %d)", chart_type_name(chart), index + 1,
                  count);
    for (int field = 0; field < CHART_FIELD_COUNT; field++) draw_field(chart, field, colours.text_attr);
}

void edit_chart_setup(Session& session, int mode, int index) {
    ComposedReport& report = composed_report(session);
    assert(report.charts != nullptr);
    assert(index >= 0 && index < REPORT_CHART_LIMIT);
    ChartSetup* chart = &report.charts[index];
    draw_chart_form(chart, index, report.count);
    if (mode != CHART_FORM_EDIT) return;
    int field = 0;
    while (field < CHART_FIELD_COUNT) {
        // Shown afresh for every field: the card search of the subject field
        // leaves its own lines behind.
        show_top_line("ESC - Done with this chart", colours.top_line_attr);
        show_bottom_line(FIELD_KEYS_LINES[FIELD_KEYS[field]], colours.bottom_line_attr);
        draw_field(chart, field, colours.entry_attr);
        int key =
            edit_chart_field(session, chart, field, FIELD_PLACES[field].line, FIELD_PLACES[field].column);
        // A type or format change moves other fields: the whole form again.
        draw_chart_form(chart, index, report.count);
        if (key == KEY_ESC) break;
        if (key == KEY_UP || key == KEY_LEFT || key == KEY_SHIFT_TAB)
            field = field == 0 ? CHART_FIELD_COUNT - 1 : field - 1;
        else
            field++;
    }
    clear_compose_questions();
}

// The leading number of a field's text (sign and digits); 0 when none.
static int field_number(const char* text) {
    while (*text == ' ') text++;
    bool negative = *text == '-';
    if (negative) text++;
    int value = 0;
    for (; *text >= '0' && *text <= '9' && value < 10000; text++) value = value * 10 + (*text - '0');
    return negative ? -value : value;
}

// A question below the form, then a numbered choice starting on `index`; the
// items are a table of rows or a list of texts.
template <typename Items>
static int choose_below(const char* question, Items items, int count, int* index) {
    clear_compose_questions();
    put_text(question, colours.text_attr);
    int key = choose_numbered(items, count, index);
    clear_compose_questions();
    return key;
}

// A yes/no answer at a place of the form.
static int ask_in_form(int line, int column, bool current, int* answer) {
    move_to(line, column);
    return ask_yes_no(current ? 'Y' : 'N', answer);
}

// Field 1: chooses the subject through the card search.
static int edit_subject(Session& session, ChartSetup* chart) {
    clear_compose_questions();
    put_text("\n Select an individual? ", colours.text_attr);
    int answer = 'Y';
    int key = ask_yes_no(chart->subject.number != 0 ? 'N' : 'Y', &answer);
    clear_compose_questions();
    if (key == KEY_ESC) return KEY_ESC;
    // Going back to the field before does not start a search.
    if (answer == 'Y' && key != KEY_UP) {
        session.family.current_card = pick_card(session, 0, session.family.current_card);
        if (session.family.current_card != nullptr) {
            if (card_summary(session.family, card_number(&session.family.current_card->card),
                             &chart->subject) != 1)
                std::memset(&chart->subject, 0, sizeof chart->subject);
        }
    }
    return key;
}

// Field 8: the page header in the header editor.
static int edit_header(Session& session, ChartSetup* chart, int line, int column) {
    int answer = 'N';
    int key = ask_in_form(line, column, chart->header != nullptr, &answer);
    if (answer != 'Y') return key;
    char text[REPORT_HEADER_BUFFER] = "";
    if (chart->header != nullptr) {
        std::strncpy(text, chart->header, REPORT_HEADER_MAX);
        text[REPORT_HEADER_MAX] = '\0';
    }
    show_top_line("ESC - Done with header", colours.top_line_attr);
    show_bottom_line("", colours.bottom_line_attr);
    // A long header is shown on two lines, broken at a blank near column 80.
    if (std::strlen(text) >= 80) {
        for (int at = 79; at >= 76; at--) {
            if (text[at] == ' ') {
                text[at] = '\n';
                break;
            }
        }
    }
    clear_compose_questions();
    substitute_header_markers(session, chart, text);
    open_window(ScreenRect{0, 2, 79, 5});
    set_window_title(" Enter header text (shown on two lines)", colours.top_line_attr);
    edit_text(0, 0, text, REPORT_HEADER_BUFFER);
    close_window();

    // Every line break becomes blanks up to the next multiple of 80 columns.
    char joined[REPORT_HEADER_BUFFER];
    size_t out = 0;
    for (size_t in = 0; text[in] != '\0' && out < REPORT_HEADER_MAX; in++) {
        if (text[in] == '\n') {
            do joined[out++] = ' ';
            while (out % 80 != 0 && out < REPORT_HEADER_MAX);
        } else {
            joined[out++] = text[in];
        }
    }
    joined[out] = '\0';
    // A header left as it was shown keeps the markers it was given with;
    // one changed is kept as typed.
    if (chart->header == nullptr || std::strcmp(chart->header, joined) != 0)
        chart_set_given_header(session, chart, joined);
    chart_set_header(session, chart, joined);
    show_top_line("ESC - Done with this chart", colours.top_line_attr);
    show_bottom_line(FIELD_KEYS_LINES[FIELD_KEYS[FIELD_HEADER]], colours.bottom_line_attr);
    clear_compose_questions();
    return key;
}

int edit_chart_field(Session& session, ChartSetup* chart, int field, int line, int column) {
    assert(chart != nullptr);
    switch (field) {
        case FIELD_TYPE: {
            int type = chart_type(chart);
            int key = choose_below("\n Select chart type:", CHART_TYPE_NAMES, 2, &type);
            chart_set_type(chart, type);
            return key;
        }
        case FIELD_SUBJECT: return edit_subject(session, chart);
        case FIELD_GENERATIONS: {
            char text[8];
            std::snprintf(text, sizeof text, "%-3d", chart->generations);
            int key = edit_field(line, column, text, 4, colours.entry_attr);
            int number = field_number(text);
            chart->generations = static_cast<int16_t>(number < 1 ? 1 : number);
            return key;
        }
        case FIELD_BLOODLINE:
        case FIELD_ATTACH: {
            uint16_t bit = field == FIELD_BLOODLINE ? CHART_BLOODLINE : CHART_ATTACH_CARDS;
            int answer = 'N';
            int key = ask_in_form(line, column, (chart->flags & bit) != 0, &answer);
            chart->flags = uint16_t(answer == 'Y' ? chart->flags | bit : chart->flags & ~bit);
            return key;
        }
        case FIELD_FORMAT: {
            const char* texts[PAGE_FORMAT_COUNT];
            for (int i = 0; i < PAGE_FORMAT_COUNT; i++)
                texts[i] = chart_type(chart) == CHART_PEDIGREE ? PAGE_FORMATS[i].pedigree_text
                                                               : PAGE_FORMATS[i].descendant_text;
            int format = chart_format(chart);
            int key = choose_below("\n What will be the page format?", texts, PAGE_FORMAT_COUNT, &format);
            chart_set_format(chart, format);
            if (chart->generations_per_page == 0)
                chart->generations_per_page = static_cast<int16_t>(chart_format_max(chart));
            return key;
        }
        case FIELD_PER_PAGE: {
            char text[8];
            std::snprintf(text, sizeof text, "%-4d", chart->generations_per_page);
            int key = edit_field(line, column, text, 4, colours.entry_attr);
            int number = field_number(text);
            if (number < 1) number = 1;
            if (chart_type(chart) == CHART_PEDIGREE && number > 8) {
                number = 8;
                message_box("I only know how to do from 1 to 8 on a page");
            } else if (chart_type(chart) == CHART_DESCENDANT && number > 56) {
                number = 56;
                message_box("I only know how to do from 1 to 56 on a page");
            }
            chart->generations_per_page = static_cast<int16_t>(number);
            return key;
        }
        case FIELD_LPI: {
            int lpi = chart_lpi(chart);
            int key = choose_below("\n Select lines per inch:", LPI_TEXTS, 2, &lpi);
            chart_set_lpi(chart, lpi);
            return key;
        }
        default: return edit_header(session, chart, line, column);
    }
}

} // namespace kinfolio
