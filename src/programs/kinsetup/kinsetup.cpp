// kinsetup: three questions, then kinfolio.cfg in the layout the main program
// reads (the image is built by the configuration file code both programs
// share), and an exit code for the installation batch file:
//
//   answers                               directories    exit code
//   declined                              (none written) 0
//   hard disk                             "", ""         3
//   no hard disk, more than one floppy    "B:\", "B:\"   2
//   no hard disk, one floppy              "", ""         1
//
// The file is written even when the answers are all defaults; the exit code
// is the drive code also when it could not be written.

#include "programs/kinsetup/kinsetup.h"

#include <cassert>
#include <cstring>

#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "programs/console/tty.h"

namespace kinfolio {

static const char* const INTRODUCTION[] = {
    "\n\t\tKINFOLIO Configuration Setup Utility\n",
    "\n\tYou will now answer three simple questions to get",
    "\n\tKINFOLIO started correctly.  This program will build",
    "\n\ta configuration file (called KINFOLIO.CFG) which may",
    "\n\tbe all you ever need to do to configure your system.",
    "\n\tNothing will be done here that cannot be replaced or",
    "\n\tchanged from KINFOLIO under the UTILITY selection.",
    "\n\n\t\tDo you wish to proceed? Y/N",
};

static const ColourSet COLOUR_SET = {0x4F, 0x1F, 0x1F, 0x74, 0x0E, 0x0E};
static const ColourSet MONOCHROME_SET = {0x70, 0x07, 0x0F, 0x70, 0x70, 0x0F};

struct PrinterChoice {
    char key;
    const char* shown;
    const char* setup_name; // printer setup file without ".set"; "" = chosen later
};

static const PrinterChoice PRINTERS[] = {
    {'1', "\n\t\t  1 - IBM Compatible (including graphics text characters)", "IBMCOMP"},
    {'2', "\n\t\t  2 - Okidata 192", "OKI192"},
    {'3', "\n\t\t  3 - C. Itoh 8510A", "ITOH8510"},
    {'4', "\n\t\t  4 - Other", ""},
};
constexpr int PRINTER_COUNT = sizeof PRINTERS / sizeof PRINTERS[0];

static const char TWO_FLOPPY_DIRECTORY[] = "B:\\";

// The widths of the file's fields in file order; each is written on its own.
static constexpr int FIELD_WIDTHS[] = {6, 65, 65, 1, 70, 1, 1, 2, 2, 1, 1, 1, 1, 1};
constexpr int FIELD_COUNT = sizeof FIELD_WIDTHS / sizeof FIELD_WIDTHS[0];

constexpr int field_total(int i) {
    return i == FIELD_COUNT ? 0 : FIELD_WIDTHS[i] + field_total(i + 1);
}
static_assert(field_total(0) == CONFIG_FILE_SIZE, "the fields make up the whole file");

constexpr uint8_t DOUBLE_LINE = 0xCD; // code page 437 double horizontal line

// Reads keys until Y or N (either case) and returns it; every other key rings
// the bell. TTY_NO_KEY when no key can come.
static int ask_yes_no() {
    for (;;) {
        int key = tty_read_key();
        if (key == TTY_NO_KEY) { return TTY_NO_KEY; }
        if (key == 'y' || key == 'n') { key = key - 'a' + 'A'; }
        if (key == 'Y' || key == 'N') { return key; }
        tty_bell();
    }
}

// Reads keys until one of the printer digits; returns its entry, or nullptr
// when no key can come.
static const PrinterChoice* ask_printer() {
    for (;;) {
        int key = tty_read_key();
        if (key == TTY_NO_KEY) { return nullptr; }
        for (const PrinterChoice& choice : PRINTERS) {
            if (key == choice.key) { return &choice; }
        }
        tty_bell();
    }
}

void kinsetup_write_config(const Configuration& config) {
    int handle = fs_create(CONFIG_FILE_NAME);
    if (handle >= 0) { fs_close(handle); }
    handle = fs_open(CONFIG_FILE_NAME, FS_READ_WRITE);
    if (handle < 0) {
        tty_write("\nConfigure - Can't open FILE: ");
        tty_write(CONFIG_FILE_NAME);
        return;
    }
    uint8_t image[CONFIG_FILE_SIZE];
    config_build_image(config, image);
    int at = 0;
    bool complete = true;
    for (int width : FIELD_WIDTHS) {
        if (fs_write(handle, image + at, (size_t)width) != width) {
            complete = false;
            break;
        }
        at += width;
    }
    if (fs_close(handle) != 0) { complete = false; }
    if (!complete) {
        // The short file is what the main program will find; it says so at
        // its next start, but the user should know now.
        tty_write("\nConfigure - Error writing file");
    }
}

int kinsetup_run() {
    for (const char* line : INTRODUCTION) { tty_write(line); }
    if (ask_yes_no() != 'Y') { return KINSETUP_DECLINED; }
    Configuration config;
    config_set_defaults(config);

    tty_write("\n\t\tAre you using a color monitor? Y/N");
    int answer = ask_yes_no();
    if (answer == TTY_NO_KEY) { return KINSETUP_DECLINED; }
    tty_write(answer == 'Y' ? " COLOR" : " MONO");
    colours = answer == 'Y' ? COLOUR_SET : MONOCHROME_SET;

    tty_write("\n\t\tWhat type of printer do you use?\n");
    for (const PrinterChoice& choice : PRINTERS) { tty_write(choice.shown); }
    const PrinterChoice* printer = ask_printer();
    if (printer == nullptr) { return KINSETUP_DECLINED; }
    if (printer == &PRINTERS[PRINTER_COUNT - 1]) {
        tty_write("\n\t\tUse KINFOLIO UTILITIES menu to choose your printer");
    }
    strcpy(config.printer.setup_name, printer->setup_name);

    tty_write("\n\t\tDo you have a hard disk? Y/N");
    answer = ask_yes_no();
    int code = KINSETUP_HARD_DISK;
    if (answer == 'N') {
        tty_write("\n\t\tDo you have more than one floppy drive? Y/N");
        answer = ask_yes_no();
        code = answer == 'Y' ? KINSETUP_TWO_FLOPPIES : KINSETUP_ONE_FLOPPY;
    }
    if (answer == TTY_NO_KEY) { return KINSETUP_DECLINED; }
    tty_write(code == KINSETUP_HARD_DISK      ? " HARD DISK"
              : code == KINSETUP_TWO_FLOPPIES ? " MORE THAN ONE"
                                              : " ONE FLOPPY DRIVE");
    if (code == KINSETUP_TWO_FLOPPIES) {
        strcpy(config.data_directory, TWO_FLOPPY_DIRECTORY);
        strcpy(config.index_directory, TWO_FLOPPY_DIRECTORY);
    }

    kinsetup_write_config(config);

    tty_write("\n\n\t");
    for (int i = 0; i < 7; i++) { tty_put(DOUBLE_LINE); }
    tty_write("  KINFOLIO is now ready to use  ");
    for (int i = 0; i < 7; i++) { tty_put(DOUBLE_LINE); }
    tty_write("\n");
    return code;
}

// The usage --help shows.
const char KINSETUP_USAGE[] = "usage: kinsetup\n"
                              "       kinsetup --help | --version\n"
                              "\n"
                              "Asks three questions (colour monitor, printer, disk drives) and writes the\n"
                              "configuration file kinfolio.cfg in the current directory. Answers come from\n"
                              "the keyboard, or from standard input when it is not a terminal.\n"
                              "Exit code: 0 when you decline, else the disk drives: 1 one floppy drive,\n"
                              "2 two floppy drives, 3 hard disk.\n"
                              "\n"
                              "  -h, --help     show this text and exit\n"
                              "  -V, --version  show the version and exit\n"
                              "\n"
                              "See kinsetup(1) and kinfolio(1).\n";

} // namespace kinfolio

using namespace kinfolio;

// --help and --version are answered; every other argument is ignored (the exit
// code is the answer to the disk question, so an unknown option must not take
// one of its values).
int main(int argc, char** argv) {
    if (argc > 1) {
        CommandLineOption option = command_line_option(argv[1]);
        if (option == OPTION_HELP || option == OPTION_VERSION)
            return answer_command_line_option("kinsetup", argv[1], KINSETUP_USAGE);
    }
    tty_open();
    int code = kinsetup_run();
    tty_close();
    return code;
}
