// The Utilities menu: the system setup and the file / card setup.

#include "files/files.h"
#include "screen/screen.h"
#include "setup/setup.h"
#include "shell/shell.h"

namespace kinfolio {

static constexpr char UTILITIES_DESCRIPTION[][48] = {
    "   This is where KINFOLIO is set up to work the",
    "   way you want it to.",
    " ",
    "   The system setup is for display colors, disk",
    "   drive configuration and printer selection.",
    " ",
    "   The file / card setup is used to set up the",
    "   card configuration for a file (before it is",
    "   created",
    "",
};

// The file / card setup's result (whether it ran to its end) is not needed here.
static void run_file_card_setup(Session& session) {
    if (refuse_read_only_change(session.family)) return;
    file_card_setup(session);
}

static const MenuKey UTILITIES_KEYS[] = {
    {KEY_F2, system_setup_menu},
    {KEY_F3, run_file_card_setup},
};

static const MenuFrame UTILITIES_MENU = {
    "utilities",
    "UTILITIES",
    " F2 - System Setup   F3 - File/Card setup ",
    UTILITIES_DESCRIPTION,
    UTILITIES_KEYS,
    int(sizeof UTILITIES_KEYS / sizeof UTILITIES_KEYS[0]),
    nullptr,
    false,
};

int utilities_menu(Session& session) {
    return run_menu_frame(session, &UTILITIES_MENU);
}

} // namespace kinfolio
