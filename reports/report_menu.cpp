// The Print Full Reports screen of the Reports menu.
#include "reports/reports.h"

namespace kinfolio {

static const char* const FULL_REPORTS_DESCRIPTION[] = {
    "   Reports are composed of the following components:",
    " ",
    "      Pedigree charts of an individual's ancestors",
    "      Descendant charts of an individual's family",
    "      Card images of the people on the charts",
    " ",
    "   Load a report configuration or compose one, then",
    "   print it.",
    "",
};

// Opens no window of its own, so ESC returns with the caller's window still open and any composed
// report still in memory.
void full_reports_menu() {
    for (;;) {
        // Set again on every pass, so whatever the last chosen screen left in the title, window or
        // help topic is replaced before the next key is read.
        set_window_title("Print Full Reports", colours.top_line_attr);
        clear_window();
        help_topic = "reports";
        put_lines(FULL_REPORTS_DESCRIPTION);
        show_bottom_line("F2 - Load Report Configuration   F3 - Compose Report   F4 - Print",
                         colours.bottom_line_attr);
        show_top_line("ESC - Reports", colours.top_line_attr);
        int key = get_key();
        if (key == KEY_ESC) return;
        // Loading frees the report in memory only after the chosen file has opened; cancelling or
        // a failed open keeps it.
        if (key == KEY_F2)
            load_report_file();
        else if (key == KEY_F3)
            compose_report();
        else if (key == KEY_F4)
            print_full_report();
        else
            beep(ATTENTION_TONE);
    }
}

} // namespace kinfolio
