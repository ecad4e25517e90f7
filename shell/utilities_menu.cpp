// The Utilities menu: the system setup and the file / card setup.

#include "screen/screen.h"
#include "shell/shell.h"

static const char* const UTILITIES_DESCRIPTION[] = {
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

// The system setup and the file / card setup are not in this program yet:
// their keys sound the attention tone meanwhile.
static const MenuKey UTILITIES_KEYS[] = {
    {KEY_F2, nullptr}, // system_setup_menu
    {KEY_F3, nullptr}, // file_card_setup
};

static const MenuFrame UTILITIES_MENU = {
    "utilities",
    "UTILITIES",
    " F2 - System Setup   F3 - File/Card setup ",
    UTILITIES_DESCRIPTION,
    UTILITIES_KEYS,
    int(sizeof UTILITIES_KEYS / sizeof UTILITIES_KEYS[0]),
};

int utilities_menu() { return run_menu_frame(&UTILITIES_MENU); }
