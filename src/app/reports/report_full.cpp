// Printing the composed report: every chart of the report with the
// continuation charts of the people at its outer edge, then the card images
// of the people of the charts that asked for them, as one print job.
#include "charts/charts.h"
#include "reports/reports.h"
#include "search/search.h"
#include "form/form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kinfolio {

constexpr int PEDIGREE_PRINT_MAX = 8;    // generations a printed pedigree page holds at most
constexpr int DESCENDANT_PRINT_MAX = 56; // ... a printed descendant page

// The header texts the channel prints while one report runs: made by
// print_full_report, they outlive each chart, and the channel writes page
// numbers into them in place. The channel lets go of them before the report
// returns.
struct ReportHeaderTexts {
    char chart[REPORT_HEADER_BUFFER];     // the header of the chart now printed
    char reference[REPORT_HEADER_BUFFER]; // the header of the reference data
};

// The leading digits of a field's text (0 when none).
static int leading_number(const char* text) {
    while (*text == ' ') text++;
    int number = 0;
    for (; *text >= '0' && *text <= '9' && number < 10000; text++) number = number * 10 + (*text - '0');
    return number;
}

// A yes/no question of the report check, with its own prompt lines (the card
// search before it leaves its lines behind); ESC ends the report.
static bool ask(const char* question, int default_answer) {
    show_top_line("ESC - Previous Menu", colours.top_line_attr);
    show_bottom_line(YES_NO_KEYS_LINE, colours.bottom_line_attr);
    put_text(question, colours.text_attr);
    int answer = default_answer;
    if (ask_yes_no(default_answer, &answer) == KEY_ESC) return false;
    return answer == 'Y';
}

// Lets the user choose the subject of a chart that has none. False when the
// user declines, which ends the report; true also when the choice was left
// without a card (the chart then stays without a subject).
static bool choose_missing_subject(Session& session, ChartSetup* chart, int number) {
    while (chart->subject.number == 0) {
        clear_window();
        put_formatted(colours.text_attr,
                      "\n No individual is selected for (%s)\n chart %d of %d.  Choose one now? ",
                      chart_type_name(chart), number, composed_report(session).count);
        if (!ask("", 'Y')) return false;
        session.family.current_card = pick_card(session, 0, session.family.current_card);
        if (session.family.current_card == nullptr) return true;
        if (card_summary(session.family, card_number(&session.family.current_card->card), &chart->subject) !=
            1)
            std::memset(&chart->subject, 0, sizeof chart->subject);
    }
    return true;
}

// Lets the user give the generations of a chart that has none. False when the
// user declines.
static bool choose_missing_generations(ChartSetup* chart) {
    while (chart->generations <= 0) {
        put_formatted(colours.text_attr,
                      "\n Number of generations not selected for %s\n of %s.  Select now? ",
                      chart_type_name(chart), chart->subject.name);
        if (!ask("", 'Y')) return false;
        show_bottom_line(FIELD_KEYS_LINE, colours.bottom_line_attr);
        put_text("\n How many generations? ", colours.text_attr);
        char text[8] = "";
        int line, col;
        get_position(&line, &col);
        edit_field(line, col, text, 4, colours.entry_attr);
        chart->generations = static_cast<int16_t>(leading_number(text));
    }
    return true;
}

// Step 2: every chart gets a subject, its markers and its generations. False
// when the user ended the report; *attach tells whether any chart attaches
// card images.
static bool check_report(Session& session, bool* attach) {
    *attach = false;
    for (int i = 0; i < composed_report(session).count; i++) {
        ChartSetup* chart = &composed_report(session).charts[i];
        if (chart->flags & CHART_ATTACH_CARDS) *attach = true;
        if (!choose_missing_subject(session, chart, i + 1)) return false;
        if (chart->header != nullptr) {
            char text[REPORT_HEADER_BUFFER];
            std::strncpy(text, chart->header, REPORT_HEADER_MAX);
            text[REPORT_HEADER_MAX] = '\0';
            substitute_header_markers(session, chart, text);
        }
        if (!choose_missing_generations(chart)) return false;
    }
    return true;
}

