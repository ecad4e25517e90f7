// build/kinfolio: the family relationship database on the terminal.

#include "gedcom/gedcom.h"
#include "shell/shell.h"

using namespace kinfolio;

int main(int argc, char** argv) {
    set_gedcom_entries({gedcom_menu_import, gedcom_menu_export}); // the Files menu's F6 and F7
    program_main(argc, argv);
}
