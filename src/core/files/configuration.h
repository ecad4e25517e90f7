// The installation's settings kept in kinfolio.cfg: where the card and key
// files live, the printer settings and the worksheet counts (the colours of
// the same file belong to the terminal, platform/colours.h). A program holds
// one Configuration and hands it to whatever reads or writes the settings:
// the interactive program's session owns its own, and the tools that run
// without a screen make theirs. Its bytes on disk are drawn in config_file.cpp.
#pragma once

#include <cstdint>

namespace kinfolio {

constexpr int DIRECTORY_SIZE = 65; // the directory buffers edited here and in the setup

// Bytes 136 .. 214 of the configuration file.
struct PrinterSettings {
    uint8_t port;            // 0 "lpt1:", 1 "lpt2:", 2 "lpt3:"
    char setup_name[70];     // printer setup file name without ".set"; "" = none
    uint8_t cpi_index;       // normal characters per inch: 0 = 10, 1 = 12, 2 = 17
    uint8_t lpi_index;       // normal lines per inch: 0 = 6, 1 = 8
    int16_t printable_width; // tenths of an inch: paper width less half an inch
    int16_t paper_length;    // tenths of an inch
    uint8_t form_feed;       // 1 = send a form feed to start a new page
    uint8_t cr_with_lf;      // 1 = send CR with LF
};

// Bytes 215 .. 217: blank entries on printed worksheets.
struct WorksheetCounts {
    uint8_t spouses;
    uint8_t parents;
    uint8_t children;
};

// The built-in settings, in force until a configuration file is read.
constexpr PrinterSettings DEFAULT_PRINTER_SETTINGS = {0, "", 0, 0, 80, 110, 0, 0};
constexpr WorksheetCounts DEFAULT_WORKSHEET_COUNTS = {1, 2, 4};

// One installation's settings. A new one holds the built-in settings.
struct Configuration {
    char data_directory[DIRECTORY_SIZE] = "";  // where card files live; "" = current; ends in ":" "\" or "/"
    char index_directory[DIRECTORY_SIZE] = ""; // where key files live; same rules
    PrinterSettings printer = DEFAULT_PRINTER_SETTINGS;
    WorksheetCounts worksheet = DEFAULT_WORKSHEET_COUNTS;
};

} // namespace kinfolio
