// The Reports menu: printing cards, indexes, full reports and worksheets.

#include "reports/reports.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace kinfolio {

// A row holds at most 50 characters and its terminator; the first one fills it exactly.
static constexpr char REPORTS_DESCRIPTION[][51] = {
    "   Reports include several categories ranging from",
    "   printing out hard copies of the cards as they",
    "   appear on the screen with associated indexes to",
    "   full reports including pedigree and descendant ",
    "   chart in report format.",
    "",
};

// A key added here is counted by the sizeof division below, but the prompt text in REPORTS_MENU
// must be changed by hand.
static const MenuKey REPORTS_KEYS[] = {
    {KEY_F2, print_cards},
    {KEY_F3, print_index},
    {KEY_F4, full_reports_menu},
    {KEY_F5, worksheet_menu},
};

static const MenuFrame REPORTS_MENU = {
    "reports",
    "REPORTS",
    "F2-Print Cards   F3-Print Index   F4-Full Reports  F5-Worksheets",
    REPORTS_DESCRIPTION,
    REPORTS_KEYS,
    int(sizeof REPORTS_KEYS / sizeof REPORTS_KEYS[0]),
    nullptr,
    false,
};

int reports_menu(Session& session) {
    // The result travels through main_menu_dispatch to main_loop, which takes a value other than
    // 0, ESC or -1 as the next menu key.
    return run_menu_frame(session, &REPORTS_MENU);
}

} // namespace kinfolio
