// The attribute bytes every screen operation draws with.
#include "platform/colours.h"

namespace kinfolio {

// Built-in values; the configuration file replaces them at start-up. One per
// process: the terminal shows one set of colours.
ColourSet colours = {
    0x70, // border_attr
    0x07, // panel_attr
    0x0F, // text_attr
    0x70, // entry_attr
    0x70, // top_line_attr
    0x0F, // bottom_line_attr
};

} // namespace kinfolio
