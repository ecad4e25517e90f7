// The Print Full Reports screen of the Reports menu.
#include "reports/reports.h"

namespace kinfolio {

static constexpr char FULL_REPORTS_DESCRIPTION[][53] = {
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

static const MenuKey FULL_REPORTS_KEYS[] = {
    {KEY_F2, load_report_file},
    {KEY_F3, compose_report},
    {KEY_F4, print_full_report},
};

// Runs inside the Reports menu's window, which stays open after it.
static const MenuFrame FULL_REPORTS_MENU = {
    "reports",
    "Print Full Reports",
    "F2 - Load Report Configuration   F3 - Compose Report   F4 - Print",
    FULL_REPORTS_DESCRIPTION,
    FULL_REPORTS_KEYS,
    int(sizeof FULL_REPORTS_KEYS / sizeof FULL_REPORTS_KEYS[0]),
    "ESC - Reports",
    true,
};

void full_reports_menu(Session& session) {
    run_menu_frame(session, &FULL_REPORTS_MENU);
}

} // namespace kinfolio
