// The colours of the terminal: the six attribute bytes every screen operation
// draws with. The configuration file stores them and the colour setup changes
// them; they are one set for the one terminal of the process, which is why
// they are a global of the machine layer.
#pragma once

#include <cstdint>

namespace kinfolio {

// ---------------------------------------------------------------------------
// colours.cpp

// The six attribute bytes, in the order the configuration file stores them.
struct ColourSet {
    uint8_t border_attr;      // window borders, the frame, prompt-line fill, message box borders
    uint8_t panel_attr;       // border and tab of tab windows
    uint8_t text_attr;        // normal text; every blank, clear and scroll fills with it
    uint8_t entry_attr;       // entry fields, yes/no answers, the "entry OK?" question
    uint8_t top_line_attr;    // text of the top prompt line; window titles
    uint8_t bottom_line_attr; // text of the bottom prompt line
};

extern ColourSet colours; // built-in values until the configuration is read

} // namespace kinfolio