// The chart of one person (main chart or continuation) in the chart's kind.
static void print_one_chart(Session& session, const ChartSetup* chart, const CardSummary* subject,
                            PrintTarget target, int number, int per_page) {
    if (chart_type(chart) == CHART_PEDIGREE)
        print_pedigree_chart(session, subject, target, number, per_page);
    else
        print_descendant_chart(session, subject, target, number);
}

enum ChartOutcome { CHART_DONE, CHART_SKIPPED, REPORT_ENDED };

// Step 4 for chart i (0-based): the main chart and its continuation passes.
static int print_report_chart(Session& session, int i, PrintTarget target, ReportHeaderTexts& headers) {
    const ChartSetup* chart = &composed_report(session).charts[i];
    if (composed_report(session).count > 1)
        std::snprintf(session.chart.label, sizeof session.chart.label, "CHART %d-", (i + 1) % 100);
    else
        std::snprintf(session.chart.label, sizeof session.chart.label, "CHART ");
    chart_list_clear(session, &session.chart.continuation_list);
    chart_list_clear(session, &session.chart.printed_list);
    session.chart.collect_report_cards = (chart->flags & CHART_ATTACH_CARDS) != 0;
    session.chart.bloodline_only = (chart->flags & CHART_BLOODLINE) != 0;

    int per_page = chart->generations_per_page > 0 ? chart->generations_per_page : chart_format_max(chart);
    session.chart.generations = std::min<int>(per_page, chart->generations);
    int generations_left = chart->generations;

    // The header and the page number column of the chart's pages.
    bool numbered = (chart->flags & CHART_PAGE_NUMBER) != 0;
    int column = numbered ? (chart->page_number_column > 0 ? chart->page_number_column : 1) : 0;
    print_channel.page_number_column = static_cast<int16_t>(column);
    print_channel.page_header = nullptr;
    if (chart->header != nullptr) {
        std::strncpy(headers.chart, chart->header, REPORT_HEADER_MAX);
        headers.chart[REPORT_HEADER_MAX] = '\0';
        print_channel.page_header = headers.chart;
    } else if (column != 0) {
        std::memset(headers.chart, ' ', REPORT_HEADER_MAX);
        headers.chart[REPORT_HEADER_MAX] = '\0';
        print_channel.page_header = headers.chart;
    }
    set_print_spacing(session, target, chart_format(chart), chart_lpi(chart));

    const PageFormat& format = PAGE_FORMATS[chart_format(chart)];
    if (chart_type(chart) == CHART_PEDIGREE) {
        put_formatted(colours.text_attr, "\n Printing Pedigree Chart for:\n %s", chart->subject.name);
        session.chart.generations = std::min(session.chart.generations, PEDIGREE_PRINT_MAX);
        print_channel.print_width = static_cast<uint8_t>(1 + 31 * session.chart.generations);
        per_page = session.chart.generations;
    } else {
        put_formatted(colours.text_attr, "\n Printing Descendant Chart for:\n %s", chart->subject.name);
        session.chart.generations = std::min(session.chart.generations, DESCENDANT_PRINT_MAX);
        print_channel.print_width = static_cast<uint8_t>(3 * session.chart.generations + 57);
    }
    if (!chart_fits_paper(session, format.cpi)) return CHART_SKIPPED;
    start_print_page(session, target);
    if (chart->subject.number == 0) return REPORT_ENDED;
    print_one_chart(session, chart, &chart->subject, target, 1, per_page);

    // Continuation passes: each pass prints the charts of the people queued
    // before it began; those it queues wait for the next pass.
    int k = 0;
    while (print_channel.output_active && generations_left >= session.chart.generations) {
        generations_left -= session.chart.generations;
        if (generations_left < session.chart.generations) session.chart.generations = generations_left + 1;
        int end = session.chart.continuation_list.count;
        if (k >= end) break; // nobody waits: further passes would print nothing
        for (int position = k; position < end && print_channel.output_active; position++) {
            CardSummary person;
            if (card_summary(session.family, session.chart.continuation_list.numbers[position], &person) == 1)
                print_one_chart(session, chart, &person, target, position + 2, per_page);
        }
        k = end;
    }
    return CHART_DONE;
}

