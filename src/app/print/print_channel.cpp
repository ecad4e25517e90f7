// The print channel: one record for the whole run through which every printed
// byte goes, to the printer byte by byte or into a text file.
//
// Invariants:
//   1. output_active is false from the moment ESC is pressed, a write fails or
//      the user gives up on the printer, until the next set_print_spacing:
//      nothing more is sent meanwhile, and every output operation returns false.
//   2. translation is nullptr, ASCII_ONLY_TABLE or printer_table.
//   3. current_line counts the lines of the page now printing on the target in
//      use; the printer's count is parked in saved_printer_line while a text
//      file is written (print_target.cpp).
//   4. While page_filling is set (a page being started or filled to its end)
//      a line end never starts another page.
#include "print/print.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace kinfolio {

PrintChannel print_channel = {
    false, 0, 0, FIRST_SLOT_LINES, 0, false, nullptr, nullptr, FIRST_PAGE_NUMBER_COLUMN, 0, 0,
};

bool page_filling = false;

// Code page 437 as plain ASCII, by character code: a range of codes and what
// each of them becomes.
struct AsciiRange {
    uint8_t from, to;
    uint8_t gives;
};
static constexpr AsciiRange ASCII_RANGES[] = {
    {23, 25, '|'},   {26, 26, '>'},   {27, 27, '<'},   {28, 28, '-'},   // arrows, the right angle
    {169, 170, '-'}, {174, 174, '<'}, {175, 175, '>'},                  // corner signs, guillemets
    {176, 178, '#'}, {179, 179, '|'}, {180, 185, '+'}, {186, 186, '|'}, // shades, lines, tees
    {187, 195, '+'}, {196, 196, '-'}, {197, 202, '+'}, {204, 204, '+'}, // corners, crossings
    {205, 205, '='}, {206, 218, '+'}, {219, 223, '#'}, {246, 246, '/'}, // blocks, division
};

// 32..126 unchanged; the accented letters as their base letters; the ranges
// above; every other code (control codes, signs, Greek letters) a blank.
static constexpr std::array<uint8_t, TRANSLATION_SIZE> make_ascii_table() {
    std::array<uint8_t, TRANSLATION_SIZE> table = {};
    for (int code = 0; code < TRANSLATION_SIZE; code++) {
        uint8_t base = cp437_base_letter(static_cast<uint8_t>(code));
        table[code] = code >= 32 && code <= 126 ? static_cast<uint8_t>(code) : base != 0 ? base : ' ';
    }
    for (const AsciiRange& range : ASCII_RANGES)
        for (int code = range.from; code <= range.to; code++) table[code] = range.gives;
    return table;
}
const std::array<uint8_t, TRANSLATION_SIZE> ASCII_ONLY_TABLE = make_ascii_table();

void print_channel_reset() {
    print_channel = PrintChannel{
        false, 0, 0, FIRST_SLOT_LINES, 0, false, nullptr, nullptr, FIRST_PAGE_NUMBER_COLUMN, 0, 0,
    };
    page_filling = false;
    for (ControlString& control : printer_controls) control = ControlString{};
    std::memcpy(printer_table, ASCII_ONLY_TABLE.data(), sizeof printer_table);
}

const char* printer_port_name(int port) {
    static constexpr char NAMES[][6] = {"lpt1:", "lpt2:", "lpt3:"};
    return port >= 1 && port <= 2 ? NAMES[port] : NAMES[0];
}

// Bits of the printer status byte.
constexpr int STATUS_TIME_OUT = 0x01;
constexpr int STATUS_IO_ERROR = 0x08;
constexpr int STATUS_SELECTED = 0x10;
constexpr int STATUS_NO_PAPER = 0x20;
constexpr int STATUS_NOT_BUSY = 0x80;

// Ready: no time-out, I/O error or paper out, and selected or not busy.
static bool printer_ready(int status) {
    if ((status & (STATUS_TIME_OUT | STATUS_IO_ERROR | STATUS_NO_PAPER)) != 0) return false;
    return (status & (STATUS_SELECTED | STATUS_NOT_BUSY)) != 0;
}

// The pieces of the printer error question, in the order they are joined.
struct StatusPiece {
    int bit;
    bool when_set; // shown when the bit is set (else when it is clear)
    char text[14];
};
static constexpr StatusPiece STATUS_PIECES[] = {
    {STATUS_TIME_OUT, true, "-Time out"},      {STATUS_IO_ERROR, true, "-I/O Error"},
    {STATUS_SELECTED, false, "-Not Selected"}, {STATUS_NO_PAPER, true, "-No Paper"},
    {STATUS_NOT_BUSY, false, "-Busy"},
};

