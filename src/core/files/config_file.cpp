// The configuration file kinfolio.cfg: the colours, the data and index
// directories, the printer settings and the worksheet counts of the
// installation. The main program reads it once at start-up and writes it when
// the user saves the system setup or the worksheet counts; kinsetup writes the
// same layout.
//
// The file is a raw image of 218 bytes, no header, no version. Integers are
// little-endian; strings are zero-terminated inside their fixed fields.
//
//   Offset  Width     Field
//   0       6 bytes   colours: border, panel, text, entry, top line, bottom line
//   6       char[65]  data directory ("" = current directory)
//   71      char[65]  index directory ("" = current directory)
//   136     uint8     printer port: 0 lpt1:, 1 lpt2:, 2 lpt3:
//   137     char[70]  printer setup file name without ".set"
//   207     uint8     normal characters per inch: 0 = 10, 1 = 12, 2 = 17
//   208     uint8     normal lines per inch: 0 = 6, 1 = 8
//   209     int16     printable width, tenths of an inch
//   211     int16     paper length, tenths of an inch
//   213     uint8     form feed to start a page: 0 no, 1 yes
//   214     uint8     CR with LF: 0 no, 1 yes
//   215     uint8     worksheet blank spouse entries
//   216     uint8     worksheet blank parent entries
//   217     uint8     worksheet blank child entries
//
// The file is read as two blocks, the 6 colour bytes and the 212 bytes after
// them; a short file leaves whatever it does hold in the settings.

#include "files/files.h"

#include <cassert>
#include <cstring>

#include "platform/asker.h"
#include "platform/colours.h"