// Step 5: the card images of the people collected, in card number order.
static void print_reference_data(Session& session, PrintTarget target, ReportHeaderTexts& headers) {
    if (print_channel.page_header != nullptr || print_channel.page_number_column != 0) {
        std::memset(headers.reference, ' ', REPORT_HEADER_MAX);
        headers.reference[REPORT_HEADER_MAX] = '\0';
        std::memcpy(headers.reference, "Reference Data", 14);
        print_channel.page_header = headers.reference;
        if (print_channel.page_number_column >= 1 && print_channel.page_number_column <= 16)
            print_channel.page_number_column = 17;
    }
    print_channel.slot_lines =
        static_cast<int16_t>(print_channel.slot_lines / std::max<int>(session.reports.cards_per_page, 1));
    int count = session.family.report_list.count;
    uint16_t numbers[REPORT_LIST_LIMIT];
    std::memcpy(numbers, session.family.report_list.numbers, sizeof numbers[0] * count);
    std::sort(numbers, numbers + count);
    // The reference data begins a page of its own, under its own header.
    if (count > 0 && print_channel.output_active) start_print_page(session, target);
    DeskEntry* kept = session.family.current_card;
    for (int i = 0; i < count && print_channel.output_active; i++) {
        if (poll_key() == KEY_ESC) {
            print_channel.output_active = false;
            break;
        }
        DeskEntry* card = card_get(session.family, numbers[i]);
        if (card == nullptr) continue;
        session.family.current_card = card;
        print_card_image(session, target);
    }
    session.family.current_card = kept;
}

void print_full_report(Session& session) {
    ReportHeaderTexts headers = {}; // lives until the channel lets go of it, below
    session.family.current_card = nullptr;
    session.chart.label[0] = '\0';
    clear_window();
    bool attach = false;
    if (composed_report(session).charts == nullptr || composed_report(session).count == 0) {
        put_text("\n No reports have been composed", colours.text_attr);
        put_text("\n        PRESS ANY KEY         ", colours.text_attr);
        get_key();
    } else if (check_report(session, &attach)) {
        print_channel.page_number_column = 1; // the target asks for the starting page
        if (attach) ask_card_page_layout(session);
        PrintTarget target = open_print_target(session);
        if (is_print_target(target)) {
            show_top_line("ESC-Cancel Output", colours.top_line_attr);
            clear_window();
            chart_list_clear(session, &session.chart.continuation_list);
            chart_list_clear(session, &session.chart.printed_list);
            report_list_clear(session.family.report_list);
            bool ended = false;
            for (int i = 0; i < composed_report(session).count && !ended; i++) {
                ended = print_report_chart(session, i, target, headers) == REPORT_ENDED;
                if (!print_channel.output_active) break;
            }
            if (ended) {
                close_print_target(session, target);
            } else {
                print_reference_data(session, target, headers);
                end_print_page(session, target);
                // The file is written out and synced first: "Done" means the
                // report is on the disk (or with the print queue).
                close_print_target(session, target);
                put_text("\n\n Done Processing Reports\n PRESS ANY KEY", colours.text_attr);
                get_key();
            }
        }
    }
    chart_list_free(&session.chart.continuation_list);
    chart_list_free(&session.chart.printed_list);
    session.chart.collect_report_cards = false;
    print_channel.translation = printer_table;
    print_channel.page_header = nullptr;
    report_list_clear(session.family.report_list);
}

} // namespace kinfolio