// "Printer error(lpt1:)" and the pieces that fit the status.
static void printer_error_text(Session& session, int status, char* message, size_t size) {
    std::snprintf(message, size, "Printer error(%s)", printer_port_name(session.configuration.printer.port));
    for (const StatusPiece& piece : STATUS_PIECES) {
        if (((status & piece.bit) != 0) == piece.when_set)
            std::strncat(message, piece.text, size - std::strlen(message) - 1);
    }
}

void finish_printer_job(Session& session) {
    int status = printer_finish(session.configuration.printer.port);
    if (printer_ready(status) || !print_channel.output_active) return;
    // The print queue refused the job: nothing is left to try again with.
    char message[120];
    printer_error_text(session, status, message, sizeof message);
    message_box("%s", message);
    print_channel.output_active = false;
}

// Asks whether to try the printer again after `status`; true for yes.
static bool ask_printer_retry(Session& session, int status) {
    char message[120];
    printer_error_text(session, status, message, sizeof message);
    std::strncat(message, "-Try again? ", sizeof message - std::strlen(message) - 1);
    wait_box(7, "%s", message);
    int answer = 'Y';
    ask_yes_no('Y', &answer);
    wait_box(0);
    return answer == 'Y';
}

bool put_print_byte(Session& session, uint8_t byte, PrintTarget target) {
    for (;;) {
        if (poll_key() == KEY_ESC) print_channel.output_active = false;
        if (!print_channel.output_active) return false;

        if (target.pdf != nullptr) {
            pdf_pages_put(target.pdf, byte);
            return true;
        }
        if (!is_printer(target)) {
            if (target.stream == nullptr || guarded_stream_write(&byte, 1, 1, target.stream) != 1) {
                message_box("Error writing file to disk - aborting print");
                print_channel.output_active = false;
            }
            return print_channel.output_active;
        }

        int port = session.configuration.printer.port;
        int status = printer_status(port);
        if (printer_ready(status)) {
            status = printer_write(byte, port);
            if (printer_ready(status)) return true;
        }
        if (!ask_printer_retry(session, status)) {
            print_channel.output_active = false;
            return false;
        }
    }
}

bool print_char(Session& session, uint8_t byte, PrintTarget target) {
    if (print_channel.utf8_text) {
        // The character's glyph in UTF-8: one to three bytes.
        std::string glyph;
        cp437_append_utf8(byte, &glyph);
        for (char part : glyph)
            if (!put_print_byte(session, static_cast<uint8_t>(part), target)) return false;
        return print_channel.output_active;
    }
    if (print_channel.translation != nullptr) byte = print_channel.translation[byte];
    return put_print_byte(session, byte, target);
}

bool print_text(Session& session, const char* text, PrintTarget target) {
    for (const char* p = text; *p != '\0'; p++) {
        if (!print_char(session, static_cast<uint8_t>(*p), target)) return false;
    }
    return print_channel.output_active;
}

bool print_newline(Session& session, PrintTarget target) {
    if (is_printer(target) && session.configuration.printer.cr_with_lf != 0)
        put_print_byte(session, '\r', target);
    put_print_byte(session, '\n', target);
    if (print_channel.output_active) {
        print_channel.current_line++;
        if (!page_filling && print_channel.lines_per_page > 0 &&
            print_channel.current_line >= print_channel.lines_per_page - 3)
            start_print_page(session, target);
    }
    return print_channel.output_active;
}

bool print_line(Session& session, const char* text, PrintTarget target) {
    size_t length = std::strlen(text);
    while (length > 1 && text[length - 1] == ' ') length--;
    for (size_t i = 0; i < length; i++) {
        if (!print_char(session, static_cast<uint8_t>(text[i]), target)) return false;
    }
    return print_newline(session, target);
}

bool print_line_formatted(Session& session, PrintTarget target, const char* format, ...) {
    char line[PRINT_FORMAT_BUFFER];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return print_line(session, line, target);
}

bool print_rule_line(Session& session, PrintTarget target) {
    for (int i = 1; i < print_channel.print_width; i++) {
        if (!print_char(session, 196, target)) return false;
    }
    return print_newline(session, target);
}

} // namespace kinfolio