namespace kinfolio {

constexpr int COLOURS_SIZE = 6;
constexpr int SETTINGS_SIZE = CONFIG_FILE_SIZE - COLOURS_SIZE; // 212
constexpr int AT_DATA_DIRECTORY = 6;
constexpr int AT_INDEX_DIRECTORY = 71;
constexpr int AT_PORT = 136;
constexpr int AT_SETUP_NAME = 137;
constexpr int AT_CPI = 207;
constexpr int AT_LPI = 208;
constexpr int AT_WIDTH = 209;
constexpr int AT_LENGTH = 211;
constexpr int AT_FORM_FEED = 213;
constexpr int AT_CR_WITH_LF = 214;
constexpr int AT_WORKSHEET = 215;

constexpr int PORT_COUNT = 3;
constexpr int CPI_COUNT = 3;
constexpr int LPI_COUNT = 2;

static const ColourSet DEFAULT_COLOURS = {0x70, 0x07, 0x0F, 0x70, 0x70, 0x0F};

static_assert(sizeof(Configuration::data_directory) == AT_INDEX_DIRECTORY - AT_DATA_DIRECTORY, "layout");
static_assert(sizeof(PrinterSettings::setup_name) == AT_CPI - AT_SETUP_NAME, "layout");

// Puts the built-in settings back.
void config_set_defaults(Configuration& config) {
    colours = DEFAULT_COLOURS;
    config = Configuration();
}

// The 16-bit fields are little-endian, through get_int16 and put_int16 (storage.h).

// Copies a zero-terminated string into its fixed field, zero-filled behind it.
static void put_string(uint8_t* at, const char* s, size_t width) {
    memset(at, 0, width);
    size_t len = strnlen(s, width - 1);
    memcpy(at, s, len);
}

// Takes a fixed field as a string; a field without its zero keeps all but its
// last byte.
static void get_string(char* s, const uint8_t* at, size_t width) {
    memcpy(s, at, width);
    s[width - 1] = '\0';
}

// The 218-byte file image of `config` and the colours now in use.
void config_build_image(const Configuration& config, uint8_t image[CONFIG_FILE_SIZE]) {
    assert(image != nullptr);
    image[0] = colours.border_attr;
    image[1] = colours.panel_attr;
    image[2] = colours.text_attr;
    image[3] = colours.entry_attr;
    image[4] = colours.top_line_attr;
    image[5] = colours.bottom_line_attr;
    put_string(image + AT_DATA_DIRECTORY, config.data_directory, sizeof config.data_directory);
    put_string(image + AT_INDEX_DIRECTORY, config.index_directory, sizeof config.index_directory);
    image[AT_PORT] = config.printer.port;
    put_string(image + AT_SETUP_NAME, config.printer.setup_name, sizeof config.printer.setup_name);
    image[AT_CPI] = config.printer.cpi_index;
    image[AT_LPI] = config.printer.lpi_index;
    put_int16(image + AT_WIDTH, config.printer.printable_width);
    put_int16(image + AT_LENGTH, config.printer.paper_length);
    image[AT_FORM_FEED] = config.printer.form_feed;
    image[AT_CR_WITH_LF] = config.printer.cr_with_lf;
    image[AT_WORKSHEET] = config.worksheet.spouses;
    image[AT_WORKSHEET + 1] = config.worksheet.parents;
    image[AT_WORKSHEET + 2] = config.worksheet.children;
}

// Takes the first n bytes of a file image into the settings. The port and the
// two spacing indexes choose entries of fixed tables, so a value outside them
// falls back to the default instead of reaching past a table.
void config_apply_image(Configuration& config, const uint8_t* bytes, size_t n) {
    assert(bytes != nullptr || n == 0);
    uint8_t image[CONFIG_FILE_SIZE];
    config_build_image(config, image);
    memcpy(image, bytes, n < sizeof image ? n : sizeof image);

    colours.border_attr = image[0];
    colours.panel_attr = image[1];
    colours.text_attr = image[2];
    colours.entry_attr = image[3];
    colours.top_line_attr = image[4];
    colours.bottom_line_attr = image[5];
    get_string(config.data_directory, image + AT_DATA_DIRECTORY, sizeof config.data_directory);
    get_string(config.index_directory, image + AT_INDEX_DIRECTORY, sizeof config.index_directory);
    config.printer.port = image[AT_PORT] < PORT_COUNT ? image[AT_PORT] : DEFAULT_PRINTER_SETTINGS.port;
    get_string(config.printer.setup_name, image + AT_SETUP_NAME, sizeof config.printer.setup_name);
    config.printer.cpi_index = image[AT_CPI] < CPI_COUNT ? image[AT_CPI] : DEFAULT_PRINTER_SETTINGS.cpi_index;
    config.printer.lpi_index = image[AT_LPI] < LPI_COUNT ? image[AT_LPI] : DEFAULT_PRINTER_SETTINGS.lpi_index;
    config.printer.printable_width = get_int16(image + AT_WIDTH);
    config.printer.paper_length = get_int16(image + AT_LENGTH);
    config.printer.form_feed = image[AT_FORM_FEED];
    config.printer.cr_with_lf = image[AT_CR_WITH_LF];
    config.worksheet.spouses = image[AT_WORKSHEET];
    config.worksheet.parents = image[AT_WORKSHEET + 1];
    config.worksheet.children = image[AT_WORKSHEET + 2];
}

// Reads the configuration found first in the current directory or along the
// PATH. The file is only read, so it may lie where the user cannot write.
int config_read_quiet(Configuration& config) {
    char found[256];
    if (!find_on_path(CONFIG_FILE_NAME, found, sizeof found)) { return 0; }
    int handle = guarded_open_read_only(found);
    if (handle < 0) { return 0; }
    uint8_t image[CONFIG_FILE_SIZE];
    long got = guarded_read(handle, image, COLOURS_SIZE);
    if (got < 0) { got = 0; }
    if (got == COLOURS_SIZE) {
        long more = guarded_read(handle, image + COLOURS_SIZE, SETTINGS_SIZE);
        got += more > 0 ? more : 0;
    }
    guarded_close(handle);
    config_apply_image(config, image, (size_t)got);
    return got == CONFIG_FILE_SIZE ? 1 : -1;
}

void config_read(Configuration& config) {
    if (config_read_quiet(config) < 0) { tell("Configure - Premature End of file"); }
}

// Writes the settings to kinfolio.cfg in the current directory.
void config_write(const Configuration& config) {
    int handle = guarded_create(CONFIG_FILE_NAME, FILE_READ_WRITE);
    if (handle >= 0) { guarded_close(handle); }
    handle = guarded_open(CONFIG_FILE_NAME);
    if (handle < 0) {
        tell("Configure - Can't open FILE: %s", CONFIG_FILE_NAME);
        return;
    }
    uint8_t image[CONFIG_FILE_SIZE];
    config_build_image(config, image);
    bool complete = guarded_write(handle, image, COLOURS_SIZE) == COLOURS_SIZE &&
                    guarded_write(handle, image + COLOURS_SIZE, SETTINGS_SIZE) == SETTINGS_SIZE;
    guarded_close(handle);
    if (!complete) { tell("Configure - Error writing file"); }
}

} // namespace kinfolio
