// Pages of the print channel: the page length from the paper and the line
// spacing, the printer's spacing and size control strings, page headers with
// their numbers, filling a page to its end, and the slots card images are
// printed in.
//
// A page with a header begins with three lines (header, rule, empty line) and
// a page is full three lines before its length; end_print_page fills it to
// exactly its length, so the next page begins where the paper's does.
#include "print/print.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace kinfolio {

// Sends a control string, or, when the printer has none for a setting other
// than its normal one, asks whether to print anyhow. False when the user says
// no or the output stopped.
static bool send_control(Session& session, PrintTarget target, const ControlString* control, bool is_normal,
                         const char* question) {
    if (control->defined) {
        for (int i = 0; i < control->length; i++) {
            if (!put_print_byte(session, control->bytes[i], target)) return false;
        }
        return print_channel.output_active;
    }
    if (is_normal) return true;
    wait_box(7, "%s", question);
    int answer = 'N';
    ask_yes_no('N', &answer);
    wait_box(0);
    if (answer != 'Y') print_channel.output_active = false;
    return print_channel.output_active;
}

bool set_print_spacing(Session& session, PrintTarget target, int cpi, int lpi) {
    assert(cpi >= 0 && cpi <= 5);
    assert(lpi == 0 || lpi == 1);
    print_channel.output_active = true;

    int lines = (lpi == 1 ? 8 : 6) * session.configuration.printer.paper_length / 10;
    int old_lines = print_channel.lines_per_page;
    if (old_lines != 0) {
        // The lines left on the page, rescaled to the new spacing.
        print_channel.current_line =
            static_cast<int16_t>(lines - (old_lines - print_channel.current_line) * lines / old_lines);
    } else {
        print_channel.current_line = 0;
    }
    print_channel.lines_per_page = static_cast<int16_t>(lines);
    print_channel.slot_lines = static_cast<int16_t>(lines - 6);

    // A PDF file's pages take the spacing itself.
    if (target.pdf != nullptr) {
        static const int CHARACTERS_PER_INCH[] = {10, 12, 17};
        pdf_pages_set_spacing(target.pdf, CHARACTERS_PER_INCH[cpi % 3], lpi == 1 ? 8 : 6);
    }
    // A file gets control strings only when it is meant for the printer later.
    if (!is_printer(target) && print_channel.translation != printer_table) return print_channel.output_active;

    const ControlString* spacing = &printer_controls[lpi == 1 ? CONTROL_LPI8 : CONTROL_LPI6];
    if (!send_control(session, target, spacing, lpi == session.configuration.printer.lpi_index,
                      "I can't set the printer to this line spacing.  Print anyhow? "))
        return false;
    const ControlString* size = &printer_controls[CONTROL_CPI10 + (cpi >= 0 ? cpi % 3 : 0)];
    send_control(session, target, size, cpi == session.configuration.printer.cpi_index,
                 "I can't set the printer to this character size.  Print anyhow? ");
    return print_channel.output_active;
}

// Writes the page number into the header from page_number_column on, within
// the header's own length.
static void number_page_header() {
    char number[8];
    int length = std::snprintf(number, sizeof number, "%-3d", print_channel.next_page_number);
    print_channel.next_page_number++;
    char* header = print_channel.page_header;
    size_t header_length = std::strlen(header);
    size_t column = static_cast<size_t>(print_channel.page_number_column);
    for (int i = 0; i < length && column + i < header_length; i++) header[column + i] = number[i];
}

bool start_print_page(Session& session, PrintTarget target) {
    bool was_filling = page_filling;
    page_filling = true;
    if (print_channel.current_line != 0) end_print_page(session, target);
    if (print_channel.page_header != nullptr) {
        if (print_channel.page_number_column > 0) number_page_header();
        if (print_line(session, print_channel.page_header, target)) print_rule_line(session, target);
    }
    print_newline(session, target);
    page_filling = was_filling;
    return print_channel.output_active;
}

bool end_print_page(Session& session, PrintTarget target) {
    PrintChannel& ch = print_channel;
    bool was_filling = page_filling;
    page_filling = true;
    if (ch.current_line != 0 && ch.current_line != ch.lines_per_page) {
        if (session.configuration.printer.form_feed != 0) {
            put_print_byte(session, '\f', target);
        } else {
            while (ch.current_line < ch.lines_per_page - 4 && print_newline(session, target)) {}
            ch.current_line = static_cast<int16_t>(ch.current_line - ch.lines_per_page);
            while (ch.current_line < 0 && print_newline(session, target)) {}
        }
    }
    ch.current_line = 0;
    page_filling = was_filling;
    return ch.output_active;
}

bool keep_lines_together(Session& session, int n, PrintTarget target) {
    const PrintChannel& ch = print_channel;
    if (n < ch.lines_per_page - 8 && ch.lines_per_page - ch.current_line - 3 < n)
        start_print_page(session, target);
    return ch.output_active;
}

bool align_to_slot(Session& session, PrintTarget target) {
    const PrintChannel& ch = print_channel;
    if (ch.slot_lines <= 0) return ch.output_active; // a page too short for slots (damaged paper length)
    while ((ch.current_line - 4) % ch.slot_lines != 0 && print_newline(session, target)) {}
    if (ch.output_active && ch.lines_per_page - ch.current_line - 1 < ch.slot_lines)
        start_print_page(session, target);
    return ch.output_active;
}

bool advance_to_next_slot(Session& session, PrintTarget target) {
    const PrintChannel& ch = print_channel;
    if (ch.slot_lines <= 0) return ch.output_active;
    int last = ch.slot_lines * ((ch.current_line - 4) / ch.slot_lines + 1) + 3;
    if (last > ch.lines_per_page - 5) last = ch.lines_per_page - 5;
    while (ch.current_line < last && print_newline(session, target)) {}
    return ch.output_active;
}

bool chart_fits_paper(Session& session, int cpi) {
    int width = session.configuration.printer.printable_width;
    if (width * cpi >= 10 * print_channel.print_width) return true;
    int paper = width + 5;
    wait_box(7, "Chart will not fit on %d.%01d in. paper.  Print anyway? ", paper / 10, paper % 10);
    int answer = 'N';
    ask_yes_no('N', &answer);
    wait_box(0);
    return answer == 'Y';
}

} // namespace kinfolio
