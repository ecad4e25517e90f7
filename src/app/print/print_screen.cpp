// The screen print: the 25 rows of the screen on the printer, served when the
// key reader meets a print-screen request.

#include "print/print.h"

namespace kinfolio {

// Prints the 25 screen rows on the printer through the print channel,
// character bytes only, one line a row, as the screen stood when the request
// was served. A request made while a screen print is running (its keyboard
// polls come back here) waits until that print has ended.
void print_screen(Session& session) {
    static bool printing = false;
    if (printing) {
        print_screen_requested = true;
        return;
    }
    char rows[SCREEN_ROWS][SCREEN_COLS + 1];
    for (int row = 0; row < SCREEN_ROWS; row++) {
        for (int col = 0; col < SCREEN_COLS; col++) {
            uint8_t ch = 0, attr = 0;
            console_read_cell(row, col, &ch, &attr);
            rows[row][col] = ch == 0 ? ' ' : static_cast<char>(ch); // a zero cell shows as a blank
        }
        rows[row][SCREEN_COLS] = '\0';
    }

    printing = true;
    if (!print_channel.setup_loaded) {
        load_printer_setup(session, session.configuration.printer.setup_name);
        print_channel.setup_loaded = true;
    }
    set_print_spacing(session, PRINTER_TARGET, session.configuration.printer.cpi_index,
                      session.configuration.printer.lpi_index);
    print_channel.output_active = true;
    for (int row = 0; row < SCREEN_ROWS; row++) {
        if (!print_line(session, rows[row], PRINTER_TARGET)) break;
    }
    finish_printer_job(session); // a print queue gets each screen as a job of its own
    printing = false;
}

} // namespace kinfolio
